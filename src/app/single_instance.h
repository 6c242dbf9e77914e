#pragma once

#include <QCoroTask>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// One running program per data folder. A lock file in the data folder, held for the process's
// life, decides which start runs; the others hand their link over through a local socket that
// only the user can reach (a socket in a private folder on Linux, a pipe named with the user's
// SID on Windows) and end.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);

    // Takes the data folder's lock without waiting; false while a running program holds it. The
    // lock of a program that died is taken over.
    bool tryLock();
    // Why the lock file could not be made (a full disk, a folder that cannot be written), when
    // that and not another program kept tryLock() from taking the lock; none otherwise.
    std::optional<QString> lockFailure() const;
    enum class HandOver {
        Taken,       // the running instance took the link and said so
        Refused,     // nobody took it and nobody will: it may be offered again
        Unconfirmed, // the running instance was told to take it and will, but did not confirm
    };
    // Offers `link` (empty: only asks the running instance to come forward). A link is taken only
    // after the running instance has answered and been told to take it, so an offer that timed
    // out is never taken later, however often it is repeated.
    HandOver handOver(const QString& link, int timeoutMs = 2000);
    // Starts listening; false when the name cannot be taken. A name on which a listener still
    // accepts connections is never taken away from it.
    bool listen();
    QString serverName() const { return m_name; }
    // Full path (Linux) or pipe name (Windows) of the listening socket.
    QString fullServerName() const { return m_server.fullServerName(); }
    // Keeps a link that is taken before "taken" is answered (on disk, so that a crash right after
    // does not lose it); the answer waits for it.
    using LinkKeeper = std::function<QCoro::Task<bool>(QString link)>;
    void setLinkKeeper(LinkKeeper keeper) { m_keeper = std::move(keeper); }
    // A connection that sends nothing for this long is dropped.
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    // The longest line a connection may send; a link is far shorter.
    static constexpr qint64 kMaxLineLength = 16 * 1024;

Q_SIGNALS:
    void linkReceived(const QString& link);
    void activationRequested();

private:
    void onConnection();
    QString m_name;
    QLockFile m_lock;
    QLocalServer m_server;
    LinkKeeper m_keeper;
    std::chrono::milliseconds m_idleTimeout{5000};
};
