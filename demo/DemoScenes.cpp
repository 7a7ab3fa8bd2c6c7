// Writes the two demo scene files, and the pictures they link to, into the folder given on the
// command line. Run at build time; linked paths are absolute paths into that folder.
#include "demo/DemoArt.h"
#include "platform/system/SystemText.h"

#include "scene/DbMapped.h"
#include "scene/FontSpec.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::demo;

namespace {

constexpr int kTwips = 15; // per pixel

// Each part must be 0 to 255, or it would spill into the next byte. Red is lowest: kGold is
// 0x66d1ff, written in decimal as 6738431.
QString colourText(int r, int g, int b)
{
    return QString::number(r | g << 8 | b << 16);
}

// These are built before main runs, in the order they stand here, and need no application object.
const QString kWhite = colourText(0xff, 0xff, 0xff);
const QString kGold = colourText(0xff, 0xd1, 0x66);
const QString kMist = colourText(0xc8, 0xdc, 0xf0);
const QString kFontFamily = u"DejaVu Sans"_s;

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Ends the program with status 1, so code after a failed check is never reached. The build step
// sees the status, and files already written stay in the folder.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "zem_demo_gen: %s\n", qPrintable(what));
    std::exit(1);
}

// One scene file being written, item by item, as the editor would.
class DemoScene {
public:
    // Replaces any scene at path, then opens the new file and writes its window settings. The main
    // scene's window of 640 by 320 pixels at 60, 60 is stored as 9600 by 4800 twips at 900, 900.
    // Every later method relies on the store opened here.
    DemoScene(const QString& path, const QRect& windowPixels)
    {
        QFile::remove(path);
        if (const Result<void> created = CreateSceneFile(ScenePath(path)); !created)
            fail(created.text());
        Result<std::unique_ptr<SceneStore>> opened = SceneStore::open(ScenePath(path), SceneStore::Mode::ReadWrite);
        if (!opened)
            fail(opened.text());
        m_store = std::move(*opened);
        GlobalRecord g;
        g.sceneInfo = u"ZEM Desktop demo scene"_s;
        g.sceneLeft = qint16(windowPixels.left() * kTwips);
        g.sceneTop = qint16(windowPixels.top() * kTwips);
        g.sceneWidth = qint16(windowPixels.width() * kTwips);
        g.sceneHeight = qint16(windowPixels.height() * kTwips);
        g.bgColor = colourText(0x17, 0x22, 0x3e);
        write(g, {GlobalField::SceneInfo, GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth,
                  GlobalField::SceneHeight, GlobalField::BGColor});
    }

    // Writes the flag, the bytes and the path together, with the path empty, so nothing remains of
    // a background set before. linkedBackground does the reverse, and the later of the two calls
    // wins.
    void embeddedBackground(const QImage& image)
    {
        GlobalRecord g;
        g.bgEmbedded = true;
        g.bgPic = pngBytes(image);
        g.bgPath = QString();
        write(g, {GlobalField::BGEmbedded, GlobalField::BGPic, GlobalField::BGPath});
    }

    void linkedBackground(const QString& path)
    {
        GlobalRecord g;
        g.bgEmbedded = false;
        g.bgPic = QByteArray();
        g.bgPath = path;
        write(g, {GlobalField::BGEmbedded, GlobalField::BGPic, GlobalField::BGPath});
    }

    // A picture slot: embedded bytes, or a path to a file written here.
    struct Slot {
        // Stored only when linkedPath is empty. With a path, setSlot writes the path alone and the
        // file holds the pixels.
        QImage image;
        QString linkedPath; // empty: embedded
    };

    // The item is always kIconSize square, whatever the size of the image. The field set is
    // gathered in steps, from base, launch and slot, and add then writes the item once.
    void picture(const QPoint& at, const Slot& slot, const QString& tooltip, ItemAction action,
                 const QString& launchPath = {}, const QString& params = {})
    {
        ItemRecord item = base(QRect(at, QSize(kIconSize, kIconSize)), ItemType::Picture, tooltip, action);
        ItemFields fields = baseFields() | launchFields(item, launchPath, params);
        setSlot(item, fields, 0, slot);
        add(item, fields);
    }

