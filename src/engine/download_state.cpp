/*
 * Turns a state into its enumerator's bare name, or that name behind a fixed prefix.
 */
#include "engine/download_state.h"

QString downloadStateName(DownloadState state)
{
    switch (state) {
    case DownloadState::inQueue:
        return QStringLiteral("inQueue");
    case DownloadState::downloading:
        return QStringLiteral("downloading");
    case DownloadState::paused:
        return QStringLiteral("paused");
    case DownloadState::failed:
        return QStringLiteral("failed");
    case DownloadState::finished:
        return QStringLiteral("finished");
    case DownloadState::canceled:
        return QStringLiteral("canceled");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn about
    // an unhandled state.
    return QStringLiteral("unknown");
}

QString downloadStateText(DownloadState state)
{
    return QStringLiteral("DownloadState.") + downloadStateName(state);
}
