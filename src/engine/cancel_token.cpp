/*
 * Sets flag and reason before emitting, so slots read both.
 */
#include "engine/cancel_token.h"

void CancelToken::cancel(const QString& reason)
{
    if (m_canceled)
        return;
    m_canceled = true;
    m_reason = reason;
    Q_EMIT canceled();
}
