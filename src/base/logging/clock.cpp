/*
 * Reads the system's wall clock in microseconds and hands out one shared instance of it as a
 * Clock.
 */
#include "base/logging/clock.h"

#include <chrono>

namespace {
class SystemClock : public Clock
{
public:
    qint64 nowMicros() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};
} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