    // Taking a reference to an array of three makes the compiler refuse any other number of
    // frames. Their order is the slot order: at rest, under the mouse, activated.
    void animation(const QPoint& at, const Slot (&frames)[3], const QString& tooltip, ItemAction action,
                   const QString& launchPath = {}, const QString& params = {})
    {
        ItemRecord item = base(QRect(at, QSize(kIconSize, kIconSize)), ItemType::Animation, tooltip, action);
        ItemFields fields = baseFields() | launchFields(item, launchPath, params);
        for (int i = 0; i < 3; ++i)
            setSlot(item, fields, i, frames[i]);
        add(item, fields);
    }

    // Needs neither picture nor text: the rectangle, tooltip and action are the whole item.
    void hotspot(const QRect& rect, const QString& tooltip, ItemAction action, const QString& launchPath = {})
    {
        ItemRecord item = base(rect, ItemType::Hotspot, tooltip, action);
        add(item, baseFields() | launchFields(item, launchPath, {}));
    }

    // Also writes System Info labels: systemPanel passes that type, and text is then a pattern.
    // The launch path matters only for actions that use one, as launchFields decides.
    void text(const QRect& rect, const QString& text, const FontSpec& font, const QString& colour,
              const QString& hoverColour, const QString& tooltip, ItemAction action, const QString& launchPath = {},
              ItemType type = ItemType::Text)
    {
        ItemRecord item = base(rect, type, tooltip, action);
        item.itmString = text;
        item.itmFont = composeFontSpec(font);
        item.itmTextColor = colour;
        item.itmHTextColor = hoverColour;
        add(item, baseFields() | launchFields(item, launchPath, {}) |
                      ItemFields{ItemField::ItmString, ItemField::ItmFont, ItemField::ItmTextColor,
                                 ItemField::ItmHTextColor});
    }

    // A caption centred under an icon whose centre is at centreX.
    void caption(int centreX, int top, const QString& label, const QString& tooltip, ItemAction action,
                 const QString& launchPath = {})
    {
        const FontSpec font = fontOf(10, true);
        // Measured in the font the item is stored with. The text starts at the left edge of its
        // box, so half the bare width is taken from centreX and the 12 spare pixels all lie on the
        // right. A label 51 wide under centre 100 gets a box from 75, 63 wide.
        const int width = QFontMetrics(qfont(font)).horizontalAdvance(label);
        text(QRect(centreX - width / 2, top, width + 12, 22), label, font, kMist, kGold, tooltip, action, launchPath);
    }

    // Takes no hover colour and leaves that field out of the set. The action is Launch without a
    // path, so no launch fields are written either.
    void timeDate(const QRect& rect, const QString& pattern, const FontSpec& font, const QString& colour,
                  const QString& tooltip)
    {
        ItemRecord item = base(rect, ItemType::TimeDate, tooltip, ItemAction::Launch);
        item.itmString = pattern;
        item.itmFont = composeFontSpec(font);
        item.itmTextColor = colour;
        add(item, baseFields() | ItemFields{ItemField::ItmString, ItemField::ItmFont, ItemField::ItmTextColor});
    }

    static FontSpec fontOf(float size, bool bold = false, bool italic = false)
    {
        FontSpec f;
        f.name = kFontFamily;
        f.size = size;
        f.bold = bold;
        f.italic = italic;
        return f;
    }

    // The same four properties as a QFont, for measuring only; the scene itself stores the
    // composed text of the FontSpec. A property added to fontOf must be carried over here too, or
    // captions are measured in another font than the stored one.
    static QFont qfont(const FontSpec& fontSpec)
    {
        QFont font(fontSpec.name);
        font.setPointSizeF(fontSpec.size);
        font.setBold(fontSpec.bold);
        font.setItalic(fontSpec.italic);
        return font;
    }

private:
    // Only the members named in fields reach the file, so each caller lists exactly what it has
    // set.
    void write(const GlobalRecord& g, GlobalFields fields)
    {
        if (const Result<void> written = m_store->updateGlobal(g, fields); !written)
            fail(written.text());
    }

