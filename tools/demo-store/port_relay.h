#pragma once

#include <QObject>
#include <QTcpServer>

// Passes every connection made to a chosen port on 127.0.0.1 through to another local port,
// byte for byte in both directions. The loopback server always takes a free port of its own;
// this lets the store answer on a port the user names.
class PortRelay : public QObject
{
public:
    explicit PortRelay(quint16 targetPort, QObject* parent = nullptr);
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.serverPort(); }

private:
    void onNewConnection();

    QTcpServer m_server;
    quint16 m_targetPort;
};
