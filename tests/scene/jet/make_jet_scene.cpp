// Writes a Jet scene file for end-to-end tests: every item kind, embedded pictures wrapped and bare
// (also over several pages), linked pictures, Nulls and a long memo. The pictures are drawn here.
//   make_jet_scene VERSION OUTPUT PICTURE_FOLDER [ITEMS]
// VERSION is 3 or 4; the linked pictures are written into PICTURE_FOLDER and named by absolute path.
// With ITEMS, that many further items of every kind follow, for the benchmarks of zemscene convert.
#include "tests/scene/jet/JetFixtureWriter.h"
#include "tests/scene/jet/SceneFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;
using jetfix::Cell;
using jetfix::Placement;

namespace {

// A twip is 1/1440 inch, which makes 15 to a pixel at 96 dots per inch.
int twips(int px)
{
    return px * 15;
}

// A picture with a frame, a diagonal and a colour ramp, so a wrong pixel anywhere shows.
QImage drawing(int width, int height, QColor base)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            QColor c = base;
            // Integer division makes the diagonal follow the image's proportions: at 200 by 100,
            // the pixels x = 2y and x = 2y + 1 are black in row y.
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1 || x * height / width == y)
                c = Qt::black;
            else if ((x / 6 + y / 6) % 2 == 0)
                c = QColor((base.red() + 4 * x) % 256, (base.green() + 3 * y) % 256, base.blue());
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

// Noise does not compress, so the stored value needs several long-value pages.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. Unsigned arithmetic wraps on overflow,
    // and the shift drops the low bits, which vary least in such a generator, leaving 24 bits of
    // colour below the opaque alpha byte.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    }
    return image;
}

// Encodes in memory. An exception is thrown when Qt cannot write the format, for instance because
// its image plugin is not installed, and main() turns that into exit code 1.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw std::runtime_error(std::string("cannot encode ") + format);
    return bytes;
}

// Packs red into the lowest byte and blue into the third, and returns the number as decimal text,
// the form in which the scene stores colours. For 30, 60, 120 this is 30 + 15360 + 7864320 =
// 7879710.
QString colour(QColor c)
{
    return QString::number(c.red() | c.green() << 8 | c.blue() << 16);
}

