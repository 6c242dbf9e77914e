/*
 * Fetches GET and HEAD answers over HTTP/1.1 on its own sockets while looking like any
 * QNetworkReply. TransferAccessManager::handlesItself() decides which requests come here; the rest
 * go to Qt's client. Socket signals drive a TransferReply from Connecting through Head and Body to
 * Done, and body bytes wait in the socket or in m_pending until the caller reads them. A finished
 * connection may go to the main thread's ConnectionPool for the next request. A redirect restarts
 * the same reply, or hands it to a Qt reply when the next hop needs a proxy.
 */
#include "core/http/http_transfer.h"

#include "core/http/network_access.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <cstring>
#include <vector>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace {

// Atomic because replies can run on other threads than the main one. Counts new sockets, not
// reuses.
std::atomic<int> g_connectionsOpened{0};

// What a server that is silent about it gets told we are: the same as Qt says by default.
constexpr char kDefaultUserAgent[] = "Mozilla/5.0";

// Keeps finished connections open for a while and owns them meanwhile: give() makes the pool the
// socket's parent, and take() hands the socket to a reply that adopts it. An entry goes when it is
// taken, when it expires, when its socket signals anything, or when a newer one for the same key
// needs its place.
class ConnectionPool : public QObject
{
public:
    // The main thread's pool; none elsewhere, so a connection never outlives its thread.
    static ConnectionPool* instance()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        // The pool is a child of the application and dies with it. The QPointer then turns null,
        // so a later application gets a pool of its own instead of a dangling one.
        static QPointer<ConnectionPool> pool;
        if (!pool)
            pool = new ConnectionPool(app);
        return pool;
    }

    QAbstractSocket* take(const QString& key, const QNetworkRequest& request)
    {
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it->key != key)
                continue;
#if QT_CONFIG(ssl)
            // A TLS connection is handed out only for an equal configuration; otherwise a request
            // with stricter certificate settings could travel over a connection opened under
            // looser ones.
            if (it->tls && !(it->ssl && *it->ssl == request.sslConfiguration()))
                continue;
#else
            Q_UNUSED(request);
#endif
            // Copied out first, because erase() invalidates the iterator.
            QAbstractSocket* socket = it->socket;
            m_idle.erase(it);
            if (!socket)
                return nullptr;
            // Takes off the slots that give() connected. If they stayed, the first bytes of the
            // next answer would make the pool close a socket in use.
            socket->disconnect(this);
            // Whatever the server said or did while the connection was idle ends it.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
                socket->abort();
                socket->deleteLater();
                return nullptr;
            }
            return socket;
        }
        return nullptr;
    }

    void give(QAbstractSocket* socket, const QString& key, const QNetworkRequest& request, bool tls)
    {
        socket->setParent(this);
        int sameKey = 0;
        for (const Idle& idle : m_idle)
            sameKey += idle.key == key ? 1 : 0;
        // New entries are appended, so the first match is the oldest of its key, and that one
        // makes room.
        if (sameKey >= transfer_pool::kMaxIdlePerHost) {
            for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
                if (it->key == key) {
                    close(it->socket);
                    m_idle.erase(it);
                    break;
                }
            }
        }
        Idle idle{socket, key, QDeadlineTimer(transfer_pool::kIdleTimeoutMs), tls, {}};
#if QT_CONFIG(ssl)
        if (tls)
            idle.ssl = request.sslConfiguration();
#else
        Q_UNUSED(request);
#endif
        m_idle.push_back(std::move(idle));
        auto drop = [this, socket] { remove(socket); };
        // Nothing is expected from an idle connection. Data, a close or an error each mean it
        // cannot carry another request, so all three drop it at once.
        connect(socket, &QAbstractSocket::readyRead, this, drop);
        connect(socket, &QAbstractSocket::disconnected, this, drop);
        connect(socket, &QAbstractSocket::errorOccurred, this, drop);
        // The timer runs only while something is idle; the sweep stops it again once the list is
        // empty.
        if (!m_sweep.isActive())
            m_sweep.start();
    }

    int idleCount() const
    {
        return int(m_idle.size());
    }

    void clear()
    {
        for (Idle& idle : m_idle)
            close(idle.socket);
        m_idle.clear();
    }

private:
    struct Idle
    {
        // Turns null if the socket is destroyed elsewhere; the next sweep then removes the entry.
        QPointer<QAbstractSocket> socket;
        QString key;
        QDeadlineTimer expires;
        bool tls = false;
#if QT_CONFIG(ssl)
        std::optional<QSslConfiguration> ssl; // for https only
#else
        int ssl = 0;
#endif
    };

    explicit ConnectionPool(QObject* parent) : QObject(parent)
    {
        // One check per second, so a connection can outlast its deadline by about that long.
        m_sweep.setInterval(1000);
        connect(&m_sweep, &QTimer::timeout, this, [this] {
            std::erase_if(m_idle, [this](Idle& idle) {
                if (idle.socket && !idle.expires.hasExpired())
                    return false;
                close(idle.socket);
                return true;
            });
            if (m_idle.empty())
                m_sweep.stop();
        });
    }

    void close(QAbstractSocket* socket)
    {
        if (!socket)
            return;
        // Must come before abort(), which emits disconnected() at once: the slot would call
        // remove() and change m_idle while clear(), give() or the sweep is still walking it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    void remove(QAbstractSocket* socket)
    {
        // The entry goes first, so the list no longer names a socket that is being closed.
        std::erase_if(m_idle, [socket](const Idle& idle) { return idle.socket == socket; });
        close(socket);
    }

    std::vector<Idle> m_idle;
    QTimer m_sweep;
};

