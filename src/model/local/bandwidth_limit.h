#pragma once

#include <QString>
#include <optional>

// The setting `bandwidthLimit` is text: "no limit" (what files of older versions hold, and what
// none means), or a number of megabytes (10^6 bytes) per second such as "10 MB/s".
inline const QString noBandwidthLimitText = QStringLiteral("no limit");

// Bytes per second, or none for no limit (also for text that is not a positive number).
std::optional<qint64> bandwidthLimitBytesPerSecond(const std::optional<QString>& text);
// The stored text for a limit in megabytes per second; none or a value not above 0 gives
// "no limit".
QString bandwidthLimitText(std::optional<double> megabytesPerSecond);
