/*
 * Paints the demo's artwork in memory: rounded icon tiles with a white symbol, and two window
 * backgrounds. For an icon, drawIcon picks the tile's colour with glyphHue, adjusts it for the
 * state, builds up the tile layer by layer and has drawGlyph put the symbol on top. The
 * backgrounds start from a gradient over the whole image and add their shapes to it. In all of
 * them later shapes cover earlier ones, so the order of the drawing steps is part of the picture.
 * No state is kept between calls, but within a call pen and brush stay set until changed.
 */
#include "demo/DemoArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace zem::demo {

namespace {

// The colour before any change for the state. Close and Power share one red.
QColor glyphHue(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Terminal:
        return QColor(0x3b, 0x44, 0x58);
    case Glyph::Globe:
        return QColor(0x2f, 0x80, 0xed);
    case Glyph::NewWindow:
        return QColor(0x16, 0xa0, 0x85);
    case Glyph::Switch:
        return QColor(0x8e, 0x44, 0xad);
    case Glyph::Run:
        return QColor(0xf0, 0x93, 0x1b);
    case Glyph::Power:
    case Glyph::Close:
        return QColor(0xdc, 0x3c, 0x31);
    case Glyph::Back:
        return QColor(0x27, 0xae, 0x60);
    }
    // Reached only by a value outside the cases above; the tile is then grey.
    return Qt::gray;
}

// Places points as fractions of r, half the width of the box, around its centre, so symbols scale
// with the box. The box should be square, as its height is not looked at. Pen widths and corner
// radii are fixed pixels and don't scale.
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box)
{
    QPen pen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The caller's last brush is still set on the painter; without this, ellipses and rectangles
    // would be filled with it.
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (glyph) {
    case Glyph::Terminal: {
        p.drawPolyline(QPolygonF({QPointF(c.x() - r * 0.62, c.y() - r * 0.42), QPointF(c.x() - r * 0.12, c.y()),
                                  QPointF(c.x() - r * 0.62, c.y() + r * 0.42)}));
        p.drawLine(QPointF(c.x() + r * 0.05, c.y() + r * 0.45), QPointF(c.x() + r * 0.62, c.y() + r * 0.45));
        break;
    }
    case Glyph::Globe: {
        pen.setWidthF(3.5);
        // The painter holds its own copy of the pen, so a new width counts only after the pen is
        // set again.
        p.setPen(pen);
        p.drawEllipse(c, r * 0.72, r * 0.72);
        p.drawEllipse(c, r * 0.32, r * 0.72);
        p.drawLine(QPointF(c.x() - r * 0.72, c.y()), QPointF(c.x() + r * 0.72, c.y()));
        // At 0.38 r from the centre the circle of radius 0.72 r is about 0.61 r wide to each side,
        // so lines ending at 0.6 r stop just inside it.
        p.drawLine(QPointF(c.x() - r * 0.6, c.y() - r * 0.38), QPointF(c.x() + r * 0.6, c.y() - r * 0.38));
        p.drawLine(QPointF(c.x() - r * 0.6, c.y() + r * 0.38), QPointF(c.x() + r * 0.6, c.y() + r * 0.38));
        break;
    }
    case Glyph::NewWindow: {
        pen.setWidthF(3.5);
        p.setPen(pen);
        const QRectF back(c.x() - r * 0.7, c.y() - r * 0.62, r * 0.95, r * 0.8);
        const QRectF front(c.x() - r * 0.25, c.y() - r * 0.18, r * 0.95, r * 0.8);
        p.drawRoundedRect(back, 3, 3);
        // The front window is filled and drawn second, so it hides the lines of the back one where
        // they overlap. The fill is a darker shade of the icon's base colour.
        p.setBrush(glyphHue(glyph).darker(115));
        p.drawRoundedRect(front, 3, 3);
        p.drawLine(QPointF(front.left(), front.top() + 8), QPointF(front.right(), front.top() + 8));
        break;
    }
    case Glyph::Switch: {
        // Two arrows, one each way.
        const double top = c.y() - r * 0.3;
        const double bottom = c.y() + r * 0.3;
        const double left = c.x() - r * 0.6;
        const double right = c.x() + r * 0.6;
        p.drawLine(QPointF(left, top), QPointF(right, top));
        p.drawPolyline(QPolygonF(
            {QPointF(right - r * 0.3, top - r * 0.28), QPointF(right, top), QPointF(right - r * 0.3, top + r * 0.28)}));
        p.drawLine(QPointF(right, bottom), QPointF(left, bottom));
        p.drawPolyline(QPolygonF({QPointF(left + r * 0.3, bottom - r * 0.28), QPointF(left, bottom),
                                  QPointF(left + r * 0.3, bottom + r * 0.28)}));
        break;
    }
    case Glyph::Run: {
        p.setBrush(Qt::white);
        // The outline in the same white rounds the corners of the filled triangle through the
        // pen's round joins.
        pen.setWidthF(3);
        p.setPen(pen);
        // Reaches further right than left, 0.52 r against 0.32 r, which puts the triangle's centre
        // of gravity only 0.04 r from the middle of the box.
        p.drawPolygon(QPolygonF({QPointF(c.x() - r * 0.32, c.y() - r * 0.5), QPointF(c.x() + r * 0.52, c.y()),
                                 QPointF(c.x() - r * 0.32, c.y() + r * 0.5)}));
        break;
    }
    case Glyph::Power: {
        const QRectF arc(c.x() - r * 0.55, c.y() - r * 0.5, r * 1.1, r * 1.1);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 120° and spanning 300° ends at 60°, which leaves a gap of 60° around the top
        // for the upright line.
        p.drawArc(arc, 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), c.y() - r * 0.68), QPointF(c.x(), c.y() - r * 0.05));
        break;
    }
    case Glyph::Close: {
        p.drawLine(QPointF(c.x() - r * 0.4, c.y() - r * 0.4), QPointF(c.x() + r * 0.4, c.y() + r * 0.4));
        p.drawLine(QPointF(c.x() + r * 0.4, c.y() - r * 0.4), QPointF(c.x() - r * 0.4, c.y() + r * 0.4));
        break;
    }
    case Glyph::Back: {
        // The shaft ends at 0.45 r, a little short of the arrowhead's tip at 0.48 r, so its round
        // cap doesn't stick out in front.
        p.drawLine(QPointF(c.x() + r * 0.5, c.y()), QPointF(c.x() - r * 0.45, c.y()));
        p.drawPolyline(QPolygonF({QPointF(c.x() - r * 0.05, c.y() - r * 0.42), QPointF(c.x() - r * 0.48, c.y()),
                                  QPointF(c.x() - r * 0.05, c.y() + r * 0.42)}));
        break;
    }
    }
}

} // namespace