bool isRedirectStatus(int status)
{
    // 300 and 304 are left out: they reach the caller as ordinary answers.
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// The codes Qt's own HTTP implementation gives for an answer of this status.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // finish() asks only for statuses from 400 on, so 502 becomes UnknownServerError and 429
        // UnknownContentError.
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

QNetworkReply::NetworkError errorForSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

bool isHeaderSafe(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

} // namespace

// ---------------------------------------------------------------------------------------------

TransferAccessManager::TransferAccessManager(QObject* parent) : QNetworkAccessManager(parent) {}

QNetworkProxy TransferAccessManager::proxyFor(const QUrl& url) const
{
    // A proxy set on this manager wins; then its proxy factory is asked, or the application's when
    // it has none. Of several candidates only the first counts.
    const QNetworkProxy explicitProxy = proxy();
    if (explicitProxy.type() != QNetworkProxy::DefaultProxy)
        return explicitProxy;
    const QNetworkProxyQuery query(url);
    const QList<QNetworkProxy> proxies =
        proxyFactory() ? proxyFactory()->queryProxy(query) : QNetworkProxyFactory::proxyForQuery(query);
    if (proxies.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QNetworkProxy& first = proxies.first();
    // DefaultProxy only points to the application's proxy. It is resolved here because isDirect()
    // compares with NoProxy and would otherwise take an unset proxy for a real one.
    if (first.type() == QNetworkProxy::DefaultProxy) {
        const QNetworkProxy application = QNetworkProxy::applicationProxy();
        return application.type() == QNetworkProxy::DefaultProxy ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                                 : application;
    }
    return first;
}

bool TransferAccessManager::isDirect(const QUrl& url) const
{
    return proxyFor(url).type() == QNetworkProxy::NoProxy;
}

bool TransferAccessManager::handlesItself(Operation op, const QNetworkRequest& request) const
{
    // Each false below names something this client does not do and leaves to Qt's: other methods,
    // credentials in the URL, strict transport security, redirects the user must approve, stored
    // cookies and proxies. A new feature of Qt's that callers rely on needs its own test here.
    if (op != GetOperation && op != HeadOperation)
        return false;
    const QUrl url = request.url();
    if (!isFetchableUrl(url) || !url.userInfo().isEmpty() || isStrictTransportSecurityEnabled())
        return false;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
#if QT_CONFIG(ssl)
        // TLS support may be compiled in while no TLS library can be loaded at run time.
        if (!QSslSocket::supportsSsl())
            return false;
#else
        return false;
#endif
    }
    const auto policy =
        request.attribute(QNetworkRequest::RedirectPolicyAttribute, int(redirectPolicy())).toInt();
    // That policy waits for the caller's redirectAllowed(), and followRedirect() has no such
    // pause.
    if (policy == QNetworkRequest::UserVerifiedRedirectPolicy)
        return false;
    // sendRequest() does not add the jar's cookies, so a URL that has some must go to Qt.
    if (cookieJar() && !cookieJar()->cookiesForUrl(url).isEmpty())
        return false;
    return isDirect(url);
}

QNetworkReply* TransferAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                    QIODevice* outgoingData)
{
    if (!handlesItself(op, request))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    return new TransferReply(op, request, this);
}

QNetworkReply* getFile(QNetworkAccessManager& manager, const QNetworkRequest& request)
{
    auto* transfers = qobject_cast<TransferAccessManager*>(&manager);
    // The same test as in createRequest(), so a request ends up with the same client whichever way
    // it is made.
    if (transfers && transfers->handlesItself(QNetworkAccessManager::GetOperation, request))
        return new TransferReply(QNetworkAccessManager::GetOperation, request, transfers);
    return manager.get(request);
}

int transfer_pool::connectionsOpened()
{
    return g_connectionsOpened.load();
}

int transfer_pool::idleConnections()
{
    // Off the main thread there is no pool, hence 0.
    ConnectionPool* pool = ConnectionPool::instance();
    return pool ? pool->idleCount() : 0;
}

void transfer_pool::clear()
{
    if (ConnectionPool* pool = ConnectionPool::instance())
        pool->clear();
}

// ---------------------------------------------------------------------------------------------

TransferReply::TransferReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request,
                             QNetworkAccessManager* manager)
    : QNetworkReply(manager), m_op(op), m_method(op == QNetworkAccessManager::HeadOperation ? "HEAD" : "GET"),
      m_request(request), m_manager(manager)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    // Unbuffered keeps QIODevice from copying the body through a buffer of its own; readData()
    // fills the caller's memory directly.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_redirectsLeft = request.maximumRedirectsAllowed();
    // The request's timeout goes before the manager's. With 0 in both, restartTimer() never starts
    // the timer and the reply waits without limit.
    const int timeout =
        request.transferTimeout() > 0 ? request.transferTimeout() : manager->transferTimeout();
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeout);
    connect(&m_timer, &QTimer::timeout, this, &TransferReply::onTimeout);
    // Like Qt's, a reply says nothing before the caller has had the chance to connect to it.
    QMetaObject::invokeMethod(
        this, [this] { startRequest(true); }, Qt::QueuedConnection);
}

TransferReply::~TransferReply()
{
    // Nothing is emitted from here: sockets and relay are disconnected before they are aborted.
    detachSocket(false);
    if (m_relay) {
        m_relay->disconnect(this);
        m_relay->abort();
    }
    // The relay reply belongs to this manager and goes with it. deleteLater() matters because the
    // destructor may run inside one of the relay's signals.
    if (m_relayManager)
        m_relayManager->deleteLater();
}

void TransferReply::restartTimer()
{
    // Every sign of life calls this, so the timeout measures silence, not total time. The phase
    // test keeps a late signal from arming it again after the end.
    if (m_timer.interval() > 0 && m_phase != Phase::Done)
        m_timer.start();
}