// Returns the absolute path so that the scene finds the picture from whatever directory it is
// opened. An existing file of that name is overwritten.
QString save(const QString& folder, const QString& name, const QImage& image, const char* format)
{
    const QString path = QDir(folder).absoluteFilePath(name);
    if (!image.save(path, format))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// Building the tables also writes the linked pictures, since save() is called while the cells are
// being filled in. The folder must therefore exist before the call.
std::vector<jetfix::Table> scene(int version, const QString& folder, int extraItems)
{
    jetfix::Table global = jetfix::sceneGlobalTable();
    // These cells are matched to the columns by order alone, so they must follow the stored order
    // of sceneGlobalTable().
    global.rows.push_back(
        {Cell::string(jetfix::longText(9000, version == 3), Placement::ManyPages), Cell::flag(true),
         Cell::binary(jetfix::wrapped(encoded(drawing(200, 100, QColor(200, 120, 40)), "BMP")), Placement::ManyPages),
         Cell::number(twips(60)), Cell::number(twips(80)), Cell::number(twips(520)), Cell::number(twips(380)),
         Cell::string(colour(QColor(30, 60, 120))), Cell::string(QString()), Cell::number(20)});

    jetfix::Table items = jetfix::sceneItemsTable();
    using namespace jetfix::ItemColumn;
    const auto add = [&](int key, int type, int left, int top, std::initializer_list<std::pair<int, Cell>> cells) {
        // Defaults come first and the caller's cells afterwards, so an item can replace any of
        // them, as the label does with its size and tooltip.
        std::vector<Cell> row(items.columns.size());
        row[Key] = Cell::number(key);
        row[Type] = Cell::number(type);
        row[Action] = Cell::number(2);
        row[Left] = Cell::number(twips(left));
        row[Top] = Cell::number(twips(top));
        row[Width] = Cell::number(twips(10));
        row[Height] = Cell::number(twips(10));
        row[Tooltip] = Cell::string(QString());
        for (const auto& [at, cell] : cells)
            row[size_t(at)] = cell;
        items.rows.push_back(row);
    };
    const QString font = u"DejaVu Sans|True|False|14|False|False"_s;
    const QString label = version == 3 ? u"Grüße £ €"_s : u"Grüße £ € Ωμέγα"_s;

    // Stored out of key order, as a file that was edited over time is.
    add(9, 2, 20, 150,
        {{PicEmb, Cell::flag(true)},
         {Pic, Cell::binary(jetfix::wrapped(encoded(noise(70, 70), "PNG")), Placement::ManyPages)},
         {HEmb, Cell::flag(true)},
         {HPic, Cell::binary(encoded(drawing(70, 70, QColor(40, 200, 90)), "BMP").mid(14))},
         {LEmb, Cell::flag(false)},
         {LPath, Cell::string(save(folder, u"activated.bmp"_s, drawing(70, 70, QColor(230, 60, 60)), "BMP"))},
         {Tooltip, Cell::string(u"Three pictures"_s)}});
    add(2, 1, 250, 20,
        {{PicEmb, Cell::flag(true)}, {Pic, Cell::binary(encoded(drawing(60, 40, QColor(90, 90, 230)), "JPEG"))}});
    // The picture column holds bytes that are no picture while the embedded flag is false, so a
    // reader has to go by the flag and not by whether the column is filled.
    add(5, 1, 330, 20,
        {{PicEmb, Cell::flag(false)},
         {Path, Cell::string(save(folder, u"linked.png"_s, drawing(50, 50, QColor(240, 200, 30)), "PNG"))},
         {Pic, Cell::binary(QByteArray("left over, never shown"), Placement::InRow)}});
    add(3, 3, 150, 160,
        {{Width, Cell::number(twips(300))},
         {Height, Cell::number(twips(40))},
         {String, Cell::string(label)},
         {Font, Cell::string(font)},
         {TextColor, Cell::string(colour(QColor(250, 250, 250)))},
         {HTextColor, Cell::string(colour(QColor(250, 230, 20)))},
         {Tooltip, Cell::string(u"A label"_s)}});
    add(12, 4, 150, 220,
        {{Width, Cell::number(twips(200))},
         {Height, Cell::number(twips(40))},
         {String, Cell::string(u"yyyy"_s)},
         {Font, Cell::string(font)},
         {TextColor, Cell::string(u"-2147483641"_s)}});
    add(7, 0, 400, 300, {{Width, Cell::number(twips(50))}, {Height, Cell::number(twips(50))}});
    // Embedded, but nothing stored; and a row with nothing but its key.
    add(15, 1, 420, 120, {{PicEmb, Cell::flag(true)}});
    // This row bypasses add(), which would fill in type, action, position, size and tooltip.
    std::vector<Cell> bare(items.columns.size());
    bare[Key] = Cell::number(18);
    items.rows.push_back(bare);

    // Many more: hotspots, small embedded and linked pictures, labels and clocks in turn.
    const QByteArray small = encoded(drawing(32, 32, QColor(90, 160, 220)), "PNG");
    // One file serves all the extra linked items. It is written even when no extra items are asked
    // for.
    const QString linked = save(folder, u"small.png"_s, drawing(32, 32, QColor(220, 160, 90)), "PNG");
    for (int i = 0; i < extraItems; ++i) {
        // Starts above the highest fixed key, 18, so keys stay unique.
        const int key = 100 + i;
        // Items of 10 pixels are laid out 12 apart in a grid of 40 by 40, which starts over after
        // 1600 items. Item 1643 falls in column 3 of row 1, at left 46 and top 22.
        const int left = 10 + (i % 40) * 12;
        const int top = 10 + (i / 40) % 40 * 12;
        switch (i % 5) {
        case 0:
            add(key, 0, left, top, {{Tooltip, Cell::string(u"Hotspot %1"_s.arg(key))}});
            break;
        case 1:
            add(key, 1, left, top, {{PicEmb, Cell::flag(true)}, {Pic, Cell::binary(small)}});
            break;
        case 2:
            add(key, 1, left, top, {{PicEmb, Cell::flag(false)}, {Path, Cell::string(linked)}});
            break;
        // Remainders 3 and 4 share this branch: item 3 becomes the label "Label 103" and item 4 a
        // clock.
        default:
            add(key, i % 5 == 3 ? 3 : 4, left, top,
                {{String, Cell::string(i % 5 == 3 ? u"Label %1"_s.arg(key) : u"hh:mm:ss"_s)},
                 {Font, Cell::string(font)},
                 {TextColor, Cell::string(u"-2147483641"_s)},
                 {HTextColor, Cell::string(u"-2147483634"_s)}});
            break;
        }
    }
    return {global, items};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Stays true when no item count is given; toInt() clears it for text that is not a number,
    // such as "12x", which then leads to the usage message.
    bool counted = true;
    const int extraItems = args.size() == 5 ? args[4].toInt(&counted) : 0;
    // The number of arguments is tested first so that args[1] is read only when it exists. The
    // program name counts as one, hence 4 or 5.
    if (args.size() < 4 || args.size() > 5 || (args[1] != u"3" && args[1] != u"4") || !counted || extraItems < 0) {
        std::fprintf(stderr, "usage: make_jet_scene 3|4 OUTPUT PICTURE_FOLDER [ITEMS]\n");
        return 2;
    }
    try {
        const int version = args[1].toInt();
        // Has to run before scene(), which saves pictures into this folder. The result is not
        // checked here; if the folder is missing, save() throws.
        QDir().mkpath(args[3]);
        // The whole file is built in memory before the output is opened, so an error up to this
        // point leaves no output file, though linked pictures may already have been written.
        const QByteArray file = jetfix::writeJet(scene(version, args[3], extraItems), {version, true});
        QFile out(args[2]);
        // NewOnly makes the open fail if the output already exists, so an earlier scene is not
        // overwritten.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(file) != file.size())
            throw std::runtime_error("cannot write " + args[2].toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_jet_scene: %s\n", e.what());
        return 1;
    }
    return 0;
}
