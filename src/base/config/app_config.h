#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <deque>
#include <optional>

// The addresses and keys the program talks to. Defaults come from the build; the command
// line overrides them (tests and the demo point them at loopback).
struct AppConfig
{
    QString dataDir; // empty: the platform's application-support folder
    QUrl storeUrl;
    QUrl updateUrl;
    QUrl ffmpegArchiveUrl;
    QByteArray ffmpegArchiveSha256; // hex
    QString crashDsn;
    QUrl analyticsUrl;
    QString analyticsToken;
    QByteArray publisherKey; // hex Ed25519 public key
    QString publisherName;
    std::optional<int> maxConversions; // most ffmpeg conversions at once; none: one per core
    bool loudnessTags = false;         // write loudness tags whatever the settings say

    static AppConfig buildDefaults();
};

// The configuration of this process.
AppConfig& appConfig();

// Process-wide values of the running program.
struct AppState
{
    std::optional<QString> pendingToken; // the latest link's token not yet taken in
    // The tokens of every link not yet taken in, oldest first: links that arrive while one is
    // being taken in wait here, and none overwrites another.
    std::deque<QString> linkQueue;
    std::optional<QString> userAgentText;
    QString storeFolder; // the data folder: store, logs, tagger, ffmpeg
};

AppState& appState();
// Milliseconds since the program was loaded.
qint64 millisSinceStart();

QString appVersion();
// The build number the program was built with ("45").
QString appBuildNumber();
// What the about section shows: the version, "+" and the build number ("1.2.3+45").
QString appVersionText();