void TransferReply::startRequest(bool allowReuse)
{
    // The first call is queued by the constructor, and the caller may have aborted before it runs.
    if (m_phase == Phase::Done)
        return;
    const QUrl url = m_request.url();
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int port = url.port(tls ? 443 : 80);
    m_poolKey = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
                QString::number(port);
    m_phase = Phase::Connecting;
    restartTimer();
    // The retry in onSocketError() passes false to get a connection that is certainly new.
    ConnectionPool* pool = allowReuse ? ConnectionPool::instance() : nullptr;
    if (QAbstractSocket* socket = pool ? pool->take(m_poolKey, m_request) : nullptr) {
        // A pooled socket is already connected and will not signal it again, so the request is
        // sent here.
        attach(socket, true);
        sendRequest();
        return;
    }
    QAbstractSocket* socket = nullptr;
#if QT_CONFIG(ssl)
    QSslSocket* ssl = nullptr;
    if (tls) {
        // Asked for only here: the first TLS configuration loads the TLS library.
        if (!m_sslConfiguration)
            m_sslConfiguration = m_request.sslConfiguration();
        ssl = new QSslSocket(this);
        ssl->setSslConfiguration(*m_sslConfiguration);
        socket = ssl;
    }
#endif
    if (!socket)
        socket = new QTcpSocket(this);
    ++g_connectionsOpened;
    // Attached before connecting, so that an error raised at once already finds its slot.
    attach(socket, false);
    Q_EMIT socketStartedConnecting();
#if QT_CONFIG(ssl)
    if (ssl) {
        // The host name is checked against the certificate, as Qt's own client does.
        ssl->connectToHostEncrypted(url.host(), quint16(port));
        return;
    }
#endif
    socket->connectToHost(url.host(), quint16(port));
}

void TransferReply::attach(QAbstractSocket* socket, bool reused)
{
    m_socket = socket;
    m_reused = reused;
    // Ownership moves from the pool to this reply; whatever happens to the reply, its socket goes
    // with it.
    socket->setParent(this);
    socket->setReadBufferSize(0); // the head is read whole; the bound applies to the body
    connect(socket, &QAbstractSocket::readyRead, this, &TransferReply::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TransferReply::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &TransferReply::onDisconnected);
    // Sending counts as activity for the timeout as well.
    connect(socket, &QAbstractSocket::bytesWritten, this, &TransferReply::restartTimer);
    // The signals below belong to connecting and the handshake, which a pooled socket has behind
    // it.
    if (reused)
        return;
#if QT_CONFIG(ssl)
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        connect(ssl, &QSslSocket::encrypted, this, [this, ssl] {
            // Read after the handshake, when it also holds the server's certificate, so
            // sslConfiguration() can tell it to a slot of encrypted().
            m_sslConfiguration = ssl->sslConfiguration();
            Q_EMIT encrypted();
            // The slot may have aborted the reply; without the test a request would go out on a
            // detached socket.
            if (m_phase == Phase::Connecting)
                sendRequest();
        });
        connect(ssl, &QSslSocket::sslErrors, this, [this, ssl](const QList<QSslError>& errors) {
            // The caller may call ignoreSslErrors() from its slot, as with Qt's replies.
            Q_EMIT sslErrors(errors);
            // QSslSocket heeds ignoreSslErrors() only while this signal is being delivered;
            // afterwards the handshake has already failed.
            if (m_ignoreAllSslErrors)
                ssl->ignoreSslErrors();
            else if (!m_expectedSslErrors.isEmpty())
                ssl->ignoreSslErrors(m_expectedSslErrors);
        });
        return;
    }
#endif
    connect(socket, &QAbstractSocket::connected, this, [this] {
        if (m_phase == Phase::Connecting)
            sendRequest();
    });
}

