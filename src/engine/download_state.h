#pragma once

#include <QMetaType>
#include <QString>

// The state of one download task. The order is a contract with the download service, which maps
// each value onto a product state.
enum class DownloadState {
    inQueue,
    downloading,
    paused,
    failed,
    finished,
    canceled,
};

QString downloadStateName(DownloadState state);
// "DownloadState.inQueue"
QString downloadStateText(DownloadState state);

Q_DECLARE_METATYPE(DownloadState)
