#pragma once

#include "demo_catalog.h"

#include <QString>

// The demo files on disk. They are made once, by ffmpeg (tones and covers) and by hand (the
// booklet), and kept in a cache folder for later runs. A file appears only complete: it is
// written under a temporary name and renamed.
class DemoMedia
{
public:
    explicit DemoMedia(QString cacheDir);

    // Makes every missing file of the demo catalog and of `more`. Gives false with a message
    // when ffmpeg is missing or fails.
    bool prepare(QString* error, const std::vector<DemoAlbum>& more = {});
    // How many files prepare() had to make (0 when the cache was complete).
    int generatedCount() const { return m_generated; }

    QString trackFile(const DemoTrack& track) const;
    QString coverFile(const DemoAlbum& album) const;
    QString bookletFile(const DemoAlbum& album) const;

private:
    bool prepareAlbum(const DemoAlbum& album, QString* error);
    bool runFfmpeg(const QStringList& arguments, const QString& target, QString* error);
    bool writeBooklet(const DemoAlbum& album, QString* error);

    QString m_dir; // the cache folder with a version component, so a new recipe starts afresh
    QString m_ffmpeg;
    int m_generated = 0;
};

// A one-page PDF that shows `lines` in Helvetica.
QByteArray makePdf(const QStringList& lines);
