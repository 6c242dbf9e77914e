#pragma once

#include <QString>
#include <QtGlobal>

// The progress figures as the downloads screen writes them, in the units of the sizes it shows
// elsewhere and the catalog's words for time.
namespace ProgressText {

// "12.3 / 48.0 MB": both figures in the unit of the total. Empty while the total is unknown.
QString doneOfTotal(qint64 done, qint64 total);
// "3.2 MB/s"; empty for no speed.
QString speed(double bytesPerSecond);
// "2 min left", "1 h 5 min left", "40 s left"; empty while unknown (negative).
QString timeLeft(qint64 seconds);

} // namespace ProgressText
