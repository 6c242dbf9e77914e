#include "app/single_instance.h"

#include "base/task_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include "platform/windows/system_info.h"
#else
#include <unistd.h>
#endif

namespace {

QString canonicalFolder(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
}

// What tells this user from others on the machine: the SID on Windows, the user id elsewhere.
QString userIdentity()
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(winplatform::currentUserSid());
#else
    return QString::number(::getuid());
#endif
}

// A Unix socket's path must fit in sockaddr_un (108 bytes with its terminator).
constexpr qsizetype kMaxSocketPath = 100;

QString socketName(const QString& dataFolder)
{
    const QString canonical = canonicalFolder(dataFolder);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_WIN
    // Pipe names are one namespace for the whole machine: the user's SID keeps users apart, and
    // QLocalServer's user-only access keeps others from connecting.
    return QStringLiteral("zavro-downloader-%1-%2").arg(userIdentity(), hash);
#else
    // A name in the shared temporary folder could be taken first by another user, who would then
    // receive our links. The socket lives in a folder only this user can enter: the data folder's
    // own, or the user's runtime folder when that path would be too long for a socket.
    const QString folder = QDir(canonical).filePath(QStringLiteral("run"));
    const QString path = QDir(folder).filePath(QStringLiteral("instance"));
    if (QFile::encodeName(path).size() <= kMaxSocketPath && QDir().mkpath(folder) &&
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return path;
    // Qt creates the runtime folder with 0700 and refuses one that another user owns.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("zavro-downloader-%1-%2").arg(userIdentity(), hash));
#endif
}

// Takes the offered link once "take" came. It is kept (on disk) before "taken" goes back, so the
// other start ends only when a crash of this one can no longer lose the link.
QCoro::Task<> takeAndConfirm(QPointer<SingleInstance> self, QPointer<QLocalSocket> socket,
                             SingleInstance::LinkKeeper keeper, QString link)
{
    if (!link.isEmpty() && keeper)
        co_await keeper(link);
    if (!self)
        co_return;
    if (link.isEmpty())
        Q_EMIT self->activationRequested();
    else
        Q_EMIT self->linkReceived(link);
    if (socket) {
        socket->write("taken\n");
        socket->flush();
        socket->disconnectFromServer();
    }
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_name(socketName(dataFolder)),
      m_lock(QDir(canonicalFolder(dataFolder)).filePath(QStringLiteral("instance.lock")))
{
    // No age makes a lock stale: only a holder that is no longer running gives it up.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

bool SingleInstance::tryLock()
{
    if (m_lock.isLocked())
        return true;
    return m_lock.tryLock(0);
}

std::optional<QString> SingleInstance::lockFailure() const
{
    if (m_lock.isLocked() || m_lock.error() == QLockFile::NoError ||
        m_lock.error() == QLockFile::LockFailedError)
        return std::nullopt;
    // QLockFile does not say why; a test write in the folder finds the system's reason.
    const QString probe = m_lock.fileName() + QStringLiteral(".probe");
    QFile file(probe);
    QString cause;
    if (!file.open(QIODevice::WriteOnly) || file.write("0", 1) != 1 || !file.flush())
        cause = file.errorString();
    file.close();
    QFile::remove(probe);
    if (cause.isEmpty())
        cause = m_lock.error() == QLockFile::PermissionError ? QStringLiteral("access is denied")
                                                             : QStringLiteral("unknown error");
    return cause;
}

namespace {

// Reads one short answer line; empty when none came in time.
QByteArray readAnswer(QLocalSocket& socket, int timeoutMs)
{
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > 16 || !socket.waitForReadyRead(timeoutMs))
            return {};
    }
    return socket.readLine(16).trimmed();
}

} // namespace

// The exchange: the link; the running instance answers "ok" once it reads it; "take"; it takes
// the link and answers "taken". An offer whose "ok" came too late ends without "take", and the
// running instance, finding no "take", drops it.
SingleInstance::HandOver SingleInstance::handOver(const QString& link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return HandOver::Refused;
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs) || readAnswer(socket, timeoutMs) != "ok")
        return HandOver::Refused;
    socket.write("take\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOver::Refused; // the running instance went away: no "take" reached it
    return readAnswer(socket, timeoutMs) == "taken" ? HandOver::Taken : HandOver::Unconfirmed;
}

bool SingleInstance::listen()
{
    // A name that still accepts a connection belongs to a live listener and stays its own.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
#ifdef Q_OS_WIN
    // Pipe names are one namespace for the machine: only this user may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
#else
    // The socket's folder already admits only this user. Qt's access options would bind the
    // socket elsewhere and rename it over the name, taking the name from a live listener.
#endif
    if (m_server.listen(m_name))
        return true;
    // A program that crashed leaves its socket file behind; nobody answered on it above.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Whoever connects and then says nothing must not hold the connection for ever.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(m_idleTimeout);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start();
        socket->setReadBufferSize(kMaxLineLength + 1);
        // The offered line, once read; the link is taken only when "take" follows.
        auto offered = std::make_shared<std::optional<QString>>();
        auto onData = [this, socket, idle, offered] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(kMaxLineLength + 1).trimmed();
                if (!*offered) {
                    *offered = QString::fromUtf8(line);
                    socket->write("ok\n");
                    socket->flush();
                    idle->start();
                    continue;
                }
                idle->stop();
                if (line != "take") {
                    socket->abort();
                    return;
                }
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                startDetached(takeAndConfirm(this, socket, m_keeper, **offered),
                              QStringLiteral("SingleInstance"), QStringLiteral("Taking a link failed"));
                return;
            }
            if (socket->bytesAvailable() > kMaxLineLength)
                socket->abort();
            else
                idle->start();
        };
        connect(socket, &QLocalSocket::readyRead, this, onData);
        // Data that came with the connection is already waiting.
        if (socket->bytesAvailable() > 0)
            onData();
    }
}
