/*
 * Decides whether a downloaded installer belongs to the version on offer. On Windows the platform
 * checks the file's signature against the configured publisher name and the version. Elsewhere a
 * detached signature is fetched from beside the installer, a statement is rebuilt from the offered
 * version and the file's digest, and the signature is checked over that statement, not over the
 * file's bytes. Refusal is always an exception, so a normal return is the only sign of acceptance.
 */
#include "services/update/installer_verifier.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/http/network_access.h"
#include "platform/platform.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkReply>
#include <memory>
#include <sodium.h>

// The suffix goes on the path and not on the end of the address, so a query stays behind it:
// "/app.run?x=1" becomes "/app.run.sig?x=1".
QUrl installerSignatureUrl(const QUrl& installerUrl)
{
    QUrl url = installerUrl;
    url.setPath(url.path() + QStringLiteral(".sig"));
    return url;
}

namespace {

QByteArray publisherKey(const QByteArray& publicKeyHex)
{
    // sodium_init may be called repeatedly: it returns 1 when the library is already set up, and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw FileError(QStringLiteral("the signature library cannot start"));
    // fromHex skips characters that are not hex digits, so a damaged key could still decode to the
    // right length. Encoding it again and comparing catches that: 64 digits with a space among
    // them decode to 32 bytes, but the text no longer matches. The comparison is in lower case
    // because toHex writes lower case.
    const QByteArray key = QByteArray::fromHex(publicKeyHex);
    if (publicKeyHex.isEmpty() || key.size() != crypto_sign_PUBLICKEYBYTES ||
        key.toHex() != publicKeyHex.toLower())
        throw FormatError(QStringLiteral("no valid publisher key is configured"));
    return key;
}

void verifySignatureOf(const unsigned char* data, qint64 size, const QByteArray& signature,
                       const QByteArray& key, const QString& what)
{
    // libsodium takes the signature as a bare pointer and reads crypto_sign_BYTES from it, so the
    // length has to be checked before the call. The key's length was already checked by
    // publisherKey.
    if (signature.size() != crypto_sign_BYTES)
        throw FormatError(QStringLiteral("the installer's signature is not a detached Ed25519 signature"));
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               data, static_cast<unsigned long long>(size),
                                               reinterpret_cast<const unsigned char*>(key.constData()));
    if (rc != 0)
        throw FormatError(what);
}

QByteArray sha256OfFile(const QString& filePath)
{
    QFile file(filePath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the device to its end in pieces, so the installer is not held in memory as a
    // whole.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw FileError(QStringLiteral("cannot read the installer: ") + file.errorString());
    return hash.result().toHex();
}

} // namespace

// These are the exact bytes that get signed. Changing a word, the order or a line feed makes every
// signature over the earlier form fail.
QByteArray installerStatement(const SemanticVersion& version, const QByteArray& sha256Hex)
{
    return "zavro-downloader-installer 1\nversion " + version.toString().toUtf8() + "\nsha256 " +
           sha256Hex.toLower() + "\n";
}

void verifyDetachedSignature(const QString& filePath, const QByteArray& signature,
                             const QByteArray& publicKeyHex)
{
    const QByteArray key = publisherKey(publicKeyHex);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("cannot read the installer: ") + file.errorString());
    // An empty file cannot be mapped, so it gets a non-null pointer with size 0 and the null test
    // below means only a failed mapping. The mapping lasts as long as the QFile, which therefore
    // has to live until the check is done.
    const qint64 size = file.size();
    // Mapped rather than read: installers are large, and the check needs the whole message.
    const uchar* data = size > 0 ? file.map(0, size) : reinterpret_cast<const uchar*>("");
    if (!data)
        throw FileError(QStringLiteral("cannot read the installer: ") + file.errorString());
    verifySignatureOf(data, size, signature, key,
                      QStringLiteral("the installer's signature does not match the publisher key"));
}

void verifyDetachedSignature(const QByteArray& message, const QByteArray& signature,
                             const QByteArray& publicKeyHex)
{
    const QByteArray key = publisherKey(publicKeyHex);
    verifySignatureOf(reinterpret_cast<const unsigned char*>(message.constData()), message.size(), signature,
                      key, QStringLiteral("the installer's signature does not match the publisher key"));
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
    // Without an HTTP answer the attribute is missing and toInt gives 0, so connection failures
    // and timeouts also end in the branch below, reported as status 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    notifyHttpFinished(QStringLiteral("GET"), url, status);
    if (status != 200)
        throw NetworkError(
            QStringLiteral("the installer's signature is not available (status %1) at ").arg(status) +
            redactedUrl(url));
    // The first check covered only the requested address. After redirects reply->url() is the one
    // that really answered, so it is checked as well.
    if (!isTrustedTransportUrl(reply->url()))
        throw NetworkError(
            QStringLiteral("the installer's signature was redirected to an untrusted address"));
    // A signature is 64 bytes; anything much larger is not one.
    co_return reply->read(4096);
}

} // namespace
#endif

QCoro::Task<> verifyInstaller(QString filePath, QUrl installerUrl, SemanticVersion version)
{
#ifdef Q_OS_WIN
    Q_UNUSED(installerUrl);
    const ExecutableVersion expected{unsigned(version.major()), unsigned(version.minor()),
                                     unsigned(version.patch())};
    if (!Platform::current().verifyPublisherSignature(filePath, appConfig().publisherName, expected))
        throw FileError(QStringLiteral("the installer carries no valid signature of %1 for version %2")
                            .arg(appConfig().publisherName, version.toString()));
    // This branch awaits nothing, so the co_return is what makes the function a coroutine on
    // Windows.
    co_return;
#else
    const QUrl signatureUrl = installerSignatureUrl(installerUrl);
    const QByteArray signature = co_await fetchSignature(signatureUrl);
    const QByteArray statement = installerStatement(version, sha256OfFile(filePath));
    // A valid signature of the same file for another version is an older build offered anew.
    try {
        // The version is part of the signed text: a signature made for 1.3.0 fails when the same
        // file is offered as 1.4.0, although the digest is equal. Only FormatError is reworded; a
        // FileError from the library's start passes through unchanged.
        verifyDetachedSignature(statement, signature, appConfig().publisherKey);
    } catch (const FormatError&) {
        throw FormatError(QStringLiteral("the installer's signature is not the publisher's for version ") +
                          version.toString());
    }
#endif
}
