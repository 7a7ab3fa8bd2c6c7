// Writes a scene file for the benchmarks with the scene library: N items of mixed kinds with drawn
// pictures, embedded and linked (PNG and BMP files in a folder beside the scene), or a clock scene.
//   zem_bench_scene OUT.zem N
//   zem_bench_scene OUT.zem --clock K    (K time labels "hh:mm:ss")
//   zem_bench_scene OUT.zem --system K   (K System Info labels, the ten values of the conky comparison in turn)
//   zem_bench_scene OUT.zem --system-text K  (the same K labels as Text items showing their patterns)
// A mixed scene also gets OUT.zem-pixels: every item's picture as raw ARGB32 pixels, one after the other,
// which the floor program maps into memory instead of decoding anything.
#include "bench/BenchLayout.h"

#include "scene/DbMapped.h"
#include "scene/FontSpec.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::bench;

namespace {

// Scene files hold positions and sizes in twips, 1440 to an inch, so 15 make a pixel at 96 pixels
// to an inch. The results are stored as qint16, whose largest whole pixel is 2184 (32760 twips).
constexpr int kTwips = 15;

// Ends the program with status 1. Being noreturn, it lets callers use a result straight after the
// check, with no else branch. std::exit does not unwind the stack, so a Writer in main is not
// destroyed.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "zem_bench_scene: %s\n", qPrintable(what));
    std::exit(1);
}

// The buffer writes straight into bytes, so the array is complete once save returns.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Red goes in the lowest byte and blue in the third, the reverse of the usual RRGGBB. The window
// colour 0x20, 0x30, 0x48 becomes 0x483020, written in decimal as 4730912.
QString colourText(const QColor& c)
{
    return QString::number(c.red() | c.green() << 8 | c.blue() << 16);
}

