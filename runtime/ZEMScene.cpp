/*
 * Loads a scene file into a borderless window, paints it through one canvas and turns the canvas's
 * mouse events into hover changes, item actions and menus. InitMe opens the file, reads the Global
 * row, has the rows read and built, and only then shows the window and starts following the file.
 * Elements and items are tied by the element's tag, which holds an index into m_itemTable; the
 * mouse handlers go from family and element number through tagOf to that entry. Hover state,
 * captions and the item table belong together and are reset together by clearState. Handlers that
 * open a menu hold a HandlerScope, so that a reload waits for them.
 */
#include "runtime/ZEMScene.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "platform/log/ErrorLog.h"
#include "platform/window/ScreenFit.h"
#include "platform/window/WindowLayer.h"
#include "platform/window/WindowPlacement.h"
#include "runtime/IconPointer.h"
#include "runtime/RuntimeContext.h"
#include "runtime/SceneFileWatcher.h"
#include "runtime/menuhost.h"
#include "scene/SceneFiles.h"
#include "scene/SceneReader.h"
#include "scene/SceneSchema.h"
#include "scene/SceneTypes.h"
#include "scene/SceneWindowRect.h"
#include "sceneview/ItemPictures.h"
#include "sceneview/SceneCanvas.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
// The window-background system colour, until the scene sets its own.
constexpr int kWindowColourIndex = 5;
} // namespace

ZEMScene::ZEMScene(RuntimeContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_context(context),
      m_backColour(OleColour::system(kWindowColourIndex)), m_locale(DateTimeLocale::system())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt leaves tool windows out of "last window closed"; scene windows are the program's main windows.
    setAttribute(Qt::WA_QuitOnClose, true);
    // A scene window is rarely the active one, and Qt shows tooltips only for the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Qt then does not erase the window before painting, which avoids flicker; in return the
    // canvas has to cover the whole window, as resizeEvent sees to.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At 15 twips to a pixel (96 pixels per inch) this is 336 by 303 pixels. It stays in force
    // when the scene lacks any of its four place and size values.
    setGeometry(twipsToPixels(0, 0, 5040, 4545));

    // One canvas paints the background and every element; the families keep the arrays' order.
    m_canvas = new SceneCanvas(this);
    m_canvas->setGeometry(rect());
    const QCursor pointer = iconPointer();
    // The order of creation in these two loops is a contract: it gives picctrl number 0 up to
    // sysctrl number 6, the values of enum Family. The accessors and the handler tables of
    // canvasMoved and canvasDoubleClicked index by the same numbers, so a family added or moved
    // here must change in all of them.
    for (const char* name : {"picctrl", "anictrl", "anictrl2", "anictrl3"})
        m_canvas->addFamily(QString::fromLatin1(name), CanvasFamily::Kind::Picture, pointer);
    for (const char* name : {"labelctrl", "tdctrl", "sysctrl"})
        m_canvas->addFamily(QString::fromLatin1(name), CanvasFamily::Kind::Text, pointer);
    connect(m_canvas, &SceneCanvas::mouseDoubleClicked, this, &ZEMScene::canvasDoubleClicked);
    connect(m_canvas, &SceneCanvas::mouseMoved, this, &ZEMScene::canvasMoved);
    connect(m_canvas, &SceneCanvas::mouseReleased, this, &ZEMScene::canvasReleased);
    connect(m_canvas, &SceneCanvas::firstPainted, this, &ZEMScene::canvasFirstPainted);
    connect(m_canvas, &SceneCanvas::areaChanged, this, &ZEMScene::canvasAreaChanged);
    m_shapeTimer = new QTimer(this);
    m_shapeTimer->setSingleShot(true);
    connect(m_shapeTimer, &QTimer::timeout, this, &ZEMScene::updateShape);

    m_timer1 = new CaptionClock(this);
    connect(m_timer1, &CaptionClock::timeout, this, [this] { Timer1_Timer(); });
}

ZEMScene::~ZEMScene() = default;