    // Converts the rectangle from pixels to twips and sets the seven members that baseFields
    // lists. The action must be set here, because launchFields reads it back from the item.
    static ItemRecord base(const QRect& rect, ItemType type, const QString& tooltip, ItemAction action)
    {
        ItemRecord item;
        item.itmLeft = qint16(rect.left() * kTwips);
        item.itmTop = qint16(rect.top() * kTwips);
        item.itmWidth = qint16(rect.width() * kTwips);
        item.itmHeight = qint16(rect.height() * kTwips);
        item.itmTooltip = tooltip;
        item.itmType = qint16(type);
        item.itmAction = qint16(action);
        return item;
    }

    // Must name just what base sets: a member left out would not be written to the file.
    static ItemFields baseFields()
    {
        return {ItemField::ItmLeft,    ItemField::ItmTop,  ItemField::ItmWidth, ItemField::ItmHeight,
                ItemField::ItmTooltip, ItemField::ItmType, ItemField::ItmAction};
    }

    // The launch fields are written only for the actions that use them, as the editor does.
    static ItemFields launchFields(ItemRecord& item, const QString& path, const QString& params)
    {
        // The item must come from base, since an unset action could not be read here. The return
        // value names the members set, for the caller to join to its own fields.
        const auto action = ItemAction(*item.itmAction);
        if (action == ItemAction::Launch && !path.isEmpty()) {
            item.itmLaunchPath = path;
            item.itmLaunchParams = params;
            item.itmLaunchStyle = qint16(RunStyle::Normal);
            return {ItemField::ItmLaunchPath, ItemField::ItmLaunchParams, ItemField::ItmLaunchStyle};
        }
        // A scene action keeps only the path, and params are dropped. Closing, exiting and the Run
        // dialog reach the empty set below, as does Launch with an empty path, which is how the
        // plain texts are written.
        if (action == ItemAction::OpenScene || action == ItemAction::SwitchScene) {
            item.itmLaunchPath = path;
            return {ItemField::ItmLaunchPath};
        }
        return {};
    }

    // An empty linkedPath is the sole sign of an embedded picture, and it decides both the flag
    // and which of bytes or path is stored. fields grows by two entries for each slot: an
    // animation calls this three times on one item and ends with six.
    static void setSlot(ItemRecord& item, ItemFields& fields, int index, const Slot& slot)
    {
        PictureSlot s;
        s.embedded = slot.linkedPath.isEmpty();
        if (slot.linkedPath.isEmpty())
            s.picture = pngBytes(slot.image);
        else
            s.path = slot.linkedPath;
        item.setPictureSlot(index, s);
        // The three tables share the slot order: plain, H, then L. Changing the order in one of
        // them alone would mark the wrong column for writing.
        static constexpr ItemField flags[] = {ItemField::ItmPicEmbedded, ItemField::ItmHPicEmbedded,
                                              ItemField::ItmLPicEmbedded};
        static constexpr ItemField blobs[] = {ItemField::ItmPicture, ItemField::ItmHPicture, ItemField::ItmLPicture};
        static constexpr ItemField paths[] = {ItemField::ItmPath, ItemField::ItmHPath, ItemField::ItmLPath};
        fields.insert(flags[index]);
        fields.insert(slot.linkedPath.isEmpty() ? blobs[index] : paths[index]);
    }

    void add(ItemRecord& item, ItemFields fields)
    {
        // The store hands out the key, so the file's own count moves along with the items and no
        // closing step is needed.
        const Result<qint32> key = m_store->takeNewKey();
        if (!key)
            fail(key.text());
        item.key = *key;
        if (const Result<void> added = m_store->addItem(item, fields); !added)
            fail(added.text());
    }

    std::unique_ptr<SceneStore> m_store;
};

// The three pictures of an animation, embedded or written beside the scenes.
class Pictures {
public:
    // The folder must already exist, as linked saves into it without making it. main creates it
    // first.
    explicit Pictures(const QDir& folder) : m_folder(folder) {}

    // Saves the image before any item refers to it and returns a slot with the full path. Names
    // must differ within the folder, since both scenes write there and a second picture of the
    // same name would replace the first.
    DemoScene::Slot linked(const QImage& image, const QString& name) const
    {
        const QString path = m_folder.absoluteFilePath(name);
        if (!image.save(path, "PNG"))
            fail(u"cannot write "_s + path);
        return {image, path};
    }

    static DemoScene::Slot embedded(const QImage& image) { return {image, {}}; }

