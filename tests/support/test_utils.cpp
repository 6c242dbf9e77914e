/*
 * Gives tests captured log records, whole-file reads and writes, repeatable bytes, a free port and
 * a disk small enough to fill. The file helpers report failure through their result instead of
 * throwing. A SmallDisk is mounted by its constructor, filled and freed through one filler file,
 * and unmounted by its destructor.
 */
#include "support/test_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>

std::shared_ptr<LogCapture> LogCapture::attach()
{
    auto capture = std::make_shared<LogCapture>();
    LogHub::instance().addSink(capture);
    return capture;
}

int LogCapture::count(const QString& message, std::optional<LogLevel> level) const
{
    int n = 0;
    for (const auto& r : records) {
        if (r.message == message && (!level || r.level == *level))
            ++n;
    }
    return n;
}

// Searches the formatted line, where count() compares the whole bare message.
bool LogCapture::contains(const QString& fragment) const
{
    for (const auto& r : records) {
        if (formatLogRecord(r).contains(fragment))
            return true;
    }
    return false;
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QStringList keysOf(const nlohmann::ordered_json& map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    // A fixed seed gives a fixed sequence; each call yields one byte, its low eight bits, so every
    // uninitialized byte is overwritten.
    for (auto& b : bytes)
        b = char(gen.generate() & 0xff);
    return bytes;
}

quint16 unusedLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

SmallDisk::SmallDisk(int kilobytes)
{
    m_path = QDir::temp().filePath(QStringLiteral("small-disk-%1-%2")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QRandomGenerator::global()->generate()));
    if (!QDir().mkpath(m_path))
        return;
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_path});
    // A mount that cannot start, takes over ten seconds or exits non-zero leaves the disk invalid.
    m_mounted =
        mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted) {
        QProcess umount;
        // The lazy unmount detaches the directory even while a file on it is still open.
        umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
        umount.waitForFinished(10000);
    }
    QDir().rmdir(m_path);
}

// Needs isValid(): without the mount, the path is an ordinary directory on the temp filesystem.
bool SmallDisk::fill()
{
    QFile filler(QDir(m_path).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::Append))
        return false;
    const QByteArray block(4096, 'x');
    // QFile buffers writes, so only the flush shows that a block reached the disk; without it a
    // full disk would go unnoticed here.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // What is left is less than a block: take it byte by byte.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    return true;
}

void SmallDisk::freeSpace()
{
    QFile::remove(QDir(m_path).filePath(QStringLiteral(".filler")));
}
