#pragma once

#include <QtGlobal>

// The source of "now" for code that measures intervals (log rotation, retries), so tests
// can move time forward instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMicros() const = 0;
    qint64 nowMillis() const { return nowMicros() / 1000; }

    // The wall clock of the process.
    static Clock& system();
};

// A clock that only moves when told to.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 startMicros = 1'700'000'000'000'000) : m_now(startMicros) {}
    qint64 nowMicros() const override { return m_now; }
    void advanceMillis(qint64 ms) { m_now += ms * 1000; }
    void advanceSeconds(qint64 s) { m_now += s * 1'000'000; }

private:
    qint64 m_now;
};
