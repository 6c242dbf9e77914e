#pragma once

#include "engine/download_manager.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

// Bytes that differ at every position modulo a large prime, so a misplaced range shows.
inline QByteArray sampleBytes(int n, int seed = 1)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + i / 257 + seed * 7) & 0xff);
    return b;
}

inline QStringList stateNames(const QList<DownloadState>& states)
{
    QStringList names;
    for (auto s : states)
        names << downloadStateName(s);
    return names;
}

inline bool isEndState(DownloadState s)
{
    return s == DownloadState::finished || s == DownloadState::failed || s == DownloadState::canceled;
}

// Follows every task a manager starts: what each reported on its state stream, and a log of
// starts and ends ("start <url path>", "end <url path> <state>") in the order the manager made them.
class TaskRecorder : public QObject
{
public:
    explicit TaskRecorder(DownloadManager& manager)
    {
        connect(&manager, &DownloadManager::taskStream, this, [this](std::shared_ptr<DownloadTask> task) {
            tasks.push_back(task);
            DownloadTask* t = task.get();
            const QString name = QUrl(task->job().url).path();
            events << QStringLiteral("start ") + name;
            connect(t, &DownloadTask::stateReported, this, [this, t](DownloadState s) { reported[t] << s; });
            connect(t, &DownloadTask::stateChanged, this, [this, name](DownloadState s) {
                if (isEndState(s))
                    events << QStringLiteral("end %1 %2").arg(name, downloadStateName(s));
            });
        });
    }

    QStringList reportedNames(int index) const { return stateNames(reported.value(tasks.at(index).get())); }
    // The last reported state of a task is an end.
    bool ended(int index) const
    {
        const auto states = reported.value(tasks.at(index).get());
        return !states.isEmpty() && isEndState(states.last());
    }
    int count() const { return int(tasks.size()); }

    std::vector<std::shared_ptr<DownloadTask>> tasks;
    QHash<DownloadTask*, QList<DownloadState>> reported;
    QStringList events;
};