    // Draws the glyph once for each state and fills out in slot order. An empty linkedName embeds
    // all three. The name demo-terminal gives demo-terminal-inactive.png, demo-terminal-over.png
    // and demo-terminal-activated.png.
    void animation(Glyph glyph, const QString& linkedName, DemoScene::Slot (&out)[3]) const
    {
        static constexpr IconState states[] = {IconState::Inactive, IconState::MouseOver, IconState::Activated};
        static const char* suffixes[] = {"inactive", "over", "activated"};
        for (int i = 0; i < 3; ++i) {
            const QImage image = drawIcon(glyph, states[i]);
            out[i] = linkedName.isEmpty() ? embedded(image)
                                          : linked(image, linkedName + u'-' + QLatin1String(suffixes[i]) + u".png"_s);
        }
    }

private:
    QDir m_folder;
};

// A small panel of System Info labels, read each second: processor, memory, disk, network, and the
// battery, which shows nothing on a machine without one. Each label is as wide as its widest text;
// they are centred in rows from top.
void systemPanel(DemoScene& scene, int sceneWidth, int top)
{
    struct Value {
        QString pattern;
        QString tooltip;
    };
    const Value values[] = {
        {u"CPU {cpu}"_s, u"Processor use over the last second"_s},
        {u"Memory {mem.percent}"_s, u"Memory in use"_s},
        {u"Disk {disk.free} free"_s, u"Free space of the file system that holds /"_s},
        {u"Net \u2193 {net.down}  \u2191 {net.up}"_s, u"Received and sent each second, all network interfaces"_s},
        {u"{battery.state} {battery.percent}"_s, u"The battery, on a machine that has one"_s},
    };
    const FontSpec font = DemoScene::fontOf(9);
    // The same font the labels are stored with, so the measured widths fit what is written.
    const QFontMetrics metrics(DemoScene::qfont(font));
    const auto width = [&](const QString& text) { return qreal(metrics.horizontalAdvance(text)); };
    constexpr int kGap = 18;
    constexpr int kMargin = 24;
    constexpr int kRowHeight = 22;
    // Starts with one empty row, so rows.back() is valid from the first label on. The entries
    // point into values, which outlives them.
    std::vector<std::vector<std::pair<const Value*, int>>> rows(1);
    int rowWidth = 0;
    for (const Value& value : values) {
        // The widest text in any locale's digits and units: a little room beyond the C locale's.
        const int w =
            int(width(widestSystemText(parseSystemPattern(value.pattern), SystemValues(), QLocale::c(), width))) + 8;
        // A row may be sceneWidth less both margins, 640 - 48 = 592 for the main scene. With 500
        // taken, a label of 70 still fits (588) and one of 80 does not (598). The test for an
        // empty row gives an overlong label a row of its own, with no blank row before it.
        if (!rows.back().empty() && rowWidth + kGap + w > sceneWidth - 2 * kMargin) {
            rows.emplace_back();
            rowWidth = 0;
        }
        // The gap counts only between labels, so this must run before the label is added, while
        // empty() still tells whether it is the first.
        rowWidth += (rows.back().empty() ? 0 : kGap) + w;
        rows.back().emplace_back(&value, w);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Starting one gap below zero cancels the gap added for the first label. Labels of 100 and
        // 120 give -18 + 118 + 138 = 238, so in a width of 640 the row starts at 201 and the
        // second label at 319.
        int total = -kGap;
        for (const auto& entry : rows[r])
            total += kGap + entry.second;
        int x = (sceneWidth - total) / 2;
        for (const auto& [value, w] : rows[r]) {
            scene.text(QRect(x, top + int(r) * kRowHeight, w, kRowHeight), value->pattern, font, kMist, kGold,
                       value->tooltip, ItemAction::Launch, {}, ItemType::SystemInfo);
            x += w + kGap;
        }
    }
}

