#pragma once

class LocalStore;
class StartupService;

// The store file could not be written (EX_IOERR): what the run did is not all kept.
constexpr int kExitStoreFailure = 74;

// Runs the event loop until the program is asked to end (the window closed, the headless run
// over, a signal), then writes what the store still holds unwritten, so that a change made just
// before the end is on disk when the process is gone. A history still being read is waited for
// first: what the run queued meanwhile is saved only together with it. Gives the loop's exit
// status, or kExitStoreFailure when the store's last write failed and the run would otherwise
// have ended well (0) or with an album not finished (1).
int runToEnd(LocalStore& store, StartupService* startup = nullptr);

// Writes what the store still holds unwritten and logs the run's store figures: false when the
// files do not hold every change.
bool finishStore(LocalStore& store);
