#include "core/storage/store_seal.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <chrono>
#include <filesystem>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <time.h>
#endif

namespace {

constexpr quint32 kMagic = 0x5a565345; // "ZVSE"
constexpr quint32 kVersion = 1;
// Far above what a seal holds (a history's layout is some bytes per album): anything larger is
// not one, and is not read whole.
constexpr qint64 kLargest = qint64(64) << 20;
constexpr QCryptographicHash::Algorithm kDigest = QCryptographicHash::Sha256;

void put(QDataStream& out, const FileIdentity& file)
{
    out << quint64(file.device) << quint64(file.inode) << quint64(file.size) << qint64(file.modifiedNs)
        << qint64(file.changedNs);
}

void take(QDataStream& in, FileIdentity& file)
{
    quint64 device = 0, inode = 0, size = 0;
    qint64 modified = 0, changed = 0;
    in >> device >> inode >> size >> modified >> changed;
    file = FileIdentity{device, inode, size, modified, changed};
}

QByteArray bytesOf(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
#ifdef Q_OS_LINUX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::uint64_t(info.st_size),
                        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                        std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

bool FileIdentity::awaitClockPast(std::int64_t ns)
{
#ifdef Q_OS_LINUX
    // The clock a file's times come from, unless the system gives them finer.
    for (int waited = 0; waited <= 50; ++waited) {
        timespec now{};
        if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
            return false;
        if (std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec > ns)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#else
    Q_UNUSED(ns);
#endif
    return false;
}

QByteArray StoreSeal::encode() const
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << bool(main) << bool(backup);
    if (main) {
        put(out, main->file);
        out << bytesOf(main->longKey) << quint64(main->longAt) << quint64(main->longEnd) << quint64(main->members)
            << bytesOf(main->layout);
    }
    if (backup) {
        put(out, backup->file);
        out << quint64(backup->agreed);
    }
    // A seal cut short or written over in part is told by its digest, not by what it then says.
    return payload + QCryptographicHash::hash(payload, kDigest);
}

std::optional<StoreSeal> StoreSeal::decode(const QByteArray& bytes)
{
    const qsizetype digestSize = QCryptographicHash::hashLength(kDigest);
    if (bytes.size() <= digestSize)
        return std::nullopt;
    const QByteArray payload = bytes.first(bytes.size() - digestSize);
    if (QCryptographicHash::hash(payload, kDigest) != bytes.last(digestSize))
        return std::nullopt;
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    bool hasMain = false, hasBackup = false;
    in >> magic >> version >> hasMain >> hasBackup;
    if (magic != kMagic || version != kVersion)
        return std::nullopt;
    StoreSeal seal;
    if (hasMain) {
        Main known;
        QByteArray key, layout;
        quint64 at = 0, end = 0, members = 0;
        take(in, known.file);
        in >> key >> at >> end >> members >> layout;
        known.longKey = key.toStdString();
        known.longAt = at;
        known.longEnd = end;
        known.members = members;
        known.layout = layout.toStdString();
        seal.main = std::move(known);
    }
    if (hasBackup) {
        Backup known;
        quint64 agreed = 0;
        take(in, known.file);
        in >> agreed;
        known.agreed = agreed;
        seal.backup = known;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return seal;
}

std::optional<StoreSeal> StoreSeal::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest)
        return std::nullopt;
    return decode(file.readAll());
}

bool StoreSeal::write(const QString& path) const
{
    // Not synced to the disk: the seal only spares work, and one lost or cut short by a crash is
    // no seal (its digest), so the files are read as without one. The run's end does not wait
    // for the disk.
    const QString next = path + QStringLiteral(".next");
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = encode();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code code;
    if (written)
        std::filesystem::rename(std::filesystem::path(next.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), code);
    if (!written || code) {
        QFile::remove(next);
        return false;
    }
    return true;
}
