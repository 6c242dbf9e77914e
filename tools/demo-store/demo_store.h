#pragma once

#include "demo_media.h"
#include "support/test_server.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <vector>

// The store's downloader API below "/v4", the purchased files below "/cdn" and an update
// manifest "/updates.json", on the loopback server. File addresses are signed the way a store's are (a query
// that changes with every reply); the demo does not check the signature.
class DemoStore : public QObject
{
public:
    // The soak purchase (kSoakToken) and the faults injected into its track files: each file is
    // faulty with a chance of faultPercent, drawn from `seed`. A faulty file fails its first
    // request only, in one of three ways: the connection drops halfway through the body, the
    // answer is 503, or the answer never comes (the client's own time-out ends it).
    struct Soak
    {
        std::vector<DemoAlbum> albums;
        int faultPercent = 0;
        quint32 seed = 1;
    };
    struct FaultCounts
    {
        int drops = 0;
        int errors = 0;
        int stalls = 0;
    };

    DemoStore(const DemoMedia& media, Soak soak, QObject* parent = nullptr);
    const FaultCounts& faultCounts() const { return m_faults; }

    // The port the server itself listens on.
    quint16 serverPort() const { return m_server.port(); }
    // The port customers use (a relay's, when one stands in front); addresses use it.
    void setPublicPort(quint16 port) { m_publicPort = port; }
    QUrl baseUrl() const;
    // Offers an ffmpeg archive, as the program's provisioning downloads it, at ffmpegArchiveUrl().
    void serveFFMpegArchive(const QString& file);
    QUrl ffmpegArchiveUrl() const;

private:
    TestServer::Response purchaseInfo(const TestServer::Request& request) const;
    TestServer::Response trackInfo(const TestServer::Request& request) const;
    QString signedAddress(const QString& path) const;
    void injectFaults(const DemoMedia& media);

    TestServer m_server;
    quint16 m_publicPort;
    Soak m_soak;
    QHash<QString, const DemoTrack*> m_soakTracks; // by track token
    QHash<QString, int> m_faultyRequests;          // path of a faulty file -> requests so far
    FaultCounts m_faults;
};
