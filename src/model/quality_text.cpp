#include "model/quality_text.h"

#include <QLocale>

QString qualityText(const std::optional<qint64>& bitDepth, const std::optional<qint64>& samplingRate,
                    bool albumStyle)
{
    const QString bits = bitDepth ? QString::number(*bitDepth) : QStringLiteral("-");
    // Shortest decimal form, and whole kilohertz without decimals: 44.1, 22.05, 96. Only a
    // trailing ".0" goes; removing every ".0" would turn 22.05 into 225.
    QString kHz = QStringLiteral(" - ");
    if (samplingRate) {
        kHz = QString::number(double(*samplingRate) / 1000.0, 'f', QLocale::FloatingPointShortest);
        if (kHz.endsWith(QLatin1String(".0")))
            kHz.chop(2);
    }
    return albumStyle ? bits + QStringLiteral("-Bit - ") + kHz + QStringLiteral(" kHz")
                      : bits + QStringLiteral("Bit - ") + kHz + QStringLiteral("kHz");
}
