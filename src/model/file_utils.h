#pragma once

#include <QCoroTask>
#include <QString>

// Joins two path parts with a separator unless the first already ends in one ("/" or "\"),
// in the platform's style. An empty first part gives the second.
QString joinPath(const QString& first, const QString& second);
// The same path with every backslash turned into "/".
QString toSlashes(const QString& path);

// A byte count given as decimal text, readable: "500 B", "1.50 KB", "1 MB". Text that is no
// whole number gives "-".
QString filesize(const QString& bytes);

// Free space below which a download is not started.
constexpr double kMinimumFreeMiB = 400.0;

// Whether the volume that holds `path` (or would hold it: missing folders are looked up
// through their nearest existing parent) has less than kMinimumFreeMiB free. A volume that
// cannot be queried raises FileError.
QCoro::Task<bool> isDriveFull(QString path);

// Whether a file can be created in the folder at `path`. A missing folder is created (its
// parent must exist); a probe file is created and removed again. Never throws.
bool isDirectoryWritable(const QString& path);
