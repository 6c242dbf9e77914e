#pragma once

#include "demo_media.h"
#include "support/test_server.h"

#include <QObject>
#include <QUrl>

// The store's downloader API below "/v4", the purchased files below "/cdn" and an update
// manifest "/updates.json", on the loopback server. File addresses are signed the way a store's are (a query
// that changes with every reply); the demo does not check the signature.
class DemoStore : public QObject
{
public:
    explicit DemoStore(const DemoMedia& media, QObject* parent = nullptr);

    // The port the server itself listens on.
    quint16 serverPort() const { return m_server.port(); }
    // The port customers use (a relay's, when one stands in front); addresses use it.
    void setPublicPort(quint16 port) { m_publicPort = port; }
    QUrl baseUrl() const;

private:
    TestServer::Response purchaseInfo(const TestServer::Request& request) const;
    TestServer::Response trackInfo(const TestServer::Request& request) const;
    QString signedAddress(const QString& path) const;

    TestServer m_server;
    quint16 m_publicPort;
};
