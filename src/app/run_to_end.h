#pragma once

class LocalStore;
class StartupService;

// Runs the event loop until the program is asked to end (the window closed, the headless run
// over, a signal), then writes what the store still holds unwritten, so that a change made just
// before the end is on disk when the process is gone. A history still being read is waited for
// first: what the run queued meanwhile is saved only together with it. Gives the loop's exit
// status.
int runToEnd(LocalStore& store, StartupService* startup = nullptr);

// Writes what the store still holds unwritten and logs the run's store figures.
void finishStore(LocalStore& store);