void TransferReply::sendRequest()
{
    const QUrl url = m_request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (!target.startsWith('/'))
        target.prepend('/');
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 address without its brackets; they are needed again to set it apart from
    // the port.
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (url.port() != -1 && url.port() != (tls ? 443 : 80))
        host += ':' + QByteArray::number(url.port());

    QByteArray text;
    text.reserve(512);
    text += m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool hasAgent = false;
    const QList<QByteArray> names = m_request.rawHeaderList();
    for (const QByteArray& name : names) {
        const QByteArray value = m_request.rawHeader(name);
        // A value from outside (a validator a server sent) must not add lines to the request.
        if (!isHeaderSafe(name) || !isHeaderSafe(value)) {
            // The text is built whole before anything is written, so a refused header leaves the
            // server with no half request.
            fail(ProtocolInvalidOperationError, QStringLiteral("A request header holds a line break"));
            return;
        }
        // Host comes from the current URL, which a redirect may have changed. A Content-Length
        // would make the server wait for a body that is never sent.
        if (name.compare("Host", Qt::CaseInsensitive) == 0 ||
            name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            continue;
        hasAgent = hasAgent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
        text += name + ": " + value + "\r\n";
    }
    if (!hasAgent)
        text += QByteArray("User-Agent: ") + kDefaultUserAgent + "\r\n";
    // No Accept-Encoding is added, since nothing here unpacks a compressed body.
    text += "\r\n";
    m_phase = Phase::Head;
    // Status 0 tells readHead() that the status line comes next.
    m_head = {};
    m_headBytes = 0;
    m_socket->write(text);
    restartTimer();
    Q_EMIT requestSent();
}

void TransferReply::onReadyRead()
{
    if (!m_socket)
        return;
    restartTimer();
    // One signal can bring the head and the start of the body, so both are tried in turn.
    // readHead() answers true only when a body is to be read now.
    if (m_phase == Phase::Head && !readHead())
        return;
    if (m_phase == Phase::Body)
        readBody(true);
}

bool TransferReply::readHead()
{
    while (m_socket && m_phase == Phase::Head && m_socket->canReadLine()) {
        const QByteArray line = m_socket->readLine(kMaxHeadBytes);
        m_headBytes += line.size();
        // m_headBytes is not reset by an interim answer, so a server cannot get past the bound
        // with an endless row of them.
        if (m_headBytes > kMaxHeadBytes || m_head.headers.size() > kMaxHeaderLines) {
            fail(ProtocolFailure, QStringLiteral("The server's answer has too large a head"));
            return false;
        }
        if (m_head.status == 0) {
            if (!parseStatusLine(line, m_head)) {
                fail(ProtocolFailure, QStringLiteral("The server's answer is not HTTP"));
                return false;
            }
            continue;
        }
        if (line == "\r\n" || line == "\n") {
            // 101 is not interim: after it the connection no longer speaks HTTP, so no further
            // answer would follow.
            if (m_head.status < 200 && m_head.status != 101) {
                m_head = {}; // an interim answer: the real one follows
                continue;
            }
            beginBody();
            // False when beginBody() followed a redirect, failed, or already finished an answer
            // without a body.
            return m_phase == Phase::Body;
        }
        if (!parseHeaderLine(line, m_head)) {
            fail(ProtocolFailure, QStringLiteral("The server's answer has a malformed header"));
            return false;
        }
    }
    // A line that never ends does not pass canReadLine(), and the socket has no read bound yet, so
    // its size is checked here.
    if (m_socket && m_phase == Phase::Head && m_socket->bytesAvailable() > kMaxHeadBytes)
        fail(ProtocolFailure, QStringLiteral("The server's answer has too large a head"));
    return false;
}

void TransferReply::beginBody()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_head.status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_head.reason);
    setAttribute(QNetworkRequest::ConnectionEncryptedAttribute,
                 m_request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
    setAttribute(QNetworkRequest::Http2WasUsedAttribute, false);
    m_bodyKind = m_head.bodyKind(m_method);
    // The framing state is set afresh for each answer, since one reply can go through several
    // redirects.
    m_total = -1;
    m_socketLeft = 0;
    m_chunk = Chunk::Size;
    m_chunkLeft = 0;
    m_bodyComplete = false;
    if (m_bodyKind == HttpResponseHead::Body::Length) {
        const std::optional<qint64> length = parseLengthValue(m_head.header("Content-Length"));
        if (!length) {
            fail(ProtocolFailure, QStringLiteral("The server's answer has an invalid Content-Length"));
            return;
        }
        m_total = *length;
        m_socketLeft = *length;
    }
    // Comes before the headers are set, so those of a redirect followed here do not mix with the
    // final answer's.
    if (followRedirect())
        return;
    for (const auto& h : std::as_const(m_head.headers))
        setRawHeader(h.first, h.second);
    m_phase = Phase::Body;
    QPointer<TransferReply> self(this);
    Q_EMIT metaDataChanged();
    // A slot may have deleted or aborted the reply, and then no member may be used as if the body
    // were still coming.
    if (!self || m_phase != Phase::Body)
        return;
    // From here the caller's bound holds: a full socket buffer stops reading, and TCP slows the
    // server down.
    if (m_socket)
        m_socket->setReadBufferSize(m_readBufferSize);
    // No byte will arrive to trigger the end, so it is brought about here; otherwise such an
    // answer would hang until the timeout.
    if (m_bodyKind == HttpResponseHead::Body::None ||
        (m_bodyKind == HttpResponseHead::Body::Length && m_total == 0))
        completeBody();
}

bool TransferReply::followRedirect()
{
    const int status = m_head.status;
    // True tells beginBody() to stop, because the redirect was followed or refused; false lets the
    // answer reach the caller like any other.
    if (!isRedirectStatus(status))
        return false;
    const QByteArray location = m_head.header("Location");
    const auto policy = QNetworkRequest::RedirectPolicy(
        m_request
            .attribute(QNetworkRequest::RedirectPolicyAttribute,
                       m_manager ? int(m_manager->redirectPolicy())
                                 : int(QNetworkRequest::NoLessSafeRedirectPolicy))
            .toInt());
    const QUrl given = QUrl::fromEncoded(location);
    if (policy == QNetworkRequest::ManualRedirectPolicy) {
        // Passed on as the server sent it, so it may be relative.
        if (!location.isEmpty())
            setAttribute(QNetworkRequest::RedirectionTargetAttribute, given);
        return false;
    }
    // Refused as Qt refuses it: the answer's head is told, then the error.
    auto refuse = [this](NetworkError code, const QString& text) {
        for (const auto& h : std::as_const(m_head.headers))
            setRawHeader(h.first, h.second);
        // Watches for a slot that deletes the reply; fail() is then skipped.
        QPointer<TransferReply> self(this);
        Q_EMIT metaDataChanged();
        if (self)
            fail(code, text);
        return true;
    };
    if (location.isEmpty())
        return refuse(ProtocolUnknownError, QStringLiteral("A redirect without a Location"));
    const QUrl current = m_request.url();
    const QUrl target = current.resolved(given);
    // Taken down by one per hop, so a limit of 2 follows two redirects and refuses the third.
    if (m_redirectsLeft <= 0)
        return refuse(TooManyRedirectsError, QStringLiteral("Too many redirects"));
    if (!isFetchableUrl(target))
        return refuse(ProtocolUnknownError, QStringLiteral("Unknown protocol in a redirect"));
    const bool downgrade = current.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                           target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const bool otherOrigin = target.scheme().compare(current.scheme(), Qt::CaseInsensitive) != 0 ||
                             target.host().compare(current.host(), Qt::CaseInsensitive) != 0 ||
                             target.port() != current.port();
    if ((policy == QNetworkRequest::NoLessSafeRedirectPolicy && downgrade) ||
        (policy == QNetworkRequest::SameOriginRedirectPolicy && otherOrigin))
        return refuse(InsecureRedirectError, QStringLiteral("Insecure redirect"));
    auto* transfers = qobject_cast<TransferAccessManager*>(m_manager.data());
    // This client speaks to servers directly only: a hop the proxy rule sends through a proxy
    // goes to Qt's client, never past the proxy.
    const bool proxied = transfers && !transfers->isDirect(target);
    --m_redirectsLeft;
    QPointer<TransferReply> self(this);
    if (proxied) {
        // Qt's client tells the redirect's head before the next hop answers or fails.
        for (const auto& h : std::as_const(m_head.headers))
            setRawHeader(h.first, h.second);
        Q_EMIT metaDataChanged();
        if (!self || m_phase == Phase::Done)
            return true;
    }
    // The redirect's own body is not read: its connection ends here.
    detachSocket(false);
    // The same request goes on under the new URL, keeping its headers and the remaining redirect
    // count.
    m_request.setUrl(target);
    setUrl(target);
    Q_EMIT redirected(target);
    if (!self || m_phase == Phase::Done)
        return true;
    // Clears the redirect's head so that its status cannot be taken for that of the next answer.
    m_head = {};
    if (proxied)
        relayThroughQt();
    else
        startRequest(true);
    return true;
}

