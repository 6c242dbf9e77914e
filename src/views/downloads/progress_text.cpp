/*
 * Writes byte counts, speeds and durations as short texts. Sizes and speeds take their unit from
 * unitOf() and their digits from number(), which follows the default locale; durations take their
 * words from the translation catalog.
 */
#include "views/downloads/progress_text.h"

#include <QCoreApplication>
#include <QLocale>
#include <array>
#include <utility>

namespace {

// The largest binary unit that keeps the figure at 1 or more.
std::pair<double, const char*> unitOf(double bytes)
{
    static const std::array<const char*, 5> names = {"B", "KB", "MB", "GB", "TB"};
    double unit = 1;
    size_t i = 0;
    // 1536 passes 1024 once and gives KB, shown as 1.5. The index check stops at TB, so larger
    // values just get more digits.
    while (i + 1 < names.size() && bytes >= unit * 1024) {
        unit *= 1024;
        ++i;
    }
    return {unit, names[i]};
}

QString number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

} // namespace

QString ProgressText::doneOfTotal(qint64 done, qint64 total)
{
    if (total <= 0)
        return {};
    const auto [unit, name] = unitOf(double(total));
    const int decimals = unit == 1 ? 0 : 1;
    // The done part is held between 0 and the total, so it cannot read as more than the whole.
    return number(double(qBound<qint64>(0, done, total)) / unit, decimals) + QStringLiteral(" / ") +
           number(double(total) / unit, decimals) + QLatin1Char(' ') + QLatin1String(name);
}

QString ProgressText::speed(double bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return {};
    const auto [unit, name] = unitOf(bytesPerSecond);
    return number(bytesPerSecond / unit, unit == 1 ? 0 : 1) + QLatin1Char(' ') + QLatin1String(name) +
           QStringLiteral("/s");
}

QString ProgressText::timeLeft(qint64 seconds)
{
    if (seconds < 0)
        return {};
    QString duration;
    // Minutes are rounded to the nearest, 89 s giving 1 and 90 s giving 2, while under the hours
    // they are cut down: 3950 s is 1 h 5 min.
    if (seconds >= 3600)
        duration = qtTrId("duration_hours").arg(seconds / 3600).arg((seconds % 3600) / 60);
    else if (seconds >= 60)
        duration = qtTrId("duration_minutes").arg((seconds + 30) / 60);
    else
        duration = qtTrId("duration_seconds").arg(seconds);
    return qtTrId("progress_time_left").arg(duration);
}