// secondPath is only stored as text in the items, so the second scene need not exist yet.
void writeMainScene(const QDir& folder, const QString& secondPath)
{
    const Pictures pictures(folder);
    const QSize size(640, 320);
    DemoScene scene(folder.absoluteFilePath(u"demo.zem"_s), QRect(QPoint(60, 60), size));
    scene.embeddedBackground(drawMainBackground(size));

    // The logo drawn in the background is a hotspot: an invisible rectangle that takes the mouse.
    scene.hotspot(QRect(22, 18, 42, 42), u"A hotspot: double-click to open the second scene in a new window"_s,
                  ItemAction::OpenScene, secondPath);
    // Plain texts carry Launch with no path, so the file gets the action but no launch fields. The
    // tooltip serves as a hint for the user.
    scene.text(QRect(74, 16, 320, 42), u"ZEM Desktop"_s, DemoScene::fontOf(24, true), kWhite, kGold,
               u"Right-click the background for preferences, another scene, About and Exit"_s, ItemAction::Launch);
    scene.text(QRect(76, 60, 380, 22), u"A neat customizable program launching thingy."_s,
               DemoScene::fontOf(9.75f, false, true), kMist, kWhite, {}, ItemAction::Launch);
    scene.timeDate(QRect(468, 16, 160, 40), u"hh:mm:ss"_s, DemoScene::fontOf(24, true), kWhite,
                   u"The time, kept current"_s);
    scene.timeDate(QRect(470, 60, 160, 22), u"ddd, d mmm yyyy"_s, DemoScene::fontOf(10), kMist, u"Today's date"_s);

    // One icon with its caption. label is the caption and also the source of the file name; kind
    // chooses between one picture and three, and between linked and embedded. The table below uses
    // every kind at least once.
    struct Entry {
        Glyph glyph;
        QString label;
        QString tooltip;
        ItemAction action;
        QString launchPath;
        QString params;
        enum { AnimationLinked, AnimationEmbedded, PictureEmbedded, PictureLinked } kind;
    };
    const Entry entries[] = {
        {Glyph::Terminal,
         u"Terminal"_s,
         u"Starts a terminal (x-terminal-emulator)"_s,
         ItemAction::Launch,
         u"x-terminal-emulator"_s,
         {},
         Entry::AnimationLinked},
        {Glyph::Globe,
         u"Web"_s,
         u"Opens https://www.debian.org/ in the web browser"_s,
         ItemAction::Launch,
         u"https://www.debian.org/"_s,
         {},
         Entry::AnimationEmbedded},
        {Glyph::NewWindow,
         u"New window"_s,
         u"Opens the second scene in a window of its own"_s,
         ItemAction::OpenScene,
         secondPath,
         {},
         Entry::PictureEmbedded},
        {Glyph::Switch,
         u"Switch"_s,
         u"Replaces this scene by the second one"_s,
         ItemAction::SwitchScene,
         secondPath,
         {},
         Entry::PictureLinked},
        {Glyph::Run,
         u"Run..."_s,
         u"Shows the Run dialog"_s,
         ItemAction::ShowRunDialog,
         {},
         {},
         Entry::AnimationEmbedded},
        {Glyph::Power,
         u"Exit"_s,
         u"Ends ZEM Desktop, after asking"_s,
         ItemAction::ExitDesktop,
         {},
         {},
         Entry::AnimationLinked},
    };
    const int step = 100;
    // Centres the row: six icons span 5 * 100 + 64 = 564 pixels, so the first starts at 38 and the
    // last ends at 602, leaving 38 on each side. The 5 is the number of entries less one and must
    // change with the table.
    const int first = (size.width() - (step * 5 + kIconSize)) / 2;
    int n = 0;
    for (const Entry& e : entries) {
        const QPoint at(first + n * step, 126);
        // Turns the label into a file name without dots or spaces: "Run..." becomes demo-run and
        // "New window" becomes demo-new-window. It is used for the linked kinds alone.
        const QString name = u"demo-"_s + e.label.toLower().remove(u'.').replace(u' ', u'-');
        if (e.kind == Entry::AnimationLinked || e.kind == Entry::AnimationEmbedded) {
            DemoScene::Slot frames[3];
            // An empty name tells animation to embed the frames.
            pictures.animation(e.glyph, e.kind == Entry::AnimationLinked ? name : QString(), frames);
            scene.animation(at, frames, e.tooltip, e.action, e.launchPath, e.params);
        } else {
            // A still picture has one slot, so the resting state is the only one drawn.
            const QImage image = drawIcon(e.glyph, IconState::Inactive);
            scene.picture(at,
                          e.kind == Entry::PictureLinked ? pictures.linked(image, name + u".png"_s)
                                                         : Pictures::embedded(image),
                          e.tooltip, e.action, e.launchPath, e.params);
        }
        // The caption is an item of its own, so it repeats the icon's tooltip, action and path to
        // act the same way. It starts at 126 + 64 + 8 = 198 and is 22 high, which ends it at 220,
        // above the panel.
        scene.caption(at.x() + kIconSize / 2, at.y() + kIconSize + 8, e.label, e.tooltip, e.action, e.launchPath);
        ++n;
    }

    // From 230 there is room for two rows of 22, ending at 274, before the hint line at 290. A
    // third row would run into it.
    systemPanel(scene, size.width(), 230);

    scene.text(QRect(24, size.height() - 30, 600, 22),
               u"Double-click an icon to use it  \u00b7  right-click the background for the menu"_s,
               DemoScene::fontOf(9.75f), kMist, kWhite, {}, ItemAction::Launch);
}