bool ZEMScene::InitMe(const QString& path)
{
    m_path = path;
    m_file = ScenePath(path);
    setWindowTitle(path);
    // Taken before reading, so that a change made while the file is read is followed too.
    const FileStamp seen = fileStamp(m_file.text());
    Result<std::unique_ptr<SceneReader>> reader = openSceneForReading(m_file);
    if (!reader) {
        refuseScene(reader.text().isEmpty() ? path + u" is not a usable scene file."_s : reader.text());
        return false;
    }
    const Result<void> snapshot = (*reader)->beginSnapshot();
    // A failed snapshot is passed on as the failure of the Global row, so the one test below
    // covers both. On success the snapshot stays open, since the rows are still to be read.
    const Result<GlobalRecord> global = snapshot ? (*reader)->readGlobal() : Result<GlobalRecord>(snapshot.failure());
    if (!global) {
        (*reader)->endSnapshot();
        refuseScene(global.text().isEmpty() ? path + u" is not a usable scene file."_s : global.text());
        return false;
    }
    m_data1 = std::move(*reader);
    m_global = *global;
    // Every row is read before anything shows, so a file that fails part-way leaves no half-built window.
    if (const Result<void> built = readAndBuild(); !built) {
        refuseScene(built.text().isEmpty() ? path + u" is not a usable scene file."_s : built.text());
        return false;
    }
    show();
    // The watcher is made only once a state is shown, so no change of the file can ask for a
    // reload during the first build.
    m_watcher = new SceneFileWatcher(m_file, seen, m_context.watchTiming(), this);
    connect(m_watcher, &SceneFileWatcher::due, this, &ZEMScene::reloadDue);
    return true;
}

// Brings the window back to holding no items, ready for another build. The picture caches are left
// alone, so that unchanged pictures can be used again.
void ZEMScene::clearState()
{
    // The index refers to the table dropped on the next line; kept, it would make HoverItem
    // restore an unrelated item of the next table.
    m_hoveredIndex = -1;
    m_itemTable = std::vector<ItemEntry>();
    m_deferred.clear();
    m_timer1->stop();
    m_captionPeriod = CaptionPeriod::Never;
    m_systemCaptions.clear();
    m_canvas->clearElements();
    // Without this, a scene that no longer names a usable background colour would keep the one it
    // had before.
    m_backColour = OleColour::system(kWindowColourIndex);
}

void ZEMScene::refuseScene(const QString& error)
{
    // Set before the message box runs its event loop, so that otherWindowOpen no longer counts
    // this window from then on.
    m_closing = true;
    m_data1.reset();
    MessageBox::show(nullptr, error);
    // Deletion is deferred because InitMe, which called this, is still running on the object.
    deleteLater();
    if (!ZEMMain::otherWindowOpen(this))
        m_context.zemMain().endDesktop(1);
}

QRect ZEMScene::storedRectangle()
{
    // The caller must have checked that all four values are present, as ApplySceneSettings does;
    // they are dereferenced here without a test.
    const GlobalRecord& g = m_global;
    QRect pixels = twipsToPixels(*g.sceneLeft, *g.sceneTop, *g.sceneWidth, *g.sceneHeight);
    const QList<WindowRectFinding> findings = windowRectFindings(g);
    if (findings.isEmpty())
        return pixels;
    // A window of no size, or of one no window system makes, would never show: the least size a
    // window can be seen and grabbed at. The placement then brings it onto the nearest screen.
    QStringList values;
    for (const WindowRectFinding& finding : findings) {
        values.append(QLatin1String(fieldDef(finding.field).name) + u' ' + QString::number(finding.value));
        // Only a bad width or height is replaced. A bad left or top is just named in the log line,
        // and placeOnScreen deals with the position.
        if (finding.field == GlobalField::SceneWidth)
            pixels.setWidth(kMinimumOnScreenPixels);
        else if (finding.field == GlobalField::SceneHeight)
            pixels.setHeight(kMinimumOnScreenPixels);
    }
    // The flag belongs to the window and clearState does not reset it, so reading the scene again
    // does not repeat the line.
    if (!m_rectangleLogged) {
        m_rectangleLogged = true;
        ErrorLog::append(u"Scene "_s, m_path,
                         u" has a place or size no screen can show (%1); it is shown on the nearest screen "
                         "instead..."_s.arg(values.join(u", "_s)));
    }
    return pixels;
}

