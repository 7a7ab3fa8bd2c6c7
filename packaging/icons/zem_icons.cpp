// Draws the project's icons: one description per icon, painted to PNG at each hicolor size and
// written out as SVG for the scalable folder, so both come from the same shapes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double kGrid = 256.0; // every shape is given on a 256 x 256 grid

// A flat colour or a gradient between two colours. An invalid from means no fill, and equal
// colours mean flat, in which case start and end are ignored.
struct Fill {
    QColor from;
    QColor to;     // same as from for a flat colour
    QPointF start; // gradient line on the grid
    QPointF end;
};

// One drawing step. Shapes are painted in list order, later ones on top, and fields that the kind
// does not use keep their defaults.
struct Shape {
    enum class Kind { RoundRect, Ellipse, Polygon } kind = Kind::RoundRect;
    QRectF box;        // RoundRect, Ellipse
    double radius = 0; // RoundRect
    QPolygonF points;  // Polygon
    Fill fill;
    QColor stroke; // invalid: none
    double strokeWidth = 0;
    int minSize = 0; // left out below this pixel size, where it would only blur
    QRectF clipBox;  // when not empty: drawn only inside this rounded rectangle
    double clipRadius = 0;
};

// The colour goes into both ends, because equal ends are what brushFor() and svgFor() take as
// flat.
Fill flat(const QColor& c)
{
    return {c, c, {}, {}};
}

// An invalid colour rather than a transparent one: both outputs test isValid() to leave the fill
// out.
const Fill kNoFill = flat(QColor());

// Both ends have x = 0, so the colour changes only with y. y0 and y1 are grid coordinates, not
// offsets within the shape.
Fill vertical(const QColor& top, const QColor& bottom, double y0, double y1)
{
    return {top, bottom, {0, y0}, {0, y1}};
}

// The width has no effect unless a valid stroke colour is given.
Shape roundRect(QRectF box, double radius, Fill fill, QColor stroke = {}, double width = 0, int minSize = 0)
{
    Shape s;
    s.kind = Shape::Kind::RoundRect;
    s.box = box;
    s.radius = radius;
    s.fill = fill;
    s.stroke = stroke;
    s.strokeWidth = width;
    s.minSize = minSize;
    return s;
}

Shape ellipse(QRectF box, Fill fill, int minSize = 0)
{
    Shape s;
    s.kind = Shape::Kind::Ellipse;
    s.box = box;
    s.fill = fill;
    s.minSize = minSize;
    return s;
}

// minSize comes before the stroke here, while roundRect() takes it last. The points are closed
// into an outline by both outputs.
Shape polygon(QPolygonF points, Fill fill, int minSize = 0, QColor stroke = {}, double width = 0)
{
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = points;
    s.fill = fill;
    s.stroke = stroke;
    s.strokeWidth = width;
    s.minSize = minSize;
    return s;
}

// The picture board: sky, sun, hills and three item tiles, inside the given frame.
void addBoard(std::vector<Shape>& shapes, const QRectF& frame, bool withTiles)
{
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    // Turns fractions of the frame into grid points, so one board fits frames of different size.
    // In the frame (16, 28, 224, 200), at(0.60, 0.12) is (16 + 134.4, 28 + 24) = (150.4, 52).
    auto at = [&](double fx, double fy) { return QPointF(x + fx * w, y + fy * h); };
    const double radius = w * 0.11;
    shapes.push_back(roundRect(frame, radius, vertical(QColor(0x2f, 0x7f, 0xd8), QColor(0x9f, 0xd4, 0xf5), y, y + h)));
    shapes.push_back(ellipse(QRectF(at(0.60, 0.12), at(0.86, 0.38)), flat(QColor(0xff, 0xd2, 0x3c))));
    Shape hills = polygon(
        {at(0.0, 0.80), at(0.30, 0.52), at(0.52, 0.74), at(0.70, 0.58), at(1.0, 0.82), at(1.0, 1.0), at(0.0, 1.0)},
        vertical(QColor(0x5c, 0xb8, 0x4a), QColor(0x2e, 0x7d, 0x32), y + 0.52 * h, y + h));
    // The hills reach into the frame's square bottom corners; the clip cuts them to the same
    // rounding as the sky.
    hills.clipBox = frame;
    hills.clipRadius = radius;
    shapes.push_back(hills);
    if (withTiles) {
        // Alpha 0xe6 is 230 of 255, about 0.9, so a little of the sky shows through the tiles.
        const QColor tile(0xff, 0xff, 0xff, 0xe6);
        const QColor edge(0x1b, 0x3f, 0x73);
        // The tiles start at 0.12, 0.32 and 0.52 of the height and are 0.16 high, which leaves
        // gaps of 0.04 and ends the last at 0.68. They are left out of images under 32 pixels.
        for (int i = 0; i < 3; ++i)
            shapes.push_back(roundRect(QRectF(at(0.10, 0.12 + i * 0.20), at(0.26, 0.28 + i * 0.20)), w * 0.025,
                                       flat(tile), edge, w * 0.012, 32));
    }
    // The frame goes on last, over the edges of everything inside it.
    shapes.push_back(roundRect(frame, radius, kNoFill, QColor(0x1b, 0x3f, 0x73), w * 0.035));
}

