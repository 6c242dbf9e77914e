#include "model/file_utils.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>
#include <array>

QString joinPath(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (first.endsWith(QLatin1Char('/')) || first.endsWith(QLatin1Char('\\')))
        return first + second;
    return first + QDir::separator() + second;
}

QString toSlashes(const QString& path)
{
    QString result = path;
    return result.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

namespace {

bool parseDecimal(const QString& text, qint64& out)
{
    // Sign and digits only: QString::toLongLong would also take surrounding blanks.
    if (text.isEmpty())
        return false;
    const int start = (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (start == text.size())
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok;
}

// n / unit with `decimals` (0 or 2) decimals, ties away from zero, in exact integer arithmetic
// (a double would turn exact ties such as 1.125 into 1.12). n is positive here.
QString fixedRatio(qint64 n, qint64 unit, int decimals)
{
    qint64 whole = n / unit;
    const qint64 rest = n % unit;
    if (decimals == 0) {
        if (rest * 2 >= unit)
            ++whole;
        return QString::number(whole);
    }
    qint64 hundredths = rest * 100 / unit;
    if ((rest * 100 % unit) * 2 >= unit)
        ++hundredths;
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    return QStringLiteral("%1.%2").arg(whole).arg(hundredths, 2, 10, QLatin1Char('0'));
}

} // namespace

QString filesize(const QString& bytes)
{
    qint64 n = 0;
    if (!parseDecimal(bytes, n))
        return QStringLiteral("-");
    if (n < 1024)
        return QStringLiteral("%1 B").arg(n);
    const int decimals = n % 1024 == 0 ? 0 : 2;
    static const std::array<const char*, 4> units = {"KB", "MB", "GB", "TB"};
    qint64 unit = 1024;
    for (const char* name : units) {
        if (n < unit * 1024)
            return fixedRatio(n, unit, decimals) + QLatin1Char(' ') + QLatin1String(name);
        unit *= 1024;
    }
    constexpr qint64 kEiB = qint64(1) << 60;
    return fixedRatio(n, unit, n >= kEiB ? 2 : decimals) + QStringLiteral(" PB");
}

QCoro::Task<bool> isDriveFull(QString path)
{
    // The destination may not exist yet: its volume is the one of its nearest existing parent.
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    QStorageInfo volume(info.absoluteFilePath());
    if (!volume.isValid() || !volume.isReady())
        throw FileError(QStringLiteral("Free space of the volume of %1 cannot be read").arg(path));
    const double freeMiB = double(volume.bytesAvailable()) / 1048576.0;
    co_return freeMiB < kMinimumFreeMiB;
}

bool isDirectoryWritable(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isDir() && !QDir().mkdir(path))
        return false;
    // Rights alone do not tell (read-only volumes, ACLs, a root process): try it.
    QFile probe(QDir(path).filePath(QStringLiteral(".zavro-write-probe-") +
                                    QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}
