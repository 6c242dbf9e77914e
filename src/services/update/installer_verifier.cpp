#include "services/update/installer_verifier.h"

#include "core/config/app_config.h"
#include "core/errors.h"
#include "core/http/network_access.h"
#include "platform/platform.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkReply>
#include <memory>
#include <sodium.h>

QUrl installerSignatureUrl(const QUrl& installerUrl)
{
    QUrl url = installerUrl;
    url.setPath(url.path() + QStringLiteral(".sig"));
    return url;
}

void verifyDetachedSignature(const QString& filePath, const QByteArray& signature,
                             const QByteArray& publicKeyHex)
{
    if (sodium_init() < 0)
        throw FileError(QStringLiteral("the signature library cannot start"));
    const QByteArray key = QByteArray::fromHex(publicKeyHex);
    if (publicKeyHex.isEmpty() || key.size() != crypto_sign_PUBLICKEYBYTES ||
        key.toHex() != publicKeyHex.toLower())
        throw FormatError(QStringLiteral("no valid publisher key is configured"));
    if (signature.size() != crypto_sign_BYTES)
        throw FormatError(QStringLiteral("the installer's signature is not a detached Ed25519 signature"));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("cannot read the installer: ") + file.errorString());
    const qint64 size = file.size();
    // Mapped rather than read: installers are large, and the check needs the whole message.
    const uchar* data = size > 0 ? file.map(0, size) : reinterpret_cast<const uchar*>("");
    if (!data)
        throw FileError(QStringLiteral("cannot read the installer: ") + file.errorString());
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               data, static_cast<unsigned long long>(size),
                                               reinterpret_cast<const unsigned char*>(key.constData()));
    if (rc != 0)
        throw FormatError(QStringLiteral("the installer's signature does not match the publisher key"));
}

#ifndef Q_OS_WIN
namespace {

QCoro::Task<QByteArray> fetchSignature(QUrl url)
{
    if (!isTrustedTransportUrl(url))
        throw NetworkError(QStringLiteral("untrusted signature address: ") + redactedUrl(url));
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply> reply(networkAccessManager().get(request));
    auto finishing = qCoro(reply.get());
    co_await finishing.waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    notifyHttpFinished(QStringLiteral("GET"), url, status);
    if (status != 200)
        throw NetworkError(
            QStringLiteral("the installer's signature is not available (status %1) at ").arg(status) +
            redactedUrl(url));
    if (!isTrustedTransportUrl(reply->url()))
        throw NetworkError(
            QStringLiteral("the installer's signature was redirected to an untrusted address"));
    // A signature is 64 bytes; anything much larger is not one.
    co_return reply->read(4096);
}

} // namespace
#endif

QCoro::Task<> verifyInstaller(QString filePath, QUrl installerUrl)
{
#ifdef Q_OS_WIN
    Q_UNUSED(installerUrl);
    if (!Platform::current().verifyPublisherSignature(filePath, appConfig().publisherName))
        throw FileError(QStringLiteral("the installer carries no valid signature of ") +
                        appConfig().publisherName);
    co_return;
#else
    const QUrl signatureUrl = installerSignatureUrl(installerUrl);
    const QByteArray signature = co_await fetchSignature(signatureUrl);
    verifyDetachedSignature(filePath, signature, appConfig().publisherKey);
#endif
}
