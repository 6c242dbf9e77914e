#include "ffmpeg/archive_extractor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <memory>
#include <optional>

#ifndef Q_OS_WIN
#include <clocale>
#include <locale.h>
#endif

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString archiveError(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

// libarchive converts entry names through the thread's character set; under the "C" locale
// non-ASCII names come back empty. The worker switches only its own thread to UTF-8.
class Utf8ThreadLocale
{
public:
    Utf8ThreadLocale()
    {
#ifndef Q_OS_WIN
        m_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (m_locale)
            m_previous = uselocale(m_locale);
#endif
    }
    ~Utf8ThreadLocale()
    {
#ifndef Q_OS_WIN
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
#endif
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
#ifndef Q_OS_WIN
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
#endif
};

// The archive is read through one open file, from its start, for every pass: what was hashed
// is what is scanned and extracted, whatever happens to the name meanwhile.
struct Source
{
    QFile* file = nullptr;
    QByteArray buffer;
};

la_ssize_t readSource(archive*, void* data, const void** block)
{
    auto* source = static_cast<Source*>(data);
    source->buffer.resize(65536);
    const qint64 n = source->file->read(source->buffer.data(), source->buffer.size());
    if (n < 0)
        return ARCHIVE_FATAL;
    *block = source->buffer.constData();
    return la_ssize_t(n);
}

la_int64_t seekSource(archive*, void* data, la_int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(data);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += source->file->pos();
    else if (whence == SEEK_END)
        target += source->file->size();
    if (target < 0 || !source->file->seek(target))
        return ARCHIVE_FATAL;
    return target;
}

la_int64_t skipSource(archive* a, void* data, la_int64_t request)
{
    return seekSource(a, data, request, SEEK_CUR) < 0 ? 0 : request;
}

ReadArchive openZip(Source& source, QString& error)
{
    const QString name = source.file->fileName();
    if (!source.file->seek(0)) {
        error = QStringLiteral("Cannot read archive %1: %2").arg(name, source.file->errorString());
        return ReadArchive(nullptr, &archive_read_free);
    }
    ReadArchive a(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(a.get());
    archive_read_set_read_callback(a.get(), &readSource);
    archive_read_set_seek_callback(a.get(), &seekSource);
    archive_read_set_skip_callback(a.get(), &skipSource);
    archive_read_set_callback_data(a.get(), &source);
    if (archive_read_open1(a.get()) != ARCHIVE_OK) {
        error = QStringLiteral("Cannot open archive %1: %2").arg(name, archiveError(a.get()));
        return ReadArchive(nullptr, &archive_read_free);
    }
    return a;
}

QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* local = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(local);
    return {};
}

// The parts of a name between slashes or backslashes, empty ones dropped. Split by hand, not by a
// QRegularExpression: this runs on a worker thread, and a regular expression used there leaves the
// thread a thread_local matching stack of Qt's whose destructor, under mingw's emulated TLS, runs
// after that storage was freed. Under wine the crash it then causes as the thread ends is
// swallowed while winpthreads holds its key lock, and the process hangs in its exit.
QStringList nameParts(const QString& name)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == QLatin1Char('/') || name[i] == QLatin1Char('\\')) {
            if (i > start)
                parts << name.mid(start, i - start);
            start = i + 1;
        }
    }
    return parts;
}

// The components of a relative name, with "." dropped; none when the name is absolute, names
// a drive or climbs with "..". Backslashes count as separators: on Windows they are.
std::optional<QStringList> relativeComponents(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : nameParts(name)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part.contains(QLatin1Char(':'))) // drive letters and alternate data streams
            return std::nullopt;
        if (part == QLatin1String("."))
            continue;
        parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

