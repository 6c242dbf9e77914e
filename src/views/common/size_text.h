#pragma once

#include <QString>
#include <QtGlobal>

// Byte counts and speeds as the screens write them: binary multiples, the interface language's
// number format and its unit words. Stored sizes keep their own form; this is for the eye only.
namespace SizeText {

// The largest unit that keeps the figure at 1 or more, as its factor and its catalog word.
struct Unit
{
    double factor;
    QString word; // "KB", "Ko", ...
};
Unit unitOf(double bytes);

// 112660 -> "110.02 KB" (English), "110,02 Ko" (French): two decimals unless the count is a
// whole number of the unit.
QString bytes(qint64 count);
// A stored size (bytes in decimal); "-" for text that is no whole number.
QString stored(const QString& count);
// 987955 -> "964.8 KB/s"; empty for no speed.
QString speed(double bytesPerSecond);
// A figure in the interface language's digits and separators.
QString number(double value, int decimals);

} // namespace SizeText
