#pragma once

class LocalStore;

// Runs the event loop until the program is asked to end (the window closed, the headless run
// over, a signal), then writes what the store still holds unwritten, so that a change made just
// before the end is on disk when the process is gone. Gives the loop's exit status.
int runToEnd(LocalStore& store);

// Writes what the store still holds unwritten and logs the run's store figures.
void finishStore(LocalStore& store);
