#include "services/download/transfer_rate.h"

#include <algorithm>
#include <cmath>

void TransferRate::add(qint64 nowMs, qint64 bytes)
{
    if (m_startMs < 0)
        m_startMs = nowMs;
    if (bytes <= 0)
        return;
    // Chunks of the same millisecond are one sample, so a fast stream costs no more memory.
    if (!m_samples.empty() && m_samples.back().atMs == nowMs)
        m_samples.back().bytes += bytes;
    else
        m_samples.push_back({nowMs, bytes});
    m_sum += bytes;
    dropOlderThan(nowMs - m_windowMs);
}

void TransferRate::dropOlderThan(qint64 limitMs)
{
    while (!m_samples.empty() && m_samples.front().atMs <= limitMs) {
        m_sum -= m_samples.front().bytes;
        m_samples.pop_front();
    }
}

double TransferRate::bytesPerSecond(qint64 nowMs) const
{
    if (m_startMs < 0)
        return 0;
    qint64 sum = m_sum;
    for (const Sample& s : m_samples) {
        if (s.atMs > nowMs - m_windowMs)
            break;
        sum -= s.bytes;
    }
    // The bytes of the first sample arrived during the time before it, so the span starts at
    // the beginning of the measurement, not at that sample. A span shorter than a quarter of
    // a second says little; it is stretched rather than giving a wild first figure.
    const qint64 span = std::clamp<qint64>(nowMs - m_startMs, 250, m_windowMs);
    return sum <= 0 ? 0.0 : double(sum) * 1000.0 / double(span);
}

void TransferRate::reset()
{
    m_samples.clear();
    m_sum = 0;
    m_startMs = -1;
}

qint64 secondsLeft(qint64 remaining, double bytesPerSecond)
{
    if (remaining < 0 || bytesPerSecond <= 0)
        return -1;
    return qint64(std::ceil(double(remaining) / bytesPerSecond));
}