void TransferReply::relayThroughQt()
{
    auto* transfers = qobject_cast<TransferAccessManager*>(m_manager.data());
    // A manager of the hop's own, gone with this reply (see newTransferManager()).
    auto* qt = new QNetworkAccessManager;
    m_relayManager = qt;
    // The proxy is resolved for this very hop and set explicitly, so the new manager does not
    // choose again.
    qt->setProxy(transfers->proxyFor(m_request.url()));
    qt->setRedirectPolicy(transfers->redirectPolicy());
    qt->setTransferTimeout(transfers->transferTimeout());
    QNetworkRequest hop = m_request;
    // Only what is left of the limit, so it holds across both clients together.
    hop.setMaximumRedirectsAllowed(m_redirectsLeft);
    m_timer.stop(); // Qt's reply watches the hop itself, by the request's transfer timeout
    // Marks the reply as live although it has no socket; reads now go to m_relay.
    m_phase = Phase::Body;
    m_relay = m_op == QNetworkAccessManager::HeadOperation ? qt->head(hop) : qt->get(hop);
    m_relay->setReadBufferSize(m_readBufferSize);
    // Carries over a choice the caller made before the relay existed.
    if (m_ignoreAllSslErrors)
        m_relay->ignoreSslErrors();
    connect(m_relay, &QNetworkReply::metaDataChanged, this, [this] {
        // Copied before the signal, so a slot that asks for the status sees the hop's and not the
        // redirect's.
        takeRelayMetaData();
        Q_EMIT metaDataChanged();
    });
    connect(m_relay, &QNetworkReply::redirected, this, [this](const QUrl& url) {
        m_request.setUrl(url);
        setUrl(url);
        Q_EMIT redirected(url);
    });
    // Passed straight on: the body stays in the relay, and readData() or takeBody() fetch it from
    // there.
    connect(m_relay, &QNetworkReply::readyRead, this, &QNetworkReply::readyRead);
    connect(m_relay, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(m_relay, &QNetworkReply::finished, this, &TransferReply::relayFinished);
#if QT_CONFIG(ssl)
    connect(m_relay, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        Q_EMIT sslErrors(errors);
        if (m_ignoreAllSslErrors)
            m_relay->ignoreSslErrors();
        else if (!m_expectedSslErrors.isEmpty())
            m_relay->ignoreSslErrors(m_expectedSslErrors);
    });
#endif
}

void TransferReply::takeRelayMetaData()
{
    for (const auto attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::ConnectionEncryptedAttribute, QNetworkRequest::Http2WasUsedAttribute,
          QNetworkRequest::RedirectionTargetAttribute}) {
        // What the hop has not said yet stays as the redirect said it, as in Qt's own replies.
        if (const QVariant value = m_relay->attribute(attribute); value.isValid())
            setAttribute(attribute, value);
    }
    for (const auto& h : m_relay->rawHeaderPairs())
        setRawHeader(h.first, h.second);
    setUrl(m_relay->url());
}

void TransferReply::relayFinished()
{
    if (m_phase == Phase::Done || !m_relay)
        return;
    // Taken once more, because a hop can fail without ever announcing its head.
    takeRelayMetaData();
    complete(m_relay->error(), m_relay->errorString());
}

qint64 TransferReply::bodyInSocket() const
{
    if (!m_socket || m_phase != Phase::Body)
        return 0;
    switch (m_bodyKind) {
    case HttpResponseHead::Body::Length:
        // Bytes beyond the announced length are not part of the body and are not counted.
        return std::min(m_socket->bytesAvailable(), m_socketLeft);
    case HttpResponseHead::Body::UntilClose:
        return m_socket->bytesAvailable();
    default:
        // For a chunked body the raw bytes still contain size lines; only what decodeChunks() has
        // put into m_pending counts.
        return 0;
    }
}

qint64 TransferReply::received() const
{
    // With 3000 bytes read, 500 pending of which 100 are taken, and 600 in the socket, this gives
    // 3000 + 400 + 600 = 4000.
    return m_consumed + (m_pending.size() - m_pendingPos) + bodyInSocket();
}

