#pragma once

#include <functional>

// Runs `routine` (the application) under the crash-reporting client configured by
// appConfig().crashDsn: log records, HTTP exchanges, uncaught exceptions and fatal signals
// are reported, and reports that crashed runs left in the data folder are sent. With no
// project address nothing is sent and the routine simply runs. Gives the routine's result.
int setupCrashReporting(const std::function<int()>& routine);
