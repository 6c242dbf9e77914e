#pragma once

// The settings page's theme tiles: miniatures of the program's own window in light, in dark
// and in both (a diagonal split), cut from screenshots of the same screen and with rounded
// corners, at twice the size the page shows them.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

inline QImage themeTile(const QImage& screen, const QImage* secondHalf = nullptr)
{
    const QSize size(400, 250);
    // The window is wider than 8:5 only by its foot; keep its top, where the menu and bars are.
    const auto fit = [&](const QImage& image) {
        const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return scaled.copy(QRect(QPoint((scaled.width() - size.width()) / 2, 0), size));
    };
    QImage tile(size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), size), 20, 20);
    p.setClipPath(rounded);
    p.drawImage(0, 0, fit(screen));
    if (secondHalf) {
        QPainterPath half;
        half.moveTo(size.width() * 0.62, 0);
        half.lineTo(size.width(), 0);
        half.lineTo(size.width(), size.height());
        half.lineTo(size.width() * 0.38, size.height());
        half.closeSubpath();
        p.setClipPath(rounded.intersected(half));
        p.drawImage(0, 0, fit(*secondHalf));
    }
    p.end();
    return tile;
}

inline bool writeThemeTiles(const QImage& light, const QImage& dark, const QDir& out)
{
    return themeTile(light).save(out.filePath(QStringLiteral("light_mode.png"))) &&
           themeTile(dark).save(out.filePath(QStringLiteral("dark_mode.png"))) &&
           themeTile(light, &dark).save(out.filePath(QStringLiteral("system_mode.png")));
}