void TransferReply::readBody(bool emitSignals)
{
    // False means the reply has failed and perhaps been deleted, so nothing more is touched.
    if (m_bodyKind == HttpResponseHead::Body::Chunked && !decodeChunks())
        return;
    if (emitSignals) {
        QPointer<TransferReply> self(this);
        if (bytesAvailable() > 0) {
            Q_EMIT readyRead();
            if (!self || m_phase != Phase::Body)
                return;
        }
        Q_EMIT downloadProgress(received(), m_total);
        if (!self || m_phase != Phase::Body)
            return;
    }
    // Tested after the signals: a slot that read in between lowers the socket's bytes and
    // m_socketLeft alike, so the comparison still holds.
    if (m_bodyComplete || (m_bodyKind == HttpResponseHead::Body::Length && m_socket &&
                           m_socket->bytesAvailable() >= m_socketLeft))
        completeBody();
}

bool TransferReply::decodeChunks()
{
    constexpr qsizetype kMaxLine = 4096;
    int trailers = 0;
    // Each state either continues with the next step, returns true to wait for more bytes, or
    // breaks out of the switch into the failure below. "5", "hello", an empty line, "0" and an
    // empty line pass through Size, Data, DataEnd, Size and Trailer to the end.
    while (m_socket && !m_bodyComplete) {
        switch (m_chunk) {
        case Chunk::Size: {
            if (!m_socket->canReadLine()) {
                // A size line this long without an end is malformed; waiting on would let it grow.
                if (m_socket->bytesAvailable() > kMaxLine)
                    break;
                return true;
            }
            const std::optional<qint64> size = parseChunkSize(m_socket->readLine(kMaxLine));
            if (!size)
                break;
            m_chunkLeft = *size;
            m_chunk = *size == 0 ? Chunk::Trailer : Chunk::Data;
            continue;
        }
        case Chunk::Data: {
            const qint64 waiting = m_pending.size() - m_pendingPos;
            // With a bound of 65536 and 60000 bytes waiting, 5536 more are decoded. At no room the
            // rest stays in the socket until bodyTaken() asks again.
            const qint64 room = m_readBufferSize > 0 ? m_readBufferSize - waiting : m_chunkLeft;
            const qint64 n = std::min({m_chunkLeft, m_socket->bytesAvailable(), room});
            if (n <= 0)
                return true;
            // The socket may give less than asked, so the state changes only when the chunk is
            // really used up.
            m_chunkLeft -= takeFromSocket(n);
            if (m_chunkLeft == 0)
                m_chunk = Chunk::DataEnd;
            continue;
        }
        case Chunk::DataEnd: {
            if (!m_socket->canReadLine()) {
                // Only a line end may follow the data, so more than two bytes without one are an
                // error.
                if (m_socket->bytesAvailable() > 2)
                    break;
                return true;
            }
            if (!m_socket->readLine(kMaxLine).trimmed().isEmpty())
                break;
            m_chunk = Chunk::Size;
            continue;
        }
        case Chunk::Trailer: {
            if (!m_socket->canReadLine()) {
                if (m_socket->bytesAvailable() > kMaxLine)
                    break;
                return true;
            }
            // Trailer lines are read and dropped; the empty line ends the body.
            if (m_socket->readLine(kMaxLine).trimmed().isEmpty())
                m_bodyComplete = true;
            else if (++trailers > kMaxHeaderLines)
                break;
            continue;
        }
        }
        // The bytes decoded so far stay readable after the failure.
        fail(ProtocolFailure, QStringLiteral("The server's chunked body is malformed"), true);
        return false;
    }
    return true;
}

qint64 TransferReply::takeFromSocket(qint64 n)
{
    // Reuses the buffer from its start once everything in it has been read; otherwise the new
    // bytes follow the unread ones.
    if (m_pendingPos == m_pending.size()) {
        m_pending.clear();
        m_pendingPos = 0;
    }
    const qsizetype old = m_pending.size();
    m_pending.resize(old + n);
    // read() gives -1 on an error, which counts as nothing here, and the buffer is cut back to
    // what really came.
    const qint64 got = std::max<qint64>(m_socket->read(m_pending.data() + old, n), 0);
    m_pending.resize(old + got);
    return got;
}

void TransferReply::completeBody()
{
    // What is still in the socket moves out, so the connection can serve the next request.
    if (m_socket && m_bodyKind == HttpResponseHead::Body::Length && m_socketLeft > 0)
        m_socketLeft -= takeFromSocket(m_socketLeft);
    else if (m_socket && m_bodyKind == HttpResponseHead::Body::UntilClose) {
        m_pending += m_socket->readAll();
    }
    // A connection is kept only if both sides allow it, the body's end was known without closing,
    // and no byte is left or surplus. One on which certificate errors were to be ignored is
    // closed, so it cannot serve a request that did not agree to that.
    const bool asked = m_request.rawHeader("Connection").compare("close", Qt::CaseInsensitive) != 0;
    const bool reuse = asked && m_head.keepsConnection() &&
                       m_bodyKind != HttpResponseHead::Body::UntilClose && m_socketLeft == 0 && m_socket &&
                       m_socket->bytesAvailable() == 0 &&
                       m_socket->state() == QAbstractSocket::ConnectedState && !m_ignoreAllSslErrors
#if QT_CONFIG(ssl)
                       && m_expectedSslErrors.isEmpty()
#endif
        ;
    // Happens before finished() is emitted, so a request started from that slot can already use
    // the connection.
    detachSocket(reuse);
    finish();
}