void ZEMScene::ApplySceneSettings()
{
    const GlobalRecord& g = m_global;
    // Without all four the window keeps its initial place and size.
    if (g.sceneLeft && g.sceneTop && g.sceneWidth && g.sceneHeight) {
        placeOnScreen(this, storedRectangle());
        // The position is taken from the window after placing, not from the file, because
        // placeOnScreen may have moved it.
        m_context.windowLayer().setPosition(this, geometry().topLeft());
    }

    if (g.bgColor && !g.bgColor->isEmpty()) {
        const std::optional<OleColour> colour = parseColourText(*g.bgColor);
        // The text must both parse and resolve to a real colour; otherwise m_backColour stays as
        // it was.
        if (colour && resolveOleColour(*colour))
            m_backColour = *colour;
    }

    // An unchanged background picture is not decoded again when the scene is read anew.
    m_backgroundCache.beginBuild();
    const auto load = [this](const PictureSource& source) {
        if (const std::optional<CanvasPicture> kept = m_backgroundCache.find(source))
            return Picture{Picture::Status::Loaded, kept->image(), {}, kept->size()};
        const Picture picture = source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
        // Only a picture that loaded is kept, so one that failed is tried again at the next build
        // instead of being remembered as missing.
        if (picture.loaded())
            m_backgroundCache.keep(source, CanvasPicture::decoded(picture.image));
        return picture;
    };
    if (g.background().isEmbedded()) {
        const Picture picture = load(PictureSource{false, QString(), g.bgPic.value_or(QByteArray())});
        if (picture.failed())
            ErrorLog::append(u"Background picture "_s, QString());
        m_backPicture = picture.image;
    } else {
        const QString remembered = g.bgPath.value_or(QString());
        // A Null path cannot be read as text: that is a failure, unlike empty text.
        const Picture picture = g.bgPath ? load(PictureSource{true, remembered, QByteArray()})
                                         : Picture{Picture::Status::Failed, {}, {}, {}};
        if (picture.failed())
            ErrorLog::append(u"Background picture "_s, remembered);
        // Assigned after a failure too, so the previous scene state's picture does not stay behind
        // the new items.
        m_backPicture = picture.image;
    }
    m_backgroundCache.endBuild();
    m_canvas->setBackground(backgroundColour(), CanvasPicture::forDisplay(m_backPicture));
}

QColor ZEMScene::backgroundColour() const
{
    // Three steps, so that there is always a colour to paint: the scene's own, then the system
    // window colour, then the palette's.
    if (const std::optional<QColor> colour = resolveOleColour(m_backColour))
        return *colour;
    return systemColour(kWindowColourIndex).value_or(palette().color(QPalette::Window));
}

void ZEMScene::resizeEvent(QResizeEvent*)
{
    m_canvas->setGeometry(rect());
    // A new size can change every part of the window, so the whole rectangle is reported as
    // changed.
    canvasAreaChanged(rect());
}

const CanvasFamily& ZEMScene::picctrl() const
{
    return m_canvas->family(int(Family::picctrl));
}

const CanvasFamily& ZEMScene::anictrl() const
{
    return m_canvas->family(int(Family::anictrl));
}

const CanvasFamily& ZEMScene::anictrl2() const
{
    return m_canvas->family(int(Family::anictrl2));
}

const CanvasFamily& ZEMScene::anictrl3() const
{
    return m_canvas->family(int(Family::anictrl3));
}

const CanvasFamily& ZEMScene::labelctrl() const
{
    return m_canvas->family(int(Family::labelctrl));
}

const CanvasFamily& ZEMScene::tdctrl() const
{
    return m_canvas->family(int(Family::tdctrl));
}

const CanvasFamily& ZEMScene::sysctrl() const
{
    return m_canvas->family(int(Family::sysctrl));
}

// Leads from an element to its item: the tag is the index of the entry in m_itemTable. A missing
// element gives -1, which entryAt turns into nullptr and HoverItem takes as no item.
int ZEMScene::tagOf(Family family, int index) const
{
    const CanvasElement* element = m_canvas->element(int(family), index);
    return element ? element->tag().toInt() : -1;
}

void ZEMScene::setShown(Family family, int index, bool shown)
{
    if (m_canvas->element(int(family), index))
        m_canvas->setElementVisible(int(family), index, shown);
}

