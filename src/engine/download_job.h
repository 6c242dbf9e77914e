#pragma once

#include <QString>

// A request to fetch one file. The engine fetches every file the same way and never changes a
// job; the key is the caller's name for it, which the engine only compares (getTask) and hands
// back with the task, so the caller can tell what the file was for.
struct DownloadJob
{
    QString url;
    QString path; // final path; the transfer goes to path + ".partial" first
    QString key;
};