QImage drawIcon(Glyph glyph, IconState state)
{
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it also keeps the area around the tile
    // see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QColor hue = glyphHue(glyph);
    if (state == IconState::MouseOver)
        hue = hue.lighter(128);
    else if (state == IconState::Activated)
        hue = hue.darker(135);

    // The 4 pixel margin is just enough for the light ring: its outermost line lies 3 pixels out
    // and its 2 pixel pen adds 1 more.
    const QRectF tile(4, 4, kIconSize - 8, kIconSize - 8);
    if (state == IconState::MouseOver) {
        // A soft light ring around the tile.
        for (int i = 3; i >= 1; --i) {
            // Goes from the outside in with rising opacity: alpha 40 at 3 pixels, 70 at 2 and 100
            // at 1, so the light fades outwards.
            p.setPen(QPen(QColor(255, 255, 255, 40 + 30 * (3 - i)), 2.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(tile.adjusted(-i, -i, i, i), 14 + i, 14 + i);
        }
    } else {
        // A drop shadow under a resting tile.
        p.setPen(Qt::NoPen);
        // Applies to the activated state as well. The tile painted over it leaves just a thin
        // strip showing below.
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(tile.translated(0, 2), 14, 14);
    }

    // An activated tile sinks by 1.5 pixels towards its shadow, and the symbol moves along because
    // its box is taken from face.
    const QRectF face = state == IconState::Activated ? tile.translated(0, 1.5) : tile;
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    // At rest the light comes from above: bright top, dark bottom. When activated the top is the
    // darker end, which makes the tile look pressed in.
    fill.setColorAt(0, state == IconState::Activated ? hue : hue.lighter(130));
    fill.setColorAt(1, state == IconState::Activated ? hue.lighter(112) : hue.darker(118));
    p.setPen(QPen(hue.darker(150), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(face, 14, 14);

    // Gloss on the upper half.
    if (state != IconState::Activated) {
        // Lies over the fill but under the symbol, so it doesn't tint the white lines. The
        // rectangle ends at half the height of the face.
        QPainterPath gloss;
        gloss.addRoundedRect(face.adjusted(2, 2, -2, -face.height() / 2), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, state == IconState::MouseOver ? 55 : 35));
        p.drawPath(gloss);
    }

    drawGlyph(p, glyph, face.adjusted(10, 10, -10, -10));
    return image;
}

QImage drawMainBackground(const QSize& size)
{
    // This format has no alpha and the image starts undefined; the gradient below covers all of
    // it, so no separate clearing is needed.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The axis leans, ending at 35% of the width. Points past its end keep the last colour, as in
    // the lower right corner.
    QLinearGradient sky(0, 0, size.width() * 0.35, size.height());
    sky.setColorAt(0, QColor(0x17, 0x22, 0x3e));
    sky.setColorAt(0.55, QColor(0x12, 0x3f, 0x62));
    sky.setColorAt(1, QColor(0x0b, 0x6e, 0x7f));
    p.fillRect(image.rect(), sky);

    // Large soft discs for depth.
    const struct {
        QPointF centre;
        double radius;
        QColor colour;
    } discs[] = {
        {{size.width() * 0.86, size.height() * 0.12}, 210, QColor(0x4f, 0xc3, 0xf7, 70)},
        {{size.width() * 0.08, size.height() * 0.95}, 240, QColor(0x26, 0xd0, 0xb0, 55)},
        {{size.width() * 0.55, size.height() * 0.62}, 150, QColor(0x9b, 0x8c, 0xff, 35)},
    };
    // Centres follow the image size while radii are fixed: at 600 by 400 the first disc sits at
    // (516, 48), and its radius of 210 carries it past the edges, where it is cut off.
    for (const auto& d : discs) {
        QRadialGradient glow(d.centre, d.radius);
        glow.setColorAt(0, d.colour);
        // The same colour with alpha 0 at the rim, so the disc has no visible edge.
        glow.setColorAt(1, QColor(d.colour.red(), d.colour.green(), d.colour.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(d.centre, d.radius, d.radius);
    }

    // The logo: a square within a square, like the pointer over items.
    p.setPen(QPen(QColor(255, 255, 255, 235), 3));
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(QRectF(24, 20, 38, 38), 6, 6);
    p.setBrush(QColor(0xff, 0xd1, 0x66));
    p.setPen(Qt::NoPen);
    // Both squares are centred on (43, 39); moving one means moving the other.
    p.drawRoundedRect(QRectF(35, 31, 16, 16), 3, 3);

    // A thin rule under the title, and a dark strip for the hint at the bottom.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(24, 92), QPointF(size.width() - 24, 92));
    p.fillRect(QRectF(0, size.height() - 40, size.width(), 40), QColor(0, 0, 0, 70));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // The half pixel centres the line on a pixel row, so with antialiasing it fills exactly the
    // row above the strip.
    p.drawLine(QPointF(0, size.height() - 40.5), QPointF(size.width(), size.height() - 40.5));

    // A frame of light around the window, since it has no border of its own.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // The inner square's solid brush is still set; without this the frame would fill the whole
    // picture with it.
    p.setBrush(Qt::NoBrush);
    // Insetting by half a pixel keeps the line sharp and inside the image: at a width of 600 it
    // runs from 0.5 to 599.5.
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return image;
}

QImage drawSecondBackground(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient dusk(0, 0, size.width(), size.height());
    dusk.setColorAt(0, QColor(0x3a, 0x1c, 0x71));
    dusk.setColorAt(0.6, QColor(0xb0, 0x4a, 0x6e));
    dusk.setColorAt(1, QColor(0xf2, 0x9a, 0x6b));
    p.fillRect(image.rect(), dusk);

    // A low sun over rolling hills: the hotspot of this scene sits on the sun.
    const QPointF sun(size.width() - 82, 132);
    // The glow reaches alpha 0 at 70 pixels, the radius of the ellipse drawn with it. Its centre
    // keeps a fixed distance from the right and top edges, so at a width of 400 it is at x = 318.
    QRadialGradient glow(sun, 70);
    glow.setColorAt(0, QColor(255, 236, 170, 255));
    glow.setColorAt(0.45, QColor(255, 214, 140, 200));
    glow.setColorAt(1, QColor(255, 200, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 70, 70);

    // One curve from the left edge to the right, with its first control point higher and its
    // second lower, makes a crest and a dip. The lines through the bottom corners close it into an
    // area that can be filled.
    QPainterPath hills;
    hills.moveTo(0, size.height() * 0.78);
    hills.cubicTo(size.width() * 0.3, size.height() * 0.62, size.width() * 0.55, size.height() * 0.92, size.width(),
                  size.height() * 0.74);
    hills.lineTo(size.width(), size.height());
    hills.lineTo(0, size.height());
    hills.closeSubpath();
    // Not quite opaque, so the sun shows faintly wherever the hills overlap it. The pen is still
    // off from the sun, so the hills get no outline.
    p.setBrush(QColor(0x2b, 0x12, 0x4a, 200));
    p.drawPath(hills);

    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(QPointF(20, 62), QPointF(size.width() - 20, 62));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // Clears the hills' brush, which would otherwise be laid over the entire scene by the frame's
    // rectangle.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return image;
}

} // namespace zem::demo
