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
    // What a transfer may hold in memory before the network waits for the disk. Each time the
    // buffer fills, the network thread stops and has to be woken again: 256 KiB cost a third
    // more CPU time on a large file than 1 MiB, which still keeps a transfer's memory small.
    qint64 readBufferBytes = 1024 * 1024;
};