std::vector<Shape> runtimeIcon()
{
    std::vector<Shape> s;
    addBoard(s, QRectF(16, 28, 224, 200), true);
    return s;
}

std::vector<Shape> editorIcon()
{
    std::vector<Shape> s;
    // Smaller than the runtime icon's board: it ends at x = 212 and y = 200, which leaves room for
    // the pencil to stick out to 250 and 246.
    addBoard(s, QRectF(12, 20, 200, 180), true);
    // A pencil across the lower right corner.
    const QColor outline(0x5d, 0x35, 0x0f);
    s.push_back(
        polygon({{238, 110}, {250, 122}, {140, 232}, {128, 220}}, flat(QColor(0xf5, 0x9e, 0x1b)), 0, outline, 5));
    // Shares its first two corners with the pencil's body and is painted over that end. Like the
    // dark point below, it is missing from the 16 and 22 pixel images.
    s.push_back(polygon({{238, 110}, {250, 122}, {241, 131}, {229, 119}}, flat(QColor(0xe5, 0x73, 0x73)), 24));
    // Its first two points are the body's lower corners, so the two parts join without a gap.
    s.push_back(polygon({{128, 220}, {140, 232}, {112, 246}}, flat(QColor(0xf3, 0xd9, 0xa4)), 0, outline, 5));
    s.push_back(polygon({{117, 236}, {122, 241}, {112, 246}}, flat(QColor(0x33, 0x33, 0x33)), 24));
    return s;
}

std::vector<Shape> sceneFileIcon()
{
    std::vector<Shape> s;
    const QColor paperEdge(0x8a, 0x8f, 0x98);
    // The upper right corner is cut off from (172, 12) to (216, 56); the next polygon uses the
    // same two points for the folded paper.
    s.push_back(polygon({{44, 12}, {172, 12}, {216, 56}, {216, 244}, {44, 244}},
                        vertical(QColor(0xff, 0xff, 0xff), QColor(0xe4, 0xe8, 0xee), 12, 244), 0, paperEdge, 6));
    s.push_back(polygon({{172, 12}, {216, 56}, {172, 56}}, flat(QColor(0xc9, 0xd0, 0xda)), 0, paperEdge, 6));
    addBoard(s, QRectF(64, 96, 132, 118), false);
    return s;
}

// The validity test must come first, because kNoFill also has equal ends and would otherwise count
// as flat. The gradient line is scaled like the shapes, since the painter itself has no transform.
QBrush brushFor(const Fill& fill, double scale)
{
    if (!fill.from.isValid())
        return Qt::NoBrush;
    if (fill.from == fill.to)
        return QBrush(fill.from);
    QLinearGradient g(fill.start * scale, fill.end * scale);
    g.setColorAt(0, fill.from);
    g.setColorAt(1, fill.to);
    return QBrush(g);
}

