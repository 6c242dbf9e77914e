/*
 * Turns the stored limit text into bytes per second and a number of megabytes back into that text.
 */
#include "model/local/bandwidth_limit.h"

#include <QRegularExpression>
#include <cmath>

std::optional<qint64> bandwidthLimitBytesPerSecond(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(?:MB/s)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    // "1.5 MB/s" captures "1.5" and gives 1500000 bytes.
    const double mb = match.captured(1).toDouble();
    const qint64 bytes = qint64(std::llround(mb * 1e6));
    // Zero, and amounts so small that they round to zero, mean no limit.
    if (bytes <= 0)
        return std::nullopt;
    return bytes;
}

QString bandwidthLimitText(std::optional<double> megabytesPerSecond)
{
    // Written as a negated comparison so that NaN also gives "no limit".
    if (!megabytesPerSecond || !(*megabytesPerSecond > 0))
        return noBandwidthLimitText;
    return QString::number(*megabytesPerSecond, 'g', 6) + QStringLiteral(" MB/s");
}
