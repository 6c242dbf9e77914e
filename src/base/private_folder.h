#pragma once

#include <QString>

// Makes `path` (and its parents) a folder only this user may enter (0700 on Linux and macOS), for
// files that are run or unpacked after they were checked. Throws FileError when the folder cannot
// be made private: a link or a file in its place, or a folder another user owns, is never taken.
void makePrivateFolder(const QString& path);
