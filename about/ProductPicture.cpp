/*
 * Paints the about box's picture with vector shapes and text, in one pass from back to front:
 * backdrop, board, items, then what marks the product, then the two captions. The helpers draw in
 * grid units on the painter that productPicture has already scaled, so none of them knows the real
 * size. They leave their own pen and brush set, apart from drawPencil, so each later step sets
 * what it needs before drawing.
 */
#include "about/ProductPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Drawn on a 137 x 201 grid and scaled to the size asked for.
constexpr qreal kWidth = 137;
constexpr qreal kHeight = 201;

void drawBoard(QPainter& p, const QRectF& board)
{
    QLinearGradient sky(board.topLeft(), board.bottomLeft());
    sky.setColorAt(0, QColor(0x7f, 0xc8, 0xf0));
    sky.setColorAt(1, QColor(0xe8, 0xf6, 0xff));
    p.setPen(QPen(QColor(0x20, 0x30, 0x48), 2));
    p.setBrush(sky);
    p.drawRoundedRect(board, 4, 4);

    // Hills along the bottom of the board.
    QPainterPath hills;
    // The hills stay one unit inside the board. Its outline is 2 wide and centred on the edge, so
    // the inner half reaches one unit in and would otherwise be painted over at the sides and
    // bottom.
    hills.moveTo(board.left() + 1, board.bottom() - 22);
    hills.cubicTo(board.left() + 30, board.bottom() - 40, board.left() + 55, board.bottom() - 10,
                  board.center().x() + 10, board.bottom() - 26);
    hills.cubicTo(board.right() - 30, board.bottom() - 40, board.right() - 10, board.bottom() - 30, board.right() - 1,
                  board.bottom() - 28);
    hills.lineTo(board.right() - 1, board.bottom() - 1);
    hills.lineTo(board.left() + 1, board.bottom() - 1);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4c, 0xa6, 0x4c));
    p.drawPath(hills);

    // A sun, standing for a time/date label's clock face.
    const QPointF sun(board.right() - 20, board.top() + 20);
    p.setBrush(QColor(0xff, 0xd2, 0x3c));
    p.setPen(QPen(QColor(0xc8, 0x8c, 0x00), 1));
    p.drawEllipse(sun, 11, 11);
    // The two hands start at the sun's centre; y grows downwards, so -7 points up. Round caps hide
    // the joint where they meet.
    p.setPen(QPen(QColor(0x60, 0x40, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(sun, sun + QPointF(0, -7));
    p.drawLine(sun, sun + QPointF(5, 0));
}

void drawItem(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawRoundedRect(r, 3, 3);
    // A translucent white strip over the upper half gives the gloss. For a 24 x 24 item it is 20 x
    // 10: inset by 2 at the top and sides, and ending at the item's middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() / 2 - 2), 2, 2);
}

void drawSelection(QPainter& p, const QRectF& r)
{
    // Without a brush the frame leaves the item visible; the item's own fill would otherwise still
    // be set and cover it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(r.adjusted(-3, -3, 3, 3));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const QRectF outer = r.adjusted(-3, -3, 3, 3);
    // The handles are centred on the corners of the frame, not of the item. For an item at (20,
    // 26) the frame starts at (17, 23), and its first handle covers (15, 21) to (19, 25).
    for (const QPointF& corner : {outer.topLeft(), outer.topRight(), outer.bottomLeft(), outer.bottomRight()})
        p.drawRect(QRectF(corner - QPointF(2, 2), QSizeF(4, 4)));
}

void drawPencil(QPainter& p, const QPointF& tip)
{
    // The shift and rotation must not reach the captions drawn afterwards, hence save and restore.
    p.save();
    p.translate(tip);
    // The pencil is laid out along the x axis with its tip at the origin. Turning by -45 degrees
    // raises the far end to the upper right: 43 units of length reach about 30 across and 30 up.
    p.rotate(-45);
    p.setPen(QPen(QColor(0x40, 0x30, 0x10), 1));
    p.setBrush(QColor(0xf0, 0xb4, 0x28));
    p.drawRect(QRectF(8, -3, 30, 6));
    p.setBrush(QColor(0xf5, 0xde, 0xb3));
    QPolygonF point({QPointF(0, 0), QPointF(8, -3), QPointF(8, 3)});
    p.drawPolygon(point);
    p.setBrush(QColor(0xe0, 0x70, 0x80));
    p.drawRect(QRectF(38, -3, 5, 6));
    p.restore();
}

} // namespace

QPixmap productPicture(AboutVariant::Product product, const QSize& size, qreal devicePixelRatio)
{
    // The pixmap holds device pixels, while the painter works in logical ones once the ratio is
    // set: 100 x 150 at ratio 2 gives 200 x 300 pixels. The ratio is therefore set before the
    // painter is opened.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, and the backdrop's rounded corners leave some of it
    // uncovered.
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Each axis has its own factor, so the picture fills the size given even if its proportions
    // differ: 274 x 201 is drawn twice as wide but no taller.
    p.scale(size.width() / kWidth, size.height() / kHeight);

    // A dark backdrop with the picture board on it.
    QLinearGradient backdrop(0, 0, 0, kHeight);
    backdrop.setColorAt(0, QColor(0x1c, 0x2c, 0x4c));
    backdrop.setColorAt(1, QColor(0x0c, 0x14, 0x24));
    p.setPen(Qt::NoPen);
    p.setBrush(backdrop);
    p.drawRoundedRect(QRectF(0, 0, kWidth, kHeight), 6, 6);

    const QRectF board(10, 12, kWidth - 20, 112);
    drawBoard(p, board);

    const QRectF launch(20, 26, 24, 24);
    drawItem(p, launch, QColor(0xd8, 0x48, 0x3c));
    drawItem(p, QRectF(52, 26, 24, 24), QColor(0x3c, 0x78, 0xd8));
    drawItem(p, QRectF(20, 58, 24, 24), QColor(0xe8, 0xa0, 0x30));

    QFont labelFont(u"Sans Serif"_s);
    // Font sizes here are in grid units too; the painter's scale enlarges the text along with the
    // shapes.
    labelFont.setPixelSize(9);
    labelFont.setBold(true);
    p.setFont(labelFont);
    p.setPen(QColor(0x20, 0x30, 0x48));
    p.drawText(QRectF(52, 60, 60, 20), Qt::AlignLeft | Qt::AlignVCenter, u"Games"_s);

    if (product == AboutVariant::Product::Editor) {
        drawSelection(p, launch);
        drawPencil(p, QPointF(96, 100));
    } else {
        // The pointer over an item, as on the desktop itself.
        QPolygonF arrow({QPointF(0, 0), QPointF(0, 14), QPointF(4, 10), QPointF(7, 16), QPointF(9, 15), QPointF(6, 9),
                         QPointF(11, 9)});
        arrow.translate(36, 40);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
    }

    QFont title(u"Sans Serif"_s);
    title.setPixelSize(34);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(title);
    p.setPen(QColor(0xff, 0xd2, 0x3c));
    p.drawText(QRectF(0, 130, kWidth, 40), Qt::AlignCenter, u"ZEM"_s);

    QFont subtitle(u"Sans Serif"_s);
    subtitle.setPixelSize(11);
    p.setFont(subtitle);
    p.setPen(QColor(0xd0, 0xe0, 0xf0));
    p.drawText(QRectF(0, 168, kWidth, 20), Qt::AlignCenter,
               product == AboutVariant::Product::Editor ? u"Scene Editor"_s : u"Desktop"_s);
    return pixmap;
}

} // namespace zem
