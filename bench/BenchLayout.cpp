/*
 * Derives a test item's kind, place and picture from its number alone. Nothing is random or
 * remembered, so programs that ask for the same number get the same answer in any order.
 */
#include "bench/BenchLayout.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>

namespace zem::bench {

Kind kindOf(int i)
{
    // Relies on Kind having six enumerators numbered from 0.
    return Kind(i % 6);
}

bool animationLinked(int i)
{
    // Counts whole rounds of six kinds: item 3 is an embedded animation, item 9 a linked one.
    return (i / 6) % 2 == 1;
}

QRect itemRect(int i)
{
    const int columns = kWindowPixels.width() / kCell;
    const int rows = kWindowPixels.height() / kCell;
    const int cell = i % (columns * rows);
    const int layer = i / (columns * rows);
    // With 30 x 20 cells, item 631 is cell 31 of layer 1, shifted by 3, at (47, 47). Shifts repeat
    // after eight layers.
    const int shift = (layer * 3) % (kCell - kIconPixels);
    return QRect((cell % columns) * kCell + 4 + shift, (cell / columns) * kCell + 4 + shift, kIconPixels, kIconPixels);
}

QImage itemPicture(int i, int state)
{
    QImage image(kIconPixels, kIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = QColor::fromHsv((i * 37) % 360, 180, state == 0 ? 200 : state == 1 ? 255 : 140);
    QLinearGradient gradient(0, 0, kIconPixels, kIconPixels);
    gradient.setColorAt(0, base.lighter(140));
    gradient.setColorAt(1, base.darker(160));
    painter.setPen(QPen(base.darker(200), 1.5));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(1.5, 1.5, kIconPixels - 3, kIconPixels - 3), 6, 6);
    painter.setBrush(QColor::fromHsv((i * 91) % 360, 120, 250));
    const int inset = 6 + (i % 5);
    painter.drawEllipse(QRect(inset, inset, kIconPixels - 2 * inset, kIconPixels - 2 * inset));
    return image;
}

} // namespace zem::bench