// A symbolic link is kept only when its target, read from the link's own folder, stays inside.
bool symlinkStaysInside(const QStringList& linkComponents, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('\\')))
        return false;
    qsizetype depth = linkComponents.size() - 1;
    for (const QString& part : nameParts(target)) {
        if (part.contains(QLatin1Char(':')))
            return false;
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

// Follows `target` from the folder `stack` (components below the target folder) the way the file
// system will, through the archive's own links: a ".." after a link climbs from where the link
// leads, not from where it stands. False when a step leaves the target folder.
bool walkInside(QStringList& stack, const QString& target, const QHash<QString, QString>& links, int& hops)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('\\')))
        return false;
    for (const QString& part : nameParts(target)) {
        if (part.contains(QLatin1Char(':')))
            return false;
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (stack.isEmpty())
                return false;
            stack.removeLast();
            continue;
        }
        stack.append(part);
        const auto link = links.constFind(stack.join(QLatin1Char('/')));
        if (link != links.constEnd()) {
            if (++hops > 40) // a loop of links
                return false;
            stack.removeLast();
            if (!walkInside(stack, *link, links, hops))
                return false;
        }
    }
    return true;
}

QString checkEntry(archive_entry* entry, const QString& name)
{
    const auto components = relativeComponents(name);
    if (!components)
        return QStringLiteral("Archive entry outside the target folder: ") + name;
    if (archive_entry_hardlink(entry) != nullptr)
        return QStringLiteral("Archive entry is a hard link: ") + name;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return {};
    case AE_IFLNK: {
        const char* target = archive_entry_symlink_utf8(entry);
        if (!target || !symlinkStaysInside(*components, QString::fromUtf8(target)))
            return QStringLiteral("Archive link points outside the target folder: ") + name;
        return {};
    }
    default:
        return QStringLiteral("Archive entry is not a file, folder or link: ") + name;
    }
}

QString tooLarge(qint64 limit)
{
    return QStringLiteral("Archive would extract to more than %1 bytes").arg(limit);
}

// First pass: nothing is written unless every entry is acceptable.
QString scanArchive(Source& source, qint64 maxExtractedBytes)
{
    const QString zipFile = source.file->fileName();
    QString error;
    ReadArchive a = openZip(source, error);
    if (!a)
        return error;
    archive_entry* entry = nullptr;
    int entries = 0;
    qint64 announced = 0;
    QHash<QString, QString> links; // where each link stands -> its target
    while (true) {
        const int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN)
            return QStringLiteral("Cannot read archive %1: %2").arg(zipFile, archiveError(a.get()));
        const QString name = entryName(entry);
        const QString problem = checkEntry(entry, name);
        if (!problem.isEmpty())
            return problem;
        if (archive_entry_filetype(entry) == AE_IFLNK)
            links.insert(relativeComponents(name)->join(QLatin1Char('/')),
                         QString::fromUtf8(archive_entry_symlink_utf8(entry)));
        announced += std::max<la_int64_t>(0, archive_entry_size(entry));
        if (announced > maxExtractedBytes)
            return tooLarge(maxExtractedBytes);
        ++entries;
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN)
            return QStringLiteral("Cannot read archive %1: %2").arg(zipFile, archiveError(a.get()));
    }
    if (entries == 0)
        return QStringLiteral("Archive is empty: ") + zipFile;
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        QStringList stack = it.key().split(QLatin1Char('/'));
        stack.removeLast();
        int hops = 0;
        if (!walkInside(stack, it.value(), links, hops))
            return QStringLiteral("Archive link points outside the target folder: ") + it.key();
    }
    return {};
}

// `budget`: the bytes still allowed; the sizes an archive announces may lie, what it inflates to
// is counted here.
QString copyData(archive* in, archive* out, qint64& budget, qint64 limit)
{
    const void* buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        const int rc = archive_read_data_block(in, &buffer, &size, &offset);
        if (rc == ARCHIVE_EOF)
            return {};
        if (rc < ARCHIVE_WARN)
            return archiveError(in);
        budget -= qint64(size);
        if (budget < 0)
            return tooLarge(limit);
        if (archive_write_data_block(out, buffer, size, offset) < ARCHIVE_WARN)
            return archiveError(out);
    }
}

