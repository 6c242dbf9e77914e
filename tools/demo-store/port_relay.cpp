/*
 * Accepts connections on one loopback port and joins each to a fresh connection to the target
 * port. PortRelay only accepts; a RelayPair then moves the bytes, driven by the signals of its two
 * sockets, and deletes itself when the client is gone.
 */
#include "port_relay.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace {

// One client connection and its connection to the server; each side's close closes the other
// once what it sent has been passed on.
class RelayPair : public QObject
{
public:
    RelayPair(QTcpSocket* client, quint16 targetPort, QObject* parent) : QObject(parent), m_client(client)
    {
        // Taken over from the server, so that deleting the pair deletes both sockets.
        client->setParent(this);
        m_upstream = new QTcpSocket(this);
        connect(m_upstream, &QTcpSocket::connected, this, [this] {
            m_upstream->write(m_pending);
            m_pending.clear();
        });
        connect(m_client, &QTcpSocket::readyRead, this, [this] {
            const QByteArray data = m_client->readAll();
            if (m_upstream->state() == QAbstractSocket::ConnectedState)
                m_upstream->write(data);
            else
                m_pending += data;
        });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { m_client->write(m_upstream->readAll()); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] {
            // Passes on the last bytes; disconnectFromHost() still sends what is queued before
            // closing.
            m_client->write(m_upstream->readAll());
            m_client->disconnectFromHost();
        });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // A refused connection never emits disconnected, so the client is released here.
            if (error != QAbstractSocket::RemoteHostClosedError)
                m_client->disconnectFromHost();
        });
        connect(m_client, &QTcpSocket::disconnected, this, [this] {
            m_upstream->abort();
            deleteLater();
        });
        m_upstream->connectToHost(QHostAddress::LocalHost, targetPort);
    }

private:
    QTcpSocket* m_client;
    QTcpSocket* m_upstream;
    QByteArray m_pending;
};

} // namespace

PortRelay::PortRelay(quint16 targetPort, QObject* parent) : QObject(parent), m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PortRelay::onNewConnection);
}

bool PortRelay::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void PortRelay::onNewConnection()
{
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new RelayPair(socket, m_targetPort, this);
}