void TransferReply::finish()
{
    const int status = m_head.status;
    // The body of an error answer stays readable. Anything below 400, such as 304, finishes
    // without an error.
    if (status >= 400)
        complete(errorForStatus(status), QStringLiteral("Error transferring %1 - server replied: %2")
                                             .arg(redactedUrl(url()), QString::fromLatin1(m_head.reason)));
    else
        complete(NoError, {});
}

void TransferReply::complete(NetworkError code, const QString& text)
{
    // All state is final before the first signal, so a slot sees a finished reply and an abort()
    // from it does nothing.
    m_phase = Phase::Done;
    m_timer.stop();
    if (code != NoError)
        setError(code, text);
    setFinished(true);
    QPointer<TransferReply> self(this);
    if (code != NoError) {
        Q_EMIT errorOccurred(code);
        if (!self)
            return;
    }
    Q_EMIT readChannelFinished();
    if (!self)
        return;
    Q_EMIT finished();
}

void TransferReply::fail(NetworkError code, const QString& text, bool keepBody)
{
    if (m_phase == Phase::Done)
        return;
    // Worked out before the phase changes, because bodyInSocket() gives 0 outside Body.
    const bool hadBody = keepBody && m_phase == Phase::Body;
    if (hadBody && m_socket) {
        // The bytes that came before the failure stay readable: a resume starts after them.
        if (const qint64 n = bodyInSocket(); n > 0) {
            const qint64 got = takeFromSocket(n);
            if (m_bodyKind == HttpResponseHead::Body::Length)
                m_socketLeft -= got;
        }
    }
    detachSocket(false);
    m_phase = Phase::Done;
    m_timer.stop();
    setError(code, text);
    setFinished(true);
    QPointer<TransferReply> self(this);
    // Tells the caller about the rescued bytes before the error arrives.
    if (hadBody && bytesAvailable() > 0) {
        Q_EMIT readyRead();
        if (!self)
            return;
    }
    Q_EMIT errorOccurred(code);
    if (!self)
        return;
    Q_EMIT finished();
}

void TransferReply::onSocketError()
{
    if (!m_socket || m_phase == Phase::Done)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    const bool closed = error == QAbstractSocket::RemoteHostClosedError;
    // A kept connection the server closed while it was idle: once more on a new one.
    if (closed && m_reused && !m_retried && (m_phase == Phase::Head || m_phase == Phase::Connecting) &&
        m_headBytes == 0 && m_socket->bytesAvailable() == 0) {
        // Done once per reply, and only if no byte of an answer came. GET and HEAD may be sent
        // twice. Other pooled connections may be just as dead, so the pool is passed over.
        m_retried = true;
        detachSocket(false);
        startRequest(false);
        return;
    }
    if (closed && m_phase == Phase::Body) {
        if (m_bodyKind == HttpResponseHead::Body::Chunked) {
            // Everything the server sent is in the socket now: decode it without a bound.
            m_readBufferSize = 0;
            if (!decodeChunks())
                return;
        }
        // For a body without a length the close is its proper end. With 400 bytes still due, 400
        // in the socket make it whole and 399 do not.
        const bool whole =
            m_bodyKind == HttpResponseHead::Body::UntilClose || m_bodyComplete ||
            (m_bodyKind == HttpResponseHead::Body::Length && m_socket->bytesAvailable() >= m_socketLeft);
        if (whole) {
            readBody(true);
            // readBody() finishes a sized or chunked body itself; one that ends with the
            // connection is still open here.
            if (m_phase == Phase::Body)
                completeBody();
            return;
        }
    }
    // Keeps the part of the body that did arrive.
    fail(errorForSocket(error), m_socket->errorString(), true);
}

void TransferReply::onDisconnected()
{
    // Closed without an error of its own (a TLS close notify): the same as the server closing.
    if (m_socket && m_phase != Phase::Done && m_socket->error() == QAbstractSocket::UnknownSocketError)
        onSocketError();
}

void TransferReply::onTimeout()
{
    if (m_phase == Phase::Done)
        return;
    // A timeout thus reaches the caller as OperationCanceledError, and unread bytes are dropped.
    abort();
}

void TransferReply::detachSocket(bool reuse)
{
    QAbstractSocket* socket = m_socket;
    // Cleared first, so that a slot running during the teardown finds no socket to work on.
    m_socket = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    // Off the main thread there is no pool, and the connection is closed even if it could be
    // reused.
    ConnectionPool* pool = reuse ? ConnectionPool::instance() : nullptr;
    if (pool) {
        socket->setReadBufferSize(0);
        const bool tls = m_request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        pool->give(socket, m_poolKey, m_request, tls);
        return;
    }
    // Signals are already cut, so abort() does not come back as a failure. deleteLater() is needed
    // because this often runs inside one of the socket's own slots.
    socket->abort();
    socket->deleteLater();
}

void TransferReply::abort()
{
    if (m_phase == Phase::Done)
        return;
    if (m_relay) {
        m_relay->disconnect(this);
        m_relay->abort();
    }
    detachSocket(false);
    // Unlike fail(), a cancelled reply gives up what it had received.
    m_pending.clear();
    m_pendingPos = 0;
    // Names the base class on purpose: the virtual close() calls abort(), and with the phase not
    // yet Done the two would call each other without end.
    QNetworkReply::close();
    m_phase = Phase::Done;
    m_timer.stop();
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    QPointer<TransferReply> self(this);
    Q_EMIT errorOccurred(OperationCanceledError);
    if (!self)
        return;
    Q_EMIT finished();
}

void TransferReply::close()
{
    // On a finished reply this does nothing, so a body that is still buffered stays readable.
    abort();
}

