#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

// One token bucket shared by every transfer of the engine, so that a limit holds for all of
// them together. A transfer takes tokens for the bytes it reads from its reply; when the bucket
// is empty it stops reading (the reply's bounded read buffer then stops the socket) and waits
// to be woken. Waiting transfers are woken in turn, so that they share the rate.
class BandwidthLimiter : public QObject
{
    Q_OBJECT
public:
    explicit BandwidthLimiter(QObject* parent = nullptr);

    // None: no limit. Takes effect at once, for running transfers too.
    void setLimit(std::optional<qint64> bytesPerSecond);
    std::optional<qint64> limit() const { return m_limit; }

    // Up to `wanted` bytes a transfer may read now (all of them without a limit).
    qint64 take(qint64 wanted);
    // Calls `wake` once there are tokens again, unless `owner` is gone by then.
    void waitForTokens(QObject* owner, std::function<void()> wake);

Q_SIGNALS:
    // Tokens came back after the bucket had run dry.
    void refilled();

private:
    void refill();
    void onTick();

    std::optional<qint64> m_limit;
    double m_tokens = 0;
    qint64 m_capacity = 0;
    qint64 m_share = 0; // while waiters are woken: what each may take
    QElapsedTimer m_clock;
    qint64 m_lastRefillMs = 0;
    QTimer m_tick;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_waiters;
};
