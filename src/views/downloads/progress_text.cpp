#include "views/downloads/progress_text.h"

#include "views/common/size_text.h"

#include <QCoreApplication>

QString ProgressText::doneOfTotal(qint64 done, qint64 total)
{
    if (total <= 0)
        return {};
    const SizeText::Unit unit = SizeText::unitOf(double(total));
    const int decimals = unit.factor == 1 ? 0 : 1;
    return SizeText::number(double(qBound<qint64>(0, done, total)) / unit.factor, decimals) +
           QStringLiteral(" / ") + SizeText::number(double(total) / unit.factor, decimals) +
           QLatin1Char(' ') + unit.word;
}

QString ProgressText::speed(double bytesPerSecond)
{
    return SizeText::speed(bytesPerSecond);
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
