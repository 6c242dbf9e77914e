#pragma once

#include "core/http/http_head.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslError>
#endif
#include <QTimer>
#include <optional>

class QAbstractSocket;

// An access manager for file transfers: GET and HEAD to http and https addresses reached
// without a proxy are answered by TransferReply over the process's own connection pool; every
// other request (a proxy applies, another method or scheme, credentials in the address, a
// redirect rule that asks the caller) goes to Qt's implementation unchanged.
//
// Why not Qt's own: for a file of a few hundred KiB its HTTP/1.1 code costs more than the
// transfer (the head read one byte per system call, a hop to its HTTP thread and back, many
// connections by signature per request), and it keeps a connection whose reply was aborted
// before its body busy for good.
class TransferAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit TransferAccessManager(QObject* parent = nullptr);

    // Whether a request would be answered by TransferReply rather than by Qt.
    bool handlesItself(Operation op, const QNetworkRequest& request) const;
    // Whether `url` is reached without a proxy by the manager's proxy rule.
    bool isDirect(const QUrl& url) const;
    // The proxy the manager's rule gives for `url` (NoProxy when it is reached directly).
    QNetworkProxy proxyFor(const QUrl& url) const;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;
};

// manager.get(request), without what QNetworkAccessManager::get adds to a reply of the
// program's own client: connections by signature to the manager's signals (finished, TLS errors),
// which no file transfer listens to and which cost more than the rest of the reply's set-up.
QNetworkReply* getFile(QNetworkAccessManager& manager, const QNetworkRequest& request);

// Idle keep-alive connections, shared by every TransferAccessManager of the thread (the main
// thread only: elsewhere each connection ends with its reply). Only a connection whose last
// answer was read whole comes back here.
namespace transfer_pool {
// Connections opened so far by the pool's users (for tests and benchmarks).
int connectionsOpened();
int idleConnections();
// Closes every idle connection.
void clear();
// How long a connection may stay idle, and how many idle ones one server keeps.
constexpr int kIdleTimeoutMs = 5000;
constexpr int kMaxIdlePerHost = 6;
} // namespace transfer_pool

// One GET or HEAD over HTTP/1.1. Body bytes stay in the socket's buffer until read, so the
// read buffer bound is the socket's own: reading stops when it is full.
class TransferReply : public QNetworkReply
{
    Q_OBJECT
public:
    TransferReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request,
                  QNetworkAccessManager* manager);
    ~TransferReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;
    void ignoreSslErrors() override;
    // Up to `maxSize` body bytes, as read() would give them, but handed over without a copy when
    // they make up the socket's whole next block (as they do when each arrival is read at once).
    QByteArray takeBody(qint64 maxSize);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }
#if QT_CONFIG(ssl)
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;
    void setSslConfigurationImplementation(const QSslConfiguration& configuration) override;
#endif

private:
    enum class Phase { Connecting, Head, Body, Done };

    void startRequest(bool allowReuse);
    void attach(QAbstractSocket* socket, bool reused);
    void sendRequest();
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    void onTimeout();
    bool readHead();
    void beginBody();
    void readBody(bool emitSignals);
    bool decodeChunks();
    void completeBody();
    bool followRedirect();
    // A redirect to an address the proxy rule sends through a proxy: Qt's client, with the same
    // proxy, takes that hop and any after it, and this reply passes its answer on.
    void relayThroughQt();
    void takeRelayMetaData();
    void relayFinished();
    void detachSocket(bool reuse);
    void fail(NetworkError code, const QString& text, bool keepBody = false);
    void finish();
    // Ends the reply as an answer that came whole: with `code` and `text` unless NoError.
    void complete(NetworkError code, const QString& text);
    qint64 bodyInSocket() const;
    // Moves up to `n` bytes from the socket behind the unread body bytes; how many came.
    qint64 takeFromSocket(qint64 n);
    qint64 received() const;
    // Bookkeeping after the reader took `n` body bytes.
    void bodyTaken(qint64 n);
    void restartTimer();

    QNetworkAccessManager::Operation m_op;
    QByteArray m_method;
    QNetworkRequest m_request; // the one sent, its address changed by redirects
    // Its rules (redirects, proxy); manager() is not set for a reply from getFile().
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QAbstractSocket> m_socket;
    QPointer<QNetworkReply> m_relay; // Qt's reply for a hop through a proxy
    // Its manager, outside this reply's children: a manager deletes every reply below it, and
    // would delete the relay twice.
    QPointer<QNetworkAccessManager> m_relayManager;
    QString m_poolKey;
    bool m_reused = false;
    bool m_retried = false;
    Phase m_phase = Phase::Connecting;
    HttpResponseHead m_head;
    qsizetype m_headBytes = 0;
    HttpResponseHead::Body m_bodyKind = HttpResponseHead::Body::None;
    qint64 m_total = -1;     // Content-Length, -1 unknown
    qint64 m_socketLeft = 0; // body bytes of a Length body still in or due to the socket
    qint64 m_consumed = 0;   // body bytes given to the reader
    QByteArray m_pending;    // body bytes taken out of the socket and not yet read
    qsizetype m_pendingPos = 0;
    enum class Chunk { Size, Data, DataEnd, Trailer } m_chunk = Chunk::Size;
    qint64 m_chunkLeft = 0;
    bool m_bodyComplete = false;
    qint64 m_readBufferSize = 0;
    int m_redirectsLeft = 0;
    QTimer m_timer;
    bool m_ignoreAllSslErrors = false;
#if QT_CONFIG(ssl)
    QList<QSslError> m_expectedSslErrors;
    // Made only for https: even a default configuration loads the TLS library.
    std::optional<QSslConfiguration> m_sslConfiguration;
#endif
};
