#pragma once

#include <QList>
#include <QtGlobal>

// Waits and bounds of the engine. The defaults are the program's; tests shorten the waits.
struct DownloadTuning
{
    // A transfer that receives nothing for this long ends as failed, so a stalled server cannot
    // leave a task that never ends. 0 disables the limit.
    int stallTimeoutMs = 60000;
    // Waits before each further attempt to rename the finished partial file. On Windows a virus
    // scanner or indexer may hold a freshly written file for a moment.
    QList<int> renameRetryDelaysMs = {100, 250, 500, 1000, 2000};
    // How often a job whose finished file has the wrong length is queued again before its task
    // reports failed.
    int maxSizeRequeues = 3;
    // What a transfer may hold in memory before the network waits for the disk. Qt holds about
    // four times this per transfer (its network thread's share, the signals in flight, the
    // reply's buffer), and a larger buffer buys no speed (the figures are in the HTTP client's
    // decision file).
    qint64 readBufferBytes = 256 * 1024;
};
