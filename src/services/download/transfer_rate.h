#pragma once

#include <QtGlobal>
#include <deque>

// A transfer speed averaged over a moving window of a few seconds, so that the figure shown
// does not jump with every chunk. Times are milliseconds of any steady clock.
class TransferRate
{
public:
    explicit TransferRate(qint64 windowMs = 3000) : m_windowMs(windowMs) {}

    // `bytes` arrived at `nowMs` (since the previous call).
    void add(qint64 nowMs, qint64 bytes);
    // Bytes per second over the window ending at nowMs; 0 until something has arrived.
    double bytesPerSecond(qint64 nowMs) const;
    // Forgets everything: the next add() starts a new measurement.
    void reset();

private:
    void dropOlderThan(qint64 limitMs);

    struct Sample
    {
        qint64 atMs;
        qint64 bytes;
    };
    qint64 m_windowMs;
    std::deque<Sample> m_samples;
    qint64 m_sum = 0;
    qint64 m_startMs = -1; // when the measurement began: the first window is shorter
};

// Seconds left at `bytesPerSecond` for `remaining` bytes; -1 when unknown (no speed, or no
// length).
qint64 secondsLeft(qint64 remaining, double bytesPerSecond);