QString extractAll(Source& source, const QString& targetPath, qint64 maxExtractedBytes)
{
    const QString zipFile = source.file->fileName();
    qint64 budget = maxExtractedBytes;
    QString error;
    ReadArchive in = openZip(source, error);
    if (!in)
        return error;
    WriteArchive out(archive_write_disk_new(), &archive_write_free);
    // No SECURE_NOABSOLUTEPATHS: every name is prefixed with the target folder below, which
    // that flag would refuse; absolute names were rejected by the scan instead.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    const QString root = QDir(targetPath).absolutePath();
    archive_entry* entry = nullptr;
    while (true) {
        const int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN)
            return QStringLiteral("Cannot read archive %1: %2").arg(zipFile, archiveError(in.get()));
        const QString name = entryName(entry);
        // The scan saw the same entries; checking again costs nothing and keeps this pass safe
        // on its own.
        const QString problem = checkEntry(entry, name);
        if (!problem.isEmpty())
            return problem;
        const QString destination =
            root + QLatin1Char('/') + relativeComponents(name)->join(QLatin1Char('/'));
#ifdef Q_OS_WIN
        archive_entry_copy_pathname_w(entry, reinterpret_cast<const wchar_t*>(destination.utf16()));
#else
        archive_entry_copy_pathname(entry, QFile::encodeName(destination).constData());
#endif
        // Never set-user-id or world-writable bits from an archive; always writable by us so
        // that a later extraction can replace the files.
        const bool isDir = archive_entry_filetype(entry) == AE_IFDIR;
        archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0755) | (isDir ? 0700 : 0600));
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
            return QStringLiteral("Cannot extract %1: %2").arg(name, archiveError(out.get()));
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const QString copyError = copyData(in.get(), out.get(), budget, maxExtractedBytes);
            if (!copyError.isEmpty())
                return QStringLiteral("Cannot extract %1: %2").arg(name, copyError);
        }
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
            return QStringLiteral("Cannot extract %1: %2").arg(name, archiveError(out.get()));
    }
    if (archive_write_close(out.get()) < ARCHIVE_WARN)
        return QStringLiteral("Cannot finish extraction: ") + archiveError(out.get());
    return {};
}

} // namespace

QByteArray sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

namespace {

ArchiveInstallResult extractOpenArchive(QFile& zip, const QString& targetPath, qint64 maxExtractedBytes)
{
    Utf8ThreadLocale utf8;
    if (!QDir().mkpath(targetPath))
        return {false, QStringLiteral("Cannot create ") + targetPath};
    Source source{&zip, {}};
    QString error = scanArchive(source, maxExtractedBytes);
    if (error.isEmpty())
        error = extractAll(source, targetPath, maxExtractedBytes);
    return {error.isEmpty(), error};
}

} // namespace

ArchiveInstallResult extractZipArchive(QString zipFile, QString targetPath, qint64 maxExtractedBytes)
{
    if (zipFile.isEmpty() || targetPath.isEmpty())
        return {false, QStringLiteral("No archive or target folder given")};
    QFile zip(zipFile);
    if (!zip.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot open archive %1: %2").arg(zipFile, zip.errorString())};
    return extractOpenArchive(zip, targetPath, maxExtractedBytes);
}

ArchiveInstallResult verifyAndExtractArchive(QString zipFile, QString targetPath,
                                             QByteArray expectedSha256Hex, qint64 maxExtractedBytes)
{
    const QByteArray expected = expectedSha256Hex.trimmed().toLower();
    if (expected.isEmpty())
        return {false,
                QStringLiteral("No SHA-256 is configured for the ffmpeg archive; it is not extracted")};
    QFile zip(zipFile);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!zip.open(QIODevice::ReadOnly) || !hash.addData(&zip))
        return {false, QStringLiteral("Cannot read ") + zipFile};
    const QByteArray actual = hash.result().toHex();
    if (actual != expected)
        return {false, QStringLiteral("The ffmpeg archive's SHA-256 is %1, expected %2")
                           .arg(QString::fromLatin1(actual), QString::fromLatin1(expected))};
    return extractOpenArchive(zip, targetPath, maxExtractedBytes);
}
