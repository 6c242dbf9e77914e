/*
 * Test helpers for captured log records, whole-file reads and writes, repeatable bytes, JSON keys
 * and ports. File failures show only in the return value, so callers have to look at it.
 */
#include "support/test_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>

std::shared_ptr<LogCapture> LogCapture::attach()
{
    auto capture = std::make_shared<LogCapture>();
    LogHub::instance().addSink(capture);
    return capture;
}

// Compares the whole message, whereas contains() searches the text made by formatLogRecord.
// Without a level, records of every level count.
int LogCapture::count(const QString& message, std::optional<LogLevel> level) const
{
    int n = 0;
    for (const auto& r : records) {
        if (r.message == message && (!level || r.level == *level))
            ++n;
    }
    return n;
}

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
    // Opening a file for writing does not create its folders, so they are made first.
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
    for (auto& b : bytes)
        b = char(gen.generate() & 0xff);
    return bytes;
}

quint16 unusedLocalPort()
{
    // Port 0 lets the system choose. The probe's destructor stops listening on return, which frees
    // the port for the caller.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