void ZEMScene::setTextColour(Family family, int index, const QColor& colour)
{
    if (m_canvas->element(int(family), index))
        m_canvas->setElementTextColour(int(family), index, colour);
}

// The sign is tested before the cast, since a negative index would become a huge size_t. With
// three entries, 0 to 2 give a pointer, and -1 and 3 give nullptr. The pointer holds only until
// the table is changed or replaced.
const ItemEntry* ZEMScene::entryAt(int index) const
{
    return index >= 0 && size_t(index) < m_itemTable.size() ? &m_itemTable[size_t(index)] : nullptr;
}

void ZEMScene::HoverItem(int index)
{
    // Move events arrive for every small motion, so staying on one item must cost nothing.
    if (index == m_hoveredIndex)
        return;
    // The new item lights up before the old one goes back, so both are never normal at once.
    if (const ItemEntry* entry = entryAt(index)) {
        const int e = entry->elementIndex;
        // An animation is three elements with the same number e in three families, and hovering
        // swaps which one is visible: anictrl in the normal state, anictrl2 under the pointer.
        // Text items change colour instead, and a colour that does not resolve leaves the text as
        // it is.
        if (entry->type == qint16(ItemType::Animation) && anictrl()[e]) {
            setShown(Family::anictrl, e, false);
            setShown(Family::anictrl2, e, true);
            setShown(Family::anictrl3, e, false);
        } else if (entry->type == qint16(ItemType::Text) && labelctrl()[e]) {
            if (const std::optional<QColor> colour = resolveColourText(entry->hoverColor))
                setTextColour(Family::labelctrl, e, *colour);
        } else if (entry->type == qint16(ItemType::SystemInfo) && sysctrl()[e]) {
            if (const std::optional<QColor> colour = resolveColourText(entry->hoverColor))
                setTextColour(Family::sysctrl, e, *colour);
        }
    }
    // m_hoveredIndex still names the old item here. Going from item 2 to item 5 lights 5 above and
    // restores 2 here; going to the background passes -1, so the block above does nothing and only
    // 2 is restored. The third picture is hidden as well, so an animation left while activated
    // returns to normal.
    if (const ItemEntry* entry = entryAt(m_hoveredIndex)) {
        const int e = entry->elementIndex;
        if (entry->type == qint16(ItemType::Animation) && anictrl()[e]) {
            setShown(Family::anictrl, e, true);
            setShown(Family::anictrl2, e, false);
            setShown(Family::anictrl3, e, false);
        } else if (entry->type == qint16(ItemType::Text) && labelctrl()[e]) {
            if (const std::optional<QColor> colour = resolveColourText(entry->textColor))
                setTextColour(Family::labelctrl, e, *colour);
        } else if (entry->type == qint16(ItemType::SystemInfo) && sysctrl()[e]) {
            if (const std::optional<QColor> colour = resolveColourText(entry->textColor))
                setTextColour(Family::sysctrl, e, *colour);
        }
    }
    m_hoveredIndex = index;
}

void ZEMScene::Timer1_Timer()
{
    // One time is taken for all captions, so that two of them cannot show different seconds in the
    // same tick.
    const QDateTime now = QDateTime::currentDateTime();
    const CanvasFamily& captions = tdctrl();
    for (int i = 1; i < captions.count(); ++i) {
        // The entry's text is the format, not the caption: it is formatted anew at each tick. An
        // element whose tag leads to no entry is passed over.
        if (const ItemEntry* entry = entryAt(tagOf(Family::tdctrl, i))) // an unchanged text repaints nothing
            m_canvas->setElementText(int(Family::tdctrl), i, FormatDateTime(now, entry->text, m_locale));
    }
    if (!m_systemCaptions.isEmpty()) {
        std::vector<MissingSystemValue> missing;
        m_systemCaptions.refresh(*m_canvas, m_context.systemSampler(), &missing);
        logMissingSystemValues(missing);
    }
}