// Builds one scene file: the constructor creates it, each call of mixed, clock or system adds one
// item, and finish must come after the last of them. A failed store call ends the program, so no
// method returns an error.
class Writer {
public:
    explicit Writer(const QString& path) : m_pictures(path + u"-pictures"_s)
    {
        // The old scene and its whole picture folder go first, so pictures from an earlier, larger
        // run do not stay beside the new scene.
        QFile::remove(path);
        QDir(m_pictures).removeRecursively();
        if (const Result<void> created = CreateSceneFile(ScenePath(path)); !created)
            fail(created.text());
        Result<std::unique_ptr<SceneStore>> opened = SceneStore::open(ScenePath(path), SceneStore::Mode::ReadWrite);
        if (!opened)
            fail(opened.text());
        m_store = std::move(*opened);
        // A generated file needs no durability while it is written; one sync per row would dominate.
        sqlite3_exec(m_store->handle(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        GlobalRecord g;
        g.sceneInfo = u"Benchmark scene"_s;
        g.sceneLeft = qint16(kWindowPixels.left() * kTwips);
        g.sceneTop = qint16(kWindowPixels.top() * kTwips);
        g.sceneWidth = qint16(kWindowPixels.width() * kTwips);
        g.sceneHeight = qint16(kWindowPixels.height() * kTwips);
        g.bgColor = colourText(QColor(0x20, 0x30, 0x48));
        // Only members named in the field set are written, so a member set above must also be
        // listed here.
        writeGlobal(g, {GlobalField::SceneInfo, GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth,
                        GlobalField::SceneHeight, GlobalField::BGColor});
    }

    // Everything about the item follows from its number: place, kind, drawing, and whether its
    // pictures are linked.
    void mixed(int i)
    {
        const QRect rect = itemRect(i);
        switch (kindOf(i)) {
        case Kind::Hotspot: {
            ItemRecord item = base(i, rect, ItemType::Hotspot);
            add(item, baseFields());
        } break;
        case Kind::PictureEmbedded:
        // Both picture kinds share this body and differ only in the last argument of slot. A still
        // picture fills slot 0 with state 0.
        case Kind::PictureLinked: {
            ItemRecord item = base(i, rect, ItemType::Picture);
            ItemFields fields = baseFields();
            slot(item, fields, 0, i, 0, kindOf(i) == Kind::PictureLinked);
            add(item, fields);
            break;
        }
        case Kind::Animation: {
            ItemRecord item = base(i, rect, ItemType::Animation);
            ItemFields fields = baseFields();
            // Here s is both the slot and the state drawn into it. One answer of animationLinked
            // covers all three, so an animation never mixes linked and embedded pictures.
            for (int s = 0; s < 3; ++s)
                slot(item, fields, s, i, s, animationLinked(i));
            add(item, fields);
            break;
        }
        case Kind::Text:
            label(i, rect, ItemType::Text, u"T%1"_s.arg(i));
            break;
        case Kind::TimeDate:
            label(i, rect, ItemType::TimeDate, u"hh:mm:ss"_s);
            break;
        }
    }

    void clock(int i)
    {
        // Five labels to a row, 200 pixels apart across and 60 down. Label 7 is in column 2 of row
        // 1, at x 420 and y 80.
        label(i, QRect(20 + (i % 5) * 200, 20 + (i / 5) * 60, 180, 40), ItemType::TimeDate, u"hh:mm:ss"_s);
    }

    // Processor, memory, disk free, network down and up, load, uptime, temperature, battery and swap.
    void system(int i, ItemType type)
    {
        // Label i takes pattern i % 10, so label 13 shows the network download again. Its cell is
        // column 5 of row 1 in the smaller grid, at x 750 and y 190.
        static const QString patterns[] = {u"CPU {cpu}"_s,       u"Memory {mem.used}"_s, u"Disk {disk.free}"_s,
                                           u"Down {net.down}"_s, u"Up {net.up}"_s,       u"Load {load:1}"_s,
                                           u"Uptime {uptime}"_s, u"Temp {temp}"_s,       u"Battery {battery.percent}"_s,
                                           u"Swap {swap.used}"_s};
        // The clock scene's place for the first ten; more go in smaller cells.
        const QRect rect = i < 10 ? QRect(20 + (i % 5) * 230, 20 + (i / 5) * 60, 220, 40)
                                  : QRect(10 + (i % 8) * 148, 140 + (i / 8) * 50, 144, 40);
        // The explicit size 14 overrides the default of label, so both item types are written with
        // the same font.
        label(i, rect, type, patterns[i % 10], 14);
    }

    // Items take their keys from m_nextKey and not from the store, so this is where the file's
    // NewKey catches up. After ten items, with keys 1 to 10, it becomes 11.
    void finish()
    {
        GlobalRecord g;
        g.newKey = m_nextKey;
        writeGlobal(g, {GlobalField::NewKey});
    }

private:
    void writeGlobal(const GlobalRecord& g, GlobalFields fields)
    {
        if (const Result<void> written = m_store->updateGlobal(g, fields); !written)
            fail(written.text());
    }

    // Sets the seven members that baseFields names. The two must change together, since a member
    // missing from the field set is not written.
    static ItemRecord base(int i, const QRect& rect, ItemType type)
    {
        ItemRecord item;
        item.itmLeft = qint16(rect.left() * kTwips);
        item.itmTop = qint16(rect.top() * kTwips);
        item.itmWidth = qint16(rect.width() * kTwips);
        item.itmHeight = qint16(rect.height() * kTwips);
        item.itmTooltip = u"Item %1"_s.arg(i);
        item.itmType = qint16(type);
        item.itmAction = qint16(ItemAction::Launch);
        return item;
    }

    static ItemFields baseFields()
    {
        return {ItemField::ItmLeft,    ItemField::ItmTop,  ItemField::ItmWidth, ItemField::ItmHeight,
                ItemField::ItmTooltip, ItemField::ItmType, ItemField::ItmAction};
    }

    // Size 0 asks for the default of the type: 18 points for a clock, 9 for the others. The text
    // may be a plain caption or a pattern, depending on type.
    void label(int i, const QRect& rect, ItemType type, const QString& text, float size = 0)
    {
        ItemRecord item = base(i, rect, type);
        FontSpec font;
        font.name = u"DejaVu Sans"_s;
        font.size = size > 0 ? size : type == ItemType::TimeDate ? 18 : 9;
        item.itmString = text;
        item.itmFont = composeFontSpec(font);
        item.itmTextColor = colourText(QColor(0xf0, 0xf0, 0xf0));
        item.itmHTextColor = colourText(QColor(0xff, 0xd0, 0x60));
        add(item, baseFields() | ItemFields{ItemField::ItmString, ItemField::ItmFont, ItemField::ItmTextColor,
                                            ItemField::ItmHTextColor});
    }

    // Fills one picture slot and adds exactly two fields: the embedded flag, and either the bytes
    // or the path. The three tables below run in slot order, so index picks the matching column
    // from each. index says where the picture is stored, state which drawing it is.
    void slot(ItemRecord& item, ItemFields& fields, int index, int i, int state, bool linked)
    {
        static constexpr ItemField flags[] = {ItemField::ItmPicEmbedded, ItemField::ItmHPicEmbedded,
                                              ItemField::ItmLPicEmbedded};
        static constexpr ItemField blobs[] = {ItemField::ItmPicture, ItemField::ItmHPicture, ItemField::ItmLPicture};
        static constexpr ItemField paths[] = {ItemField::ItmPath, ItemField::ItmHPath, ItemField::ItmLPath};
        const QImage image = itemPicture(i, state);
        PictureSlot s;
        s.embedded = !linked;
        if (linked) {
            // Called for each linked picture, which is harmless because mkpath succeeds on an
            // existing folder. A scene without linked pictures gets no folder.
            QDir().mkpath(m_pictures);
            // Every other linked picture is a BMP, the rest PNG.
            const bool bmp = (i / 6 + state) % 2 == 0;
            // Item 7 gives 7 / 6 = 1, so its state 0 is odd and becomes item7-0.png, while state 1
            // is even and becomes item7-1.bmp.
            const QString file =
                QDir(m_pictures).absoluteFilePath(u"item%1-%2.%3"_s.arg(i).arg(state).arg(bmp ? u"bmp"_s : u"png"_s));
            if (!image.save(file, bmp ? "BMP" : "PNG"))
                fail(u"cannot write "_s + file);
            s.path = file;
        } else {
            s.picture = pngBytes(image);
        }
        item.setPictureSlot(index, s);
        fields.insert(flags[index]);
        fields.insert(linked ? paths[index] : blobs[index]);
    }

    // Keys rise in the order of the calls, so reading the items by key gives them back in the
    // order they were added.
    void add(ItemRecord& item, ItemFields fields)
    {
        item.key = m_nextKey++;
        if (const Result<void> added = m_store->addItem(item, fields); !added)
            fail(added.text());
    }

    QString m_pictures;
    std::unique_ptr<SceneStore> m_store;
    qint32 m_nextKey = 1;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool clock = args.size() == 3 && args[1] == u"--clock";
    const bool system = args.size() == 3 && args[1] == u"--system";
    const bool systemText = args.size() == 3 && args[1] == u"--system-text";
    bool ok = false;
    const int count = args.size() >= 2 ? args.last().toInt(&ok) : 0;
    // ok stays false with fewer than two arguments or when the last is no number. An unknown mode
    // word leaves all three flags false and fails on the argument count. Zero is accepted and
    // gives a scene without items.
    if (!ok || count < 0 || count > 30000 || (args.size() != 2 && !clock && !system && !systemText)) {
        std::fprintf(stderr, "usage: zem_bench_scene OUT.zem N | OUT.zem --clock K | OUT.zem --system[-text] K\n");
        return 2;
    }
    // Made absolute because the picture folder is named after it and the linked paths go into the
    // scene, where they must not depend on the current folder.
    const QString out = QFileInfo(args[0]).absoluteFilePath();
    Writer writer(out);
    QFile pixels(out + u"-pixels"_s);
    const bool labelsOnly = clock || system || systemText;
    if (!labelsOnly && !pixels.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(u"cannot write "_s + pixels.fileName());
    for (int i = 0; i < count; ++i) {
        if (clock) {
            writer.clock(i);
        } else if (system || systemText) {
            writer.system(i, system ? ItemType::SystemInfo : ItemType::Text);
        } else {
            writer.mixed(i);
            // Written for every item of a mixed scene, hotspots and texts too, so the pictures in
            // this file keep step with the item numbers.
            const QImage image = itemPicture(i);
            pixels.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        }
    }
    writer.finish();
    return 0;
}