// Paints the shapes on a transparent square of size pixels. Coordinates are scaled by hand instead
// of through the painter, so that pen widths can be limited in real pixels.
QImage paint(const std::vector<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 16 pixels the scale is 0.0625 and a stroke of 5 would be 0.31 pixels wide, so it is
    // raised to 1; at 64 pixels it is 1.25 and stays.
    const double scale = size / kGrid;
    for (const Shape& s : shapes) {
        if (size < s.minSize)
            continue;
        p.setBrush(brushFor(s.fill, scale));
        // Outlines stay at least one pixel wide, or they vanish at small sizes.
        if (s.stroke.isValid())
            p.setPen(QPen(s.stroke, qMax(1.0, s.strokeWidth * scale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        // The painter keeps its clip from one shape to the next, so a shape without a clip has to
        // switch it off or it would be cut by the previous one.
        if (!s.clipBox.isEmpty()) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(s.clipBox.topLeft() * scale, s.clipBox.size() * scale), s.clipRadius * scale,
                                s.clipRadius * scale);
            p.setClipPath(clip);
        } else {
            p.setClipping(false);
        }
        switch (s.kind) {
        case Shape::Kind::RoundRect: {
            const QRectF r(s.box.topLeft() * scale, s.box.size() * scale);
            p.drawRoundedRect(r, s.radius * scale, s.radius * scale);
            break;
        }
        case Shape::Kind::Ellipse:
            p.drawEllipse(QRectF(s.box.topLeft() * scale, s.box.size() * scale));
            break;
        case Shape::Kind::Polygon: {
            QPolygonF scaled;
            for (const QPointF& pt : s.points)
                scaled << pt * scale;
            p.drawPolygon(scaled);
            break;
        }
        }
    }
    // The painter has to be finished with the image before the image leaves this function.
    p.end();
    return image;
}

// At most six significant digits, with a point as decimal sign in any locale, as SVG needs it.
QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// Gives #rrggbb without the alpha; svgFor() writes the alpha of a flat fill as a separate
// attribute.
QString colour(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// Writes the same shapes as SVG text. The viewBox is the 256 grid, so coordinates go out unscaled,
// and minSize is not applied because the drawing has no fixed pixel size. Definitions and shapes
// are gathered apart in one pass and joined at the end.
QString svgFor(const std::vector<Shape>& shapes)
{
    QString defs, body;
    int gradients = 0;
    int clips = 0;
    for (const Shape& s : shapes) {
        QString fill;
        // The cases are tested in the same order as in brushFor(), so that both outputs agree on
        // what is empty, flat or a gradient.
        if (!s.fill.from.isValid()) {
            fill = u"fill=\"none\""_s;
        } else if (s.fill.from == s.fill.to) {
            fill = u"fill=\""_s + colour(s.fill.from) + u'"';
            if (s.fill.from.alpha() != 255)
                fill += u" fill-opacity=\""_s + num(s.fill.from.alphaF()) + u'"';
        } else {
            // Ids count up within one document as g1, g2 and so on. userSpaceOnUse makes the
            // line's ends grid coordinates; by default SVG would read them as fractions of the
            // shape's box.
            const QString id = u"g"_s + QString::number(++gradients);
            defs += u"    <linearGradient id=\""_s + id + u"\" gradientUnits=\"userSpaceOnUse\" x1=\""_s +
                    num(s.fill.start.x()) + u"\" y1=\""_s + num(s.fill.start.y()) + u"\" x2=\""_s +
                    num(s.fill.end.x()) + u"\" y2=\""_s + num(s.fill.end.y()) + u"\">\n"_s +
                    u"      <stop offset=\"0\" stop-color=\""_s + colour(s.fill.from) + u"\"/>\n"_s +
                    u"      <stop offset=\"1\" stop-color=\""_s + colour(s.fill.to) + u"\"/>\n"_s +
                    u"    </linearGradient>\n"_s;
            fill = u"fill=\"url(#"_s + id + u")\""_s;
        }
        QString stroke;
        if (s.stroke.isValid())
            stroke = u" stroke=\""_s + colour(s.stroke) + u"\" stroke-width=\""_s + num(s.strokeWidth) +
                     u"\" stroke-linejoin=\"round\""_s;
        if (!s.clipBox.isEmpty()) {
            const QString id = u"c"_s + QString::number(++clips);
            defs += u"    <clipPath id=\""_s + id + u"\"><rect x=\""_s + num(s.clipBox.x()) + u"\" y=\""_s +
                    num(s.clipBox.y()) + u"\" width=\""_s + num(s.clipBox.width()) + u"\" height=\""_s +
                    num(s.clipBox.height()) + u"\" rx=\""_s + num(s.clipRadius) + u"\"/></clipPath>\n"_s;
            // Added to the stroke text because each kind below writes that text into its element,
            // even when there is no stroke.
            stroke += u" clip-path=\"url(#"_s + id + u")\""_s;
        }
        switch (s.kind) {
        case Shape::Kind::RoundRect:
            body += u"  <rect x=\""_s + num(s.box.x()) + u"\" y=\""_s + num(s.box.y()) + u"\" width=\""_s +
                    num(s.box.width()) + u"\" height=\""_s + num(s.box.height()) + u"\" rx=\""_s + num(s.radius) +
                    u"\" "_s + fill + stroke + u"/>\n"_s;
            break;
        case Shape::Kind::Ellipse:
            // SVG wants the centre and half the size. The runtime icon's sun, from (150.4, 52) to
            // (208.64, 104), becomes cx 179.52, cy 78, rx 29.12 and ry 26.
            body += u"  <ellipse cx=\""_s + num(s.box.center().x()) + u"\" cy=\""_s + num(s.box.center().y()) +
                    u"\" rx=\""_s + num(s.box.width() / 2) + u"\" ry=\""_s + num(s.box.height() / 2) + u"\" "_s + fill +
                    stroke + u"/>\n"_s;
            break;
        case Shape::Kind::Polygon: {
            QStringList pts;
            for (const QPointF& pt : s.points)
                pts << num(pt.x()) + u',' + num(pt.y());
            body += u"  <polygon points=\""_s + pts.join(u' ') + u"\" "_s + fill + stroke + u"/>\n"_s;
            break;
        }
        }
    }
    QString svg =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"_s;
    if (!defs.isEmpty())
        svg += u"  <defs>\n"_s + defs + u"  </defs>\n"_s;
    return svg + body + u"</svg>\n"_s;
}

// Replaces the file's content. False when it cannot be opened or takes fewer bytes than given; the
// comparison uses the UTF-8 length, which can exceed the number of characters.
bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Returns 2 on wrong usage and 1 at the first file that cannot be written, leaving the earlier
// ones in place; 0 means that all were written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zem_icons OUTPUT-FOLDER\n");
        return 2;
    }
    const QString out = QFile::decodeName(argv[1]) + u"/hicolor"_s;
    struct Icon {
        QString context;
        QString name;
        std::vector<Shape> shapes;
    };
    // Each shape list is built once and serves eight PNG files and one SVG, 27 files in all.
    const Icon icons[] = {
        {u"apps"_s, u"zem-desktop"_s, runtimeIcon()},
        {u"apps"_s, u"zem-desktop-editor"_s, editorIcon()},
        {u"mimetypes"_s, u"application-x-zem-scene"_s, sceneFileIcon()},
    };
    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    for (const Icon& icon : icons) {
        for (int size : sizes) {
            // arg() replaces both places of %1, so 48 gives "/48x48/" followed by the context.
            const QString folder = out + u"/%1x%1/"_s.arg(size) + icon.context;
            const QString file = folder + u'/' + icon.name + u".png"_s;
            // mkpath() also succeeds when the folder exists, so the program can run again over its
            // own output.
            if (!QDir().mkpath(folder) || !paint(icon.shapes, size).save(file, "PNG")) {
                std::fprintf(stderr, "zem_icons: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        const QString folder = out + u"/scalable/"_s + icon.context;
        const QString file = folder + u'/' + icon.name + u".svg"_s;
        if (!QDir().mkpath(folder) || !writeText(file, svgFor(icon.shapes))) {
            std::fprintf(stderr, "zem_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
