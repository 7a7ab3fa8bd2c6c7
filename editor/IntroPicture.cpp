/*
 * Paints one decorative scene, a sky with sun, hills, squares and a label, from code alone,
 * without an image file. A single drawing routine serves the widget's paint event, an image of a
 * requested size and the pixmaps of the icon, so a change to it shows in all three. The shapes are
 * placed relative to the rectangle passed in, and that lets the picture scale down to 16 pixels.
 */
#include "editor/IntroPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

void drawBoard(QPainter& p, const QRectF& area)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(24, 48, 120));
    sky.setColorAt(0.65, QColor(88, 140, 210));
    sky.setColorAt(1, QColor(232, 214, 160));
    p.fillRect(area, sky);

    // Heights below are mostly in this unit too, so the composition suits a roughly square area:
    // the third square ends 3 + 6.8 + 2.6 = 12.4 units down.
    const double u = area.width() / 16.0;
    // A sun and two hills: the scene's background picture.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 90));
    p.drawEllipse(QPointF(area.left() + 11.5 * u, area.top() + 4 * u), 2.2 * u, 2.2 * u);
    QPainterPath hills;
    hills.moveTo(area.left(), area.bottom());
    hills.cubicTo(area.left() + 4 * u, area.bottom() - area.height() * 0.35, area.left() + 9 * u,
                  area.bottom() - area.height() * 0.1, area.right(), area.bottom() - area.height() * 0.28);
    hills.lineTo(area.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(56, 120, 64));
    p.drawPath(hills);

    // Items placed on it: three launcher squares and a label.
    const QColor items[3] = {QColor(220, 70, 60), QColor(250, 250, 250), QColor(70, 170, 230)};
    for (int i = 0; i < 3; ++i) {
        const QRectF box(area.left() + 2 * u, area.top() + (3 + 3.4 * i) * u, 2.6 * u, 2.6 * u);
        p.setBrush(items[i]);
        // At 16 pixels u is 1 and u / 5 only 0.2, hence the one-pixel minimum.
        p.setPen(QPen(QColor(20, 20, 40), qMax(1.0, u / 5)));
        p.drawRoundedRect(box, u / 2, u / 2);
    }
    // A dashed outline being dragged into place.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, qMax(1.0, u / 6), Qt::DashLine));
    p.drawRect(QRectF(area.left() + 6.5 * u, area.top() + 9 * u, 5 * u, 3 * u));

    QFont font(u"DejaVu Sans"_s);
    font.setBold(true);
    font.setPixelSize(int(qMax(6.0, 3.4 * u)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(area.left(), area.bottom() - 5.5 * u, area.width(), 4 * u), Qt::AlignCenter, u"ZEM"_s);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 20, 40), qMax(1.0, u / 4)));
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

QImage drawIntroPicture(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawBoard(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QIcon editorIcon()
{
    QIcon icon;
    // QPixmap needs a running QGuiApplication, so the icon cannot be built before that exists.
    for (int side : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(drawIntroPicture(QSize(side, side))));
    return icon;
}

IntroPicture::IntroPicture(QWidget* parent) : QWidget(parent) {}

void IntroPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawBoard(p, QRectF(rect()));
}

} // namespace zem
