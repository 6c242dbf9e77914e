#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

// Album covers for the screens, as "image://cover/<address>": fetched once through the
// program's network access, kept in a folder of its own so a cover is never fetched again, and
// drawn with rounded corners at the size asked for. Only https addresses and loopback ones
// (the demo store, tests) are fetched. A cover that cannot be had gives an empty image, so the
// screen keeps its empty square.
class CoverImageProvider : public QQuickAsyncImageProvider
{
public:
    explicit CoverImageProvider(QString cacheFolder, int cornerRadius = 10);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The file that holds the cover of this address once it has been fetched.
    QString cachePath(const QUrl& url) const;

private:
    QString m_cacheFolder;
    int m_radius;
};