// The counterpart of writeMainScene, with mainPath as the target of the way back. It shows what
// the first scene lacks: a linked background and the closing of a single window.
void writeSecondScene(const QDir& folder, const QString& mainPath)
{
    const Pictures pictures(folder);
    const QSize size(420, 260);
    DemoScene scene(folder.absoluteFilePath(u"second.zem"_s), QRect(QPoint(300, 420), size));
    // linked saves the drawing first, and the scene then stores only the path of that file.
    const DemoScene::Slot background = pictures.linked(drawSecondBackground(size), u"second-background.png"_s);
    scene.linkedBackground(background.linkedPath);

    scene.text(QRect(20, 16, 250, 36), u"Second scene"_s, DemoScene::fontOf(18, true), kWhite, kGold,
               u"A scene file of its own: second.zem"_s, ItemAction::Launch);
    scene.timeDate(QRect(296, 14, 110, 24), u"hh:mm AM/PM"_s, DemoScene::fontOf(13, true), kWhite,
                   u"The time on the 12-hour clock"_s);
    scene.timeDate(QRect(296, 38, 110, 20), u"ddddd"_s, DemoScene::fontOf(9.75f), kMist,
                   u"The date in the short date format"_s);

    DemoScene::Slot close[3];
    // The empty name embeds the three frames, so this icon needs no file beside the scene.
    pictures.animation(Glyph::Close, {}, close);
    scene.animation(QPoint(48, 92), close, u"Closes this scene window"_s, ItemAction::CloseScene);
    scene.caption(48 + kIconSize / 2, 92 + kIconSize + 8, u"Close"_s, u"Closes this scene window"_s,
                  ItemAction::CloseScene);

    const DemoScene::Slot back = pictures.linked(drawIcon(Glyph::Back, IconState::Inactive), u"second-back.png"_s);
    // The picture and the caption below it both carry mainPath, so either one switches back.
    scene.picture(QPoint(158, 92), back, u"Replaces this scene by the first one"_s, ItemAction::SwitchScene, mainPath);
    scene.caption(158 + kIconSize / 2, 92 + kIconSize + 8, u"Switch back"_s, u"Replaces this scene by the first one"_s,
                  ItemAction::SwitchScene, mainPath);

    // The sun drawn in the background is a hotspot.
    scene.hotspot(QRect(size.width() - 122, 92, 80, 80), u"A hotspot on the sun: double-click for the Run dialog"_s,
                  ItemAction::ShowRunDialog);
    scene.text(QRect(20, size.height() - 30, 380, 22), u"Opened from the first scene: close it, or switch back."_s,
               DemoScene::fontOf(9.75f, false, true), kWhite, kGold, {}, ItemAction::Launch);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // fonts, for measuring captions
    if (argc != 2) {
        std::fprintf(stderr, "usage: zem_demo_gen OUTPUT-FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Making "." creates the folder itself with any missing parents, and succeeds when it already
    // exists.
    if (!folder.mkpath(u"."_s))
        fail(u"cannot make "_s + folder.path());
    // Made absolute before anything is written, so the scene and picture paths stored in the files
    // hold whatever folder they are later opened from.
    folder.setPath(folder.absolutePath());
    // Each scene is told the path of the other. The names given here must equal those the two
    // functions write to, or the open and switch actions would point at files that do not exist.
    writeMainScene(folder, folder.absoluteFilePath(u"second.zem"_s));
    writeSecondScene(folder, folder.absoluteFilePath(u"demo.zem"_s));
    return 0;
}
