/*
 * Answers each cover request with a response object at once and does the work on the main thread.
 * There the cached file is used if it opens; otherwise the address is checked, fetched, decoded
 * and stored. Each of these paths ends in deliver(), which puts the picture into a Shared block
 * and tells the response, if it still exists. The posted work holds its own reference to Shared,
 * so it can finish after the response is gone.
 */
#include "views/common/cover_image_provider.h"

#include "base/http/network_access.h"
#include "base/logging/logger.h"
#include "model/album_model.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRecursiveMutex>
#include <QSaveFile>
#include <memory>

namespace {

// Fills the whole target and crops what sticks out: a 600x400 source asked for at 100x100 is
// scaled to 150x100 and drawn at x = -25. A requested size with a side of zero or less falls back
// to the source's own size. A null source gives a null image, which is how a failed cover passes
// through.
QImage rounded(const QImage& source, const QSize& requested, int radius)
{
    if (source.isNull())
        return {};
    const QSize size = requested.isValid() && !requested.isEmpty() ? requested : source.size();
    const QImage scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QPointF((size.width() - scaled.width()) / 2.0, (size.height() - scaled.height()) / 2.0),
                      scaled);
    return out;
}

// What the loader thread's response and the main thread's fetch share. The response may be
// dropped by the engine while the fetch runs; the fetch then has no one to tell.
struct Shared
{
    QRecursiveMutex mutex; // the engine may ask for the picture while being told it is ready
    QQuickImageResponse* owner = nullptr;
    QImage image;
};

class CoverResponse : public QQuickImageResponse
{
public:
    explicit CoverResponse(std::shared_ptr<Shared> shared) : m_shared(std::move(shared))
    {
        // Set before the work is posted, so deliver() finds no owner only when the response has
        // been destroyed.
        m_shared->owner = this;
    }
    ~CoverResponse() override
    {
        // Waits for a deliver() in progress on another thread; after this, deliver() sees no owner
        // and emits nothing.
        QMutexLocker lock(&m_shared->mutex);
        m_shared->owner = nullptr;
    }
    QQuickTextureFactory* textureFactory() const override
    {
        QMutexLocker lock(&m_shared->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_shared->image);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

void deliver(const std::shared_ptr<Shared>& shared, QImage image)
{
    // The lock is held through the emit, so the response cannot be destroyed between the check and
    // the signal. The image is set first because a listener may call textureFactory() from inside
    // finished().
    QMutexLocker lock(&shared->mutex);
    shared->image = std::move(image);
    if (shared->owner)
        Q_EMIT shared->owner->finished();
}

} // namespace

CoverImageProvider::CoverImageProvider(QString cacheFolder, int cornerRadius)
    : m_cacheFolder(std::move(cacheFolder)), m_radius(cornerRadius)
{
}

QString CoverImageProvider::cachePath(const QUrl& url) const
{
    // Hashing gives a name of fixed length with no characters a file system would refuse. The
    // first 40 of the 64 hex digits are kept; changing this would orphan the covers already
    // stored.
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return QDir(m_cacheFolder).filePath(QString::fromLatin1(key.left(40)));
}

QQuickImageResponse* CoverImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto shared = std::make_shared<Shared>();
    auto* response = new CoverResponse(shared);
    const QUrl url(id, QUrl::StrictMode);
    const QString cached = cachePath(url);
    // The radius and folder are copied so that the posted work never touches the provider itself.
    const int radius = m_radius;
    const QString folder = m_cacheFolder;

    // The loader thread asks; the network lives on the main thread.
    QMetaObject::invokeMethod(qApp, [shared, url, cached, folder, requestedSize, radius] {
        // The cache is tried before the address is checked, so a stored cover needs no network.
        QFile file(cached);
        if (file.open(QIODevice::ReadOnly)) {
            deliver(shared, rounded(QImage::fromData(file.readAll()), requestedSize, radius));
            return;
        }
        if (!url.isValid() || !isTrustedTransportUrl(url)) {
            // An empty address is simply an album without a cover and is not worth a warning.
            if (!url.isEmpty())
                getLogger(QStringLiteral("CoverImageProvider"))
                    .warning(QStringLiteral("Cover address refused: ") + redactedUrl(url));
            deliver(shared, {});
            return;
        }
        QNetworkRequest request(url);
        // Redirects are followed, but not from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(30000);
        QNetworkReply* reply = networkAccessManager().get(request);
        // The size is checked while data arrives, not after it is all in memory. Aborting still
        // emits finished, so the handler below delivers the empty image.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxCoverBytes)
                reply->abort();
        });
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [reply, shared, cached, folder, requestedSize, radius] {
                reply->deleteLater();
                const QByteArray bytes = reply->readAll();
                QImage image;
                // A network error leaves the image null, so it shares the exit for data that does
                // not decode.
                if (reply->error() == QNetworkReply::NoError)
                    image = QImage::fromData(bytes);
                if (image.isNull()) {
                    getLogger(QStringLiteral("CoverImageProvider"))
                        .warning(QStringLiteral("Cover not loaded: ") + redactedUrl(reply->url()));
                    deliver(shared, {});
                    return;
                }
                // Only a picture that decodes is kept, so a broken answer is asked for again.
                QDir().mkpath(folder);
                // QSaveFile replaces the target only on commit, so a short write leaves no partial
                // cover behind. A failed save does not stop the delivery below.
                QSaveFile out(cached);
                if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
                    out.commit();
                // The file keeps the fetched bytes and rounding is done per request, so one file
                // serves every size.
                deliver(shared, rounded(image, requestedSize, radius));
            });
    });
    return response;
}