void ZEMScene::logMissingSystemValues(const std::vector<MissingSystemValue>& missing)
{
    for (const MissingSystemValue& value : missing) {
        // The clock comes back here at each tick, so a value that stays unreadable would fill the
        // log; the context, shared by the program's windows, tells whether this failure is the
        // first for the token.
        if (m_context.firstSystemValueFailure(value.token))
            ErrorLog::append(u"System value "_s, value.token, u" cannot be read: "_s + value.reason + u"..."_s);
    }
}

void ZEMScene::picctrl_MouseMove(int index)
{
    HoverItem(tagOf(Family::picctrl, index));
}

void ZEMScene::anictrl_MouseMove(int index)
{
    HoverItem(tagOf(Family::anictrl, index));
}

// As long as the three elements of an animation carry the same tag, the move that follows the swap
// from anictrl to anictrl2 gives the same index, and HoverItem returns at once instead of
// flickering.
void ZEMScene::anictrl2_MouseMove(int index)
{
    HoverItem(tagOf(Family::anictrl2, index));
}

void ZEMScene::anictrl3_MouseMove(int index)
{
    HoverItem(tagOf(Family::anictrl3, index));
}

void ZEMScene::labelctrl_MouseMove(int index)
{
    HoverItem(tagOf(Family::labelctrl, index));
}

void ZEMScene::tdctrl_MouseMove(int index)
{
    HoverItem(tagOf(Family::tdctrl, index));
}

void ZEMScene::sysctrl_MouseMove(int index)
{
    HoverItem(tagOf(Family::sysctrl, index));
}

void ZEMScene::Form_MouseMove()
{
    HoverItem(-1);
}

void ZEMScene::Form_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& globalPos)
{
    // The menu may run its own event loop, in which a reload could replace the items or the user
    // close the window. The scope holds reloads back until ShowPopup returns, and its guarded
    // pointer allows for the window being gone by then.
    const HandlerScope scope(*this);
    if (button == Qt::RightButton)
        m_context.menus().ShowPopup(globalPos, this);
}

void ZEMScene::canvasMoved(const CanvasMouse& event)
{
    using Handler = void (ZEMScene::*)(int);
    static constexpr Handler handlers[] = {&ZEMScene::picctrl_MouseMove,   &ZEMScene::anictrl_MouseMove,
                                           &ZEMScene::anictrl2_MouseMove,  &ZEMScene::anictrl3_MouseMove,
                                           &ZEMScene::labelctrl_MouseMove, &ZEMScene::tdctrl_MouseMove,
                                           &ZEMScene::sysctrl_MouseMove};
    // The background has no entry in the table, so it must be ruled out before event.family is
    // used as an index.
    if (event.onBackground())
        Form_MouseMove();
    else
        (this->*handlers[event.family])(event.index);
}

void ZEMScene::canvasDoubleClicked(const CanvasMouse& event)
{
    using Handler = void (ZEMScene::*)(int);
    static constexpr Handler handlers[] = {&ZEMScene::picctrl_DblClick,   &ZEMScene::anictrl_DblClick,
                                           &ZEMScene::anictrl2_DblClick,  &ZEMScene::anictrl3_DblClick,
                                           &ZEMScene::labelctrl_DblClick, &ZEMScene::tdctrl_DblClick,
                                           &ZEMScene::sysctrl_DblClick};
    // Only the left button acts on an item, and a double click on the background does nothing.
    if (!event.onBackground() && event.button == Qt::LeftButton)
        (this->*handlers[event.family])(event.index);
}

void ZEMScene::canvasReleased(const CanvasMouse& event)
{
    if (event.onBackground()) {
        Form_MouseUp(event.button, event.modifiers, event.globalPosition.toPoint());
        // Form_MouseUp has already opened the menu for a right click on the background and takes a
        // scope of its own; going on would open a second menu.
        return;
    }
    // Items open the menu too: on a transparent background they may be all of the scene that
    // takes a click.
    if (event.button == Qt::RightButton) {
        const HandlerScope scope(*this);
        m_context.menus().ShowPopup(event.globalPosition.toPoint(), this);
    }
}

void ZEMScene::canvasFirstPainted()
{
    // The mouse-over and activated pictures, checked while building, are decoded now on worker
    // threads; one shown before its turn is decoded then.
    QTimer::singleShot(0, this, [this] {
        ItemPictures::decodeLater(m_deferred);
        m_deferred.clear();
    });
}

} // namespace zem
