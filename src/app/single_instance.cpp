#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent)
{
    QString canonical = QDir(dataFolder).canonicalPath();
    if (canonical.isEmpty())
        canonical = QDir(dataFolder).absolutePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    m_name = QStringLiteral("zavro-downloader-") + QString::fromLatin1(hash);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

bool SingleInstance::handOver(const QString& link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // One line: the link, or an empty line to bring the window forward.
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has taken the link.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

bool SingleInstance::listen()
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_name))
        return true;
    // A program that crashed leaves its socket file behind; nobody answers on it any more.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            // A link is short; anything longer than this is not one of ours.
            const QByteArray line = socket->readLine(64 * 1024).trimmed();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            const QString link = QString::fromUtf8(line);
            if (link.isEmpty())
                Q_EMIT activationRequested();
            else
                Q_EMIT linkReceived(link);
        });
    }
}
