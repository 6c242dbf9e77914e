#pragma once

#include <QString>
#include <optional>

// Bit depth and sampling rate as a label; `albumStyle` gives "24-Bit - 96 kHz", else
// "24Bit - 96kHz". Absent values show as "-" and " - ".
QString qualityText(const std::optional<qint64>& bitDepth, const std::optional<qint64>& samplingRate,
                    bool albumStyle);