qint64 TransferReply::bytesAvailable() const
{
    if (!isOpen())
        return 0;
    if (m_relay)
        return QNetworkReply::bytesAvailable() + m_relay->bytesAvailable();
    // The base class adds what QIODevice itself holds, such as bytes put back by the reader.
    return QNetworkReply::bytesAvailable() + (m_pending.size() - m_pendingPos) + bodyInSocket();
}

void TransferReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    m_readBufferSize = std::max<qint64>(size, 0);
    if (m_relay)
        m_relay->setReadBufferSize(m_readBufferSize);
    // Only in Body: during the head a small bound could keep a long line from ever being complete.
    // An earlier call is remembered and applied by beginBody().
    if (m_socket && m_phase == Phase::Body)
        m_socket->setReadBufferSize(m_readBufferSize);
}

qint64 TransferReply::readData(char* data, qint64 maxSize)
{
    if (m_relay) {
        const qint64 n = m_relay->read(data, maxSize);
        m_consumed += std::max<qint64>(n, 0);
        // -1 means the end, 0 that nothing is there yet.
        return n <= 0 && m_phase == Phase::Done ? -1 : std::max<qint64>(n, 0);
    }
    qint64 n = 0;
    // Pending bytes came out of the socket earlier, so they must be handed out first to keep the
    // order.
    if (const qint64 waiting = m_pending.size() - m_pendingPos; waiting > 0) {
        n = std::min(maxSize, waiting);
        std::memcpy(data, m_pending.constData() + m_pendingPos, size_t(n));
        // Moving a position is cheaper than shifting the rest of the buffer after every small
        // read.
        m_pendingPos += n;
        if (m_pendingPos == m_pending.size()) {
            m_pending.clear();
            m_pendingPos = 0;
        }
    }
    // Straight from the socket's buffer into the caller's: the only copy of most body bytes.
    if (n < maxSize && m_socket && m_phase == Phase::Body && m_bodyKind != HttpResponseHead::Body::Chunked) {
        qint64 wanted = maxSize - n;
        // Stops at the announced length, so surplus bytes do not end up in the body.
        if (m_bodyKind == HttpResponseHead::Body::Length)
            wanted = std::min(wanted, m_socketLeft);
        if (wanted > 0) {
            const qint64 got = m_socket->read(data + n, wanted);
            if (got > 0) {
                n += got;
                if (m_bodyKind == HttpResponseHead::Body::Length)
                    m_socketLeft -= got;
            }
        }
    }
    // Takes part in the count that received() reports, and under a read bound lets chunk decoding
    // go on.
    bodyTaken(n);
    if (n == 0 && m_phase == Phase::Done)
        return -1;
    return n;
}

QByteArray TransferReply::takeBody(qint64 maxSize)
{
    QByteArray out;
    // An empty result means nothing is available now or the reply is closed; unlike readData() it
    // does not tell the end apart.
    if (!isOpen() || maxSize <= 0)
        return out;
    if (m_relay) {
        out = m_relay->read(maxSize);
        m_consumed += out.size();
        return out;
    }
    if (const qint64 waiting = m_pending.size() - m_pendingPos; waiting > 0) {
        // The whole buffer changes hands without a copy when nothing of it was read and it fits.
        // The socket is not asked in the same call, so a caller may get less than bytesAvailable()
        // and should call again.
        if (m_pendingPos == 0 && waiting <= maxSize) {
            out.swap(m_pending);
        } else {
            out = m_pending.mid(m_pendingPos, std::min(maxSize, waiting));
            m_pendingPos += out.size();
            if (m_pendingPos == m_pending.size()) {
                m_pending.clear();
                m_pendingPos = 0;
            }
        }
    } else if (m_socket && m_phase == Phase::Body && m_bodyKind != HttpResponseHead::Body::Chunked) {
        // QIODevice::read(n) gives the buffer's first block itself when n is its size.
        if (const qint64 n = std::min(maxSize, bodyInSocket()); n > 0) {
            out = m_socket->read(n);
            if (m_bodyKind == HttpResponseHead::Body::Length)
                m_socketLeft -= out.size();
        }
    }
    bodyTaken(out.size());
    return out;
}

void TransferReply::bodyTaken(qint64 n)
{
    // Queued, because decoding emits signals and can finish the reply, which must not happen in
    // the middle of the caller's read.
    if (n > 0 && m_bodyKind == HttpResponseHead::Body::Chunked && m_socket && m_phase == Phase::Body) {
        // Room was made under the bound: what waits in the socket is decoded at the next turn.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<TransferReply>(this)] {
                // Looked at again, since the reply may have ended or been deleted before this turn
                // came.
                if (self && self->m_phase == Phase::Body && self->m_socket &&
                    self->m_socket->bytesAvailable() > 0)
                    self->readBody(true);
            },
            Qt::QueuedConnection);
    }
    m_consumed += n;
}

void TransferReply::ignoreSslErrors()
{
    // Heeded when the handshake reports errors and again in completeBody(), which then does not
    // pool the connection.
    m_ignoreAllSslErrors = true;
}

#if QT_CONFIG(ssl)
void TransferReply::ignoreSslErrorsImplementation(const QList<QSslError>& errors)
{
    m_expectedSslErrors = errors;
}

void TransferReply::sslConfigurationImplementation(QSslConfiguration& configuration) const
{
    // Until a configuration has been set or used, the request's own is given.
    configuration = m_sslConfiguration ? *m_sslConfiguration : m_request.sslConfiguration();
}

void TransferReply::setSslConfigurationImplementation(const QSslConfiguration& configuration)
{
    // Applies to connections opened from now on. The first one starts only at the next turn of the
    // event loop, so a call right after the reply is created still takes effect.
    m_sslConfiguration = configuration;
}
#endif
