/*
 * Formats byte counts and speeds for display. unitOf() picks the factor and the translated word,
 * number() writes the figure in the default locale, and bytes() and speed() join the two. stored()
 * checks text before passing it to bytes().
 */
#include "views/common/size_text.h"

#include <QCoreApplication>
#include <QLocale>
#include <array>

SizeText::Unit SizeText::unitOf(double bytes)
{
    // The words are looked up each time: the interface language may have changed.
    static const std::array<const char*, 6> words = {QT_TRID_NOOP("unit_b"),  QT_TRID_NOOP("unit_kb"),
                                                     QT_TRID_NOOP("unit_mb"), QT_TRID_NOOP("unit_gb"),
                                                     QT_TRID_NOOP("unit_tb"), QT_TRID_NOOP("unit_pb")};
    double factor = 1;
    size_t i = 0;
    // 1023 stays in bytes and 1024 moves up one unit; past the last word the figure just grows.
    while (i + 1 < words.size() && bytes >= factor * 1024) {
        factor *= 1024;
        ++i;
    }
    return {factor, qtTrId(words[i])};
}

QString SizeText::number(double value, int decimals)
{
    // Grouping would make "1 023,5" of a figure that never reaches four digits in its unit
    // but the bytes'.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString SizeText::bytes(qint64 count)
{
    const Unit unit = unitOf(double(count));
    const qint64 factor = qint64(unit.factor);
    // 2048 divides evenly by 1024 and gets no decimals; 112660 leaves a remainder and gets two.
    const int decimals = factor == 1 || count % factor == 0 ? 0 : 2;
    return number(double(count) / unit.factor, decimals) + QLatin1Char(' ') + unit.word;
}

QString SizeText::stored(const QString& count)
{
    bool ok = false;
    const qint64 n = count.toLongLong(&ok);
    // toLongLong() accepts surrounding spaces, so the trimmed comparison is what rejects " 12".
    if (!ok || n < 0 || count.trimmed() != count)
        return QStringLiteral("-");
    return bytes(n);
}

QString SizeText::speed(double bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return {};
    const Unit unit = unitOf(bytesPerSecond);
    return qtTrId("unit_per_second")
        .arg(number(bytesPerSecond / unit.factor, unit.factor == 1 ? 0 : 1) + QLatin1Char(' ') + unit.word);
}
