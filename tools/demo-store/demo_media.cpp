/*
 * Gives each demo track, cover and booklet a file name in the cache folder and makes the files
 * that are not there yet. prepare() walks the built-in catalog and then the extra albums. For each
 * album it asks the same name methods that DemoStore later uses for serving, so both sides agree
 * on where a file lies. Tones and covers go through runFfmpeg(), booklets through writeBooklet()
 * and makePdf(), and both paths count in m_generated. prepare() has to succeed before a store is
 * built on these files.
 */
#include "demo_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

// The path is made absolute here, so a relative cache folder is resolved against the working
// directory once.
DemoMedia::DemoMedia(QString cacheDir) : m_dir(QDir(cacheDir).absoluteFilePath(QStringLiteral("v1"))) {}

QString DemoMedia::trackFile(const DemoTrack& track) const
{
    // Pitch and length alone make the name: 440 Hz for 4 s gives tone-440hz-4s.flac, and tracks
    // that agree in both share one file.
    return QStringLiteral("%1/tone-%2hz-%3s.flac").arg(m_dir).arg(track.frequencyHz).arg(track.seconds);
}

QString DemoMedia::coverFile(const DemoAlbum& album) const
{
    return QStringLiteral("%1/cover-%2.jpg")
        .arg(m_dir, album.mediaKey.isEmpty() ? album.albumId : album.mediaKey);
}

QString DemoMedia::bookletFile(const DemoAlbum& album) const
{
    return QStringLiteral("%1/booklet-%2.pdf").arg(m_dir, album.albumId);
}

// Stops at the first failure and leaves its message in `error`, which must not be null. Files made
// before the failure stay, so the next run continues from there.
bool DemoMedia::prepare(QString* error, const std::vector<DemoAlbum>& more)
{
    if (!QDir().mkpath(m_dir)) {
        *error = QStringLiteral("cannot create the cache folder %1").arg(m_dir);
        return false;
    }
    for (const auto* albums : {&demoCatalog(), &more}) {
        for (const auto& album : *albums) {
            if (!prepareAlbum(album, error))
                return false;
        }
    }
    return true;
}

bool DemoMedia::prepareAlbum(const DemoAlbum& album, QString* error)
{
    for (const auto& track : album.tracks) {
        const QString target = trackFile(track);
        // Existence is the whole test; the content is not looked at. That is enough because a
        // target name appears only through the final rename.
        if (QFileInfo::exists(target))
            continue;
        // 24-bit 96 kHz stereo, as the purchase record announces.
        const QString source = QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=96000")
                                   .arg(track.frequencyHz)
                                   .arg(track.seconds);
        // FLAC takes 24-bit audio in 32-bit samples, hence s32 with 24 raw bits. The format is
        // named outright because the output name ends in .tmp, which tells ffmpeg nothing.
        if (!runFfmpeg({"-f", "lavfi", "-i", source, "-ac", "2", "-c:a", "flac", "-sample_fmt", "s32",
                        "-bits_per_raw_sample", "24", "-f", "flac"},
                       target, error))
            return false;
    }
    const QString cover = coverFile(album);
    if (!QFileInfo::exists(cover) &&
        !runFfmpeg({"-f", "lavfi", "-i", album.coverPattern, "-frames:v", "1", "-q:v", "3", "-f", "mjpeg"},
                   cover, error))
        return false;
    if (album.bookletId && !QFileInfo::exists(bookletFile(album)) && !writeBooklet(album, error))
        return false;
    return true;
}

bool DemoMedia::runFfmpeg(const QStringList& arguments, const QString& target, QString* error)
{
    // Looked up on first need and then kept, so a run that finds all its tones and covers in the
    // cache works without ffmpeg.
    if (m_ffmpeg.isEmpty()) {
        m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (m_ffmpeg.isEmpty()) {
            *error = QStringLiteral("ffmpeg was not found on PATH; it makes the demo audio (install the "
                                    "ffmpeg package)");
            return false;
        }
    }
    if (m_generated == 0)
        std::fprintf(stderr, "demo-store: making the demo files in %s (once)\n", qPrintable(m_dir));
    const QString temporary = target + QStringLiteral(".tmp");
    QProcess ffmpeg;
    // Merged, so that readAll() below also returns what ffmpeg wrote to its error stream.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // With -y a .tmp file left by an interrupted run is overwritten, and -nostdin keeps ffmpeg
    // from waiting for input.
    ffmpeg.start(m_ffmpeg, QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments +
                               QStringList{temporary});
    // False after 120 s or when the program could not be started; the message then comes from
    // QProcess, not from ffmpeg's output.
    const bool finished = ffmpeg.waitForFinished(120000);
    if (!finished || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error =
            QStringLiteral("ffmpeg could not make %1: %2")
                .arg(QFileInfo(target).fileName(),
                     finished ? QString::fromLocal8Bit(ffmpeg.readAll()).trimmed() : ffmpeg.errorString());
        QFile::remove(temporary);
        return false;
    }
    // QFile::rename() does not replace an existing file, so the target has to go first.
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        *error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    ++m_generated;
    return true;
}

bool DemoMedia::writeBooklet(const DemoAlbum& album, QString* error)
{
    const QString target = bookletFile(album);
    const QString temporary = target + QStringLiteral(".tmp");
    QStringList lines{album.title, QStringLiteral("by %1").arg(album.artist), QString()};
    for (const auto& t : album.tracks)
        lines << QStringLiteral("%1. %2 (%3 Hz)").arg(t.position).arg(t.title).arg(t.frequencyHz);
    QFile file(temporary);
    // The flush brings out write errors that buffering would hide, such as a full disk, before the
    // file gets its final name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(makePdf(lines)) < 0 ||
        !file.flush()) {
        *error = QStringLiteral("cannot write %1").arg(temporary);
        return false;
    }
    file.close();
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        *error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    ++m_generated;
    return true;
}

// Lines start at height 760 and step down by 24, so the 32nd sits at 760 - 31 * 24 = 16, the last
// one on the page.
QByteArray makePdf(const QStringList& lines)
{
    // Page content: one text line each, top-down. Only printable ASCII goes into the strings;
    // the characters that PDF strings treat specially are escaped.
    QByteArray content = "BT /F1 18 Tf 50 760 Td 24 TL\n";
    for (const QString& line : lines) {
        QByteArray escaped;
        for (const QChar c : line) {
            const char ch = c.unicode() >= 0x20 && c.unicode() < 0x7f ? char(c.unicode()) : '?';
            if (ch == '(' || ch == ')' || ch == '\\')
                escaped += '\\';
            escaped += ch;
        }
        content += "(" + escaped + ") Tj T*\n";
    }
    content += "ET\n";

    // An object's number is its place in this list plus one, and references such as "4 0 R" rely
    // on that. Reordering the list means renumbering them.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the first offset is 9, the length of the "%PDF-1.4"
        // line with its line break.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Each table entry must be exactly 20 bytes, so the space before the line break counts. The
    // size is 6 for five objects, because entry 0 is the head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
