#include "engine/bandwidth_limiter.h"

#include <algorithm>

namespace {
// How often an empty bucket is looked at again: short enough for a smooth rate, long enough
// not to spin.
constexpr int tickMs = 10;
} // namespace

BandwidthLimiter::BandwidthLimiter(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_tick.setInterval(tickMs);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &BandwidthLimiter::onTick);
}

void BandwidthLimiter::setLimit(std::optional<qint64> bytesPerSecond)
{
    if (bytesPerSecond && *bytesPerSecond <= 0)
        bytesPerSecond.reset();
    m_limit = bytesPerSecond;
    if (!m_limit) {
        m_tick.stop();
        // Everyone waiting may read again at once.
        onTick();
        return;
    }
    // A burst of a tenth of a second: large enough to read whole chunks, small enough that
    // the rate holds over any second.
    m_capacity = std::max<qint64>(*m_limit / 10, 16 * 1024);
    m_tokens = std::min<double>(m_tokens, double(m_capacity));
    m_lastRefillMs = m_clock.elapsed();
    if (!m_waiters.empty())
        m_tick.start();
}

void BandwidthLimiter::refill()
{
    const qint64 now = m_clock.elapsed();
    if (m_limit)
        m_tokens = std::min<double>(double(m_capacity),
                                    m_tokens + double(*m_limit) * double(now - m_lastRefillMs) / 1000.0);
    m_lastRefillMs = now;
}

qint64 BandwidthLimiter::take(qint64 wanted)
{
    if (!m_limit || wanted <= 0)
        return std::max<qint64>(wanted, 0);
    refill();
    qint64 granted = std::min<qint64>(wanted, qint64(m_tokens));
    if (m_share > 0)
        granted = std::min(granted, m_share);
    m_tokens -= double(granted);
    return granted;
}

void BandwidthLimiter::waitForTokens(QObject* owner, std::function<void()> wake)
{
    m_waiters.emplace_back(owner, std::move(wake));
    if (!m_limit) {
        QTimer::singleShot(0, this, &BandwidthLimiter::onTick);
        return;
    }
    if (!m_tick.isActive())
        m_tick.start();
}

void BandwidthLimiter::onTick()
{
    refill();
    if (m_limit && m_tokens < 1)
        return;
    // Each waiter in turn, with an equal share of what there is, so that the first in line does
    // not take everything; one that still has bytes to read queues itself again.
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    m_share =
        m_limit && !waiters.empty() ? std::max<qint64>(1, qint64(m_tokens) / qint64(waiters.size())) : 0;
    for (auto& [owner, wake] : waiters) {
        if (owner)
            wake();
    }
    m_share = 0;
    if (m_waiters.empty())
        m_tick.stop();
    Q_EMIT refilled();
}
