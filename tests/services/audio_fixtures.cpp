/*
 * Makes short media files with ffmpeg and reads them back through ffprobe and TagLib, so tests can
 * compare what is really in a file with what they expect. The makers and the decode check share
 * one blocking process runner that returns success and passes on the error text. The readers open
 * the file anew on each call and keep no state between calls.
 */
#include "audio_fixtures.h"

#include <QFile>
#include <QProcess>

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

namespace audio {

namespace {

QString toQString(const TagLib::String& s)
{
    // The flag asks for UTF-8, which fromStdString expects; without it accented letters would come
    // out garbled.
    return QString::fromStdString(s.to8Bit(true));
}

QByteArray toBytes(const TagLib::ByteVector& v)
{
    // Copies the bytes, so the result outlives the TagLib file object that owns them.
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}

QByteArray id3Cover(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return {};
    for (auto* frame : tag->frameList("APIC")) {
        // The list holds base-class frames; one that is not a picture frame casts to null and is
        // skipped, as is a picture of another type.
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture && picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return toBytes(picture->picture());
    }
    return {};
}

} // namespace

bool runFFMpeg(const QStringList& arguments, QString* errorText)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin")} +
                      arguments);
    // False when ffmpeg cannot be started or still runs after 60 seconds; in the second case the
    // QProcess destructor kills it.
    if (!process.waitForFinished(60000)) {
        if (errorText)
            *errorText = process.errorString();
        return false;
    }
    // Filled on success too: decodesCleanly relies on seeing errors that did not change the exit
    // code.
    if (errorText)
        *errorText = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool makeTone(const QString& path, const QStringList& encoderArgs, double seconds)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
    args << encoderArgs << path;
    return runFFMpeg(args);
}

bool makeCoverJpeg(const QString& path)
{
    // The colour source has no end of its own; the limit of one frame is what stops ffmpeg before
    // the timeout.
    return runFFMpeg({QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("color=c=red:s=64x64"),
                      QStringLiteral("-frames:v"), QStringLiteral("1"), path});
}

bool decodesCleanly(const QString& path, QString* errorText)
{
    QString error;
    const bool ok = runFFMpeg(
        {QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        &error);
    if (errorText)
        *errorText = error;
    // ffmpeg can exit with 0 after skipping damaged frames, so the error output must be empty as
    // well.
    return ok && error.trimmed().isEmpty();
}

QString probeAudio(const QString& path, const QString& field)
{
    QProcess process;
    // The output options strip section wrappers and key names: asking for codec_name gives "flac",
    // not "codec_name=flac". If ffprobe fails to start, the result is an empty string.
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=") + field,
                   QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QMap<QString, QString> readTags(const QString& path)
{
    QMap<QString, QString> tags;
    const QByteArray name = QFile::encodeName(path);
    {
        // The inner scope closes this handle before the file is opened again below.
        TagLib::FileRef ref(name.constData());
        if (ref.isNull())
            return tags;
        const TagLib::PropertyMap properties = ref.file()->properties();
        for (const auto& [key, values] : properties)
            tags.insert(toQString(key), toQString(values.toString(" / ")));
    }
    if (path.endsWith(QLatin1String(".m4a"))) {
        TagLib::MP4::File file(name.constData());
        for (const auto& [key, item] : file.tag()->itemMap()) {
            const QString k = toQString(key);
            // The prefix is 22 characters long, so "----:com.apple.iTunes:UPC" is stored as "UPC",
            // replacing any common property of that name.
            if (k.startsWith(QLatin1String("----:com.apple.iTunes:")))
                tags.insert(k.mid(22), toQString(item.toStringList().toString(" / ")));
        }
    } else if (path.endsWith(QLatin1String(".wma"))) {
        TagLib::ASF::File file(name.constData());
        for (const auto& [key, list] : file.tag()->attributeListMap()) {
            const QString k = toQString(key);
            // Keeps custom text attributes only, and of each just the first value; the empty check
            // must come before front().
            if (!k.startsWith(QLatin1String("WM/")) && !list.isEmpty() &&
                list.front().type() == TagLib::ASF::Attribute::UnicodeType)
                tags.insert(k, toQString(list.front().toString()));
        }
    }
    return tags;
}

QByteArray frontCover(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData());
        for (auto* picture : file.pictureList()) {
            if (picture->type() == TagLib::FLAC::Picture::FrontCover)
                return toBytes(picture->data());
        }
    } else if (lower.endsWith(QLatin1String(".m4a"))) {
        TagLib::MP4::File file(name.constData());
        // MP4 cover items carry no picture type, so the first one counts as the front cover.
        const auto covers = file.tag()->item("covr").toCoverArtList();
        if (!covers.isEmpty())
            return toBytes(covers.front().data());
    } else if (lower.endsWith(QLatin1String(".wma"))) {
        TagLib::ASF::File file(name.constData());
        const auto& map = file.tag()->attributeListMap();
        // Only the first picture is looked at: if it is of another type, the result is empty even
        // when a front cover follows.
        if (map.contains("WM/Picture") && !map["WM/Picture"].isEmpty()) {
            const TagLib::ASF::Picture picture = map["WM/Picture"].front().toPicture();
            if (picture.type() == TagLib::ASF::Picture::FrontCover)
                return toBytes(picture.picture());
        }
    } else if (lower.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        return id3Cover(file.ID3v2Tag());
    } else if (lower.endsWith(QLatin1String(".aif"))) {
        TagLib::RIFF::AIFF::File file(name.constData());
        return id3Cover(file.tag());
    } else if (lower.endsWith(QLatin1String(".wav"))) {
        TagLib::RIFF::WAV::File file(name.constData());
        return id3Cover(file.ID3v2Tag());
    }
    return {};
}

} // namespace audio
