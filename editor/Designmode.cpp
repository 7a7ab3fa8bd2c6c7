#include "editor/Designmode.h"

#include "editor/DesignSurface.h"
#include "editor/DropPlacement.h"
#include "editor/EditorApp.h"
#include "editor/EditorContext.h"
#include "editor/ItemDialogMode.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"
#include "editor/menuhost.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "platform/window/WindowPlacement.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <QtMath>

#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Until the scene says otherwise: a client area of 5205 x 3930 twips whose origin is 60 twips in
// from the screen's top-left corner, so the outer corner sits at the corner of the screen.
constexpr int kDefaultClientWidth = 347;  // 5205 twips
constexpr int kDefaultClientHeight = 262; // 3930 twips

// Template place and size of each family, in twips.
struct TemplateGeometry {
    double left, top, width, height;
};
constexpr TemplateGeometry kTemplates[4] = {
    {120, 1080, 375, 375},  // objimage
    {600, 1080, 375, 375},  // objhimage
    {1080, 1080, 375, 375}, // objlimage
    {120, 720, 2295, 255},  // objlabel
};

DesignElement* elementOf(QWidget* widget, QWidget* surface)
{
    while (widget && widget != surface) {
        if (auto* element = qobject_cast<DesignElement*>(widget))
            return element;
        widget = widget->parentWidget();
    }
    return nullptr;
}

} // namespace

Designmode::Designmode(EditorContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_context(context)
{
    setWindowTitle(QString());
    setMouseTracking(true);
    setMinimumSize(2 * kBorderPixels + 1, 2 * kBorderPixels + 1);

    m_surface = new DesignSurface(this);
    m_surface->setBackgroundColour(systemColour(15).value_or(palette().color(QPalette::Button)));

    const Family families[4] = {Family::objimage, Family::objhimage, Family::objlimage, Family::objlabel};
    for (int i = 0; i < 4; ++i) {
        auto* tmpl = new DesignElement(families[i], 0, this, m_surface);
        tmpl->setTwipsGeometry(kTemplates[i].left, kTemplates[i].top, kTemplates[i].width, kTemplates[i].height);
        m_families[size_t(i)] = std::make_unique<ElementFamily>(families[i], tmpl);
    }
    DesignElement* labelTemplate = objlabel().at(0);
    labelTemplate->setCaption(u"Label1"_s);
    labelTemplate->setForeColour(systemColour(18).value_or(Qt::black));

    m_outline = new DragOutline(m_surface);
    m_menuhost = new menuhost(m_context, this);

    const QRect outer(0, 0, kDefaultClientWidth + 2 * kBorderPixels, kDefaultClientHeight + 2 * kBorderPixels);
    m_requestedPixels = outer;
    setGeometry(outer);
}

Designmode::~Designmode() = default;

bool Designmode::Form_Load()
{
    return LoadScene();
}

bool Designmode::fail(const QString& error)
{
    MessageBox::show(nullptr, error);
    m_unloaded = true; // nothing of this file may be written back
    endProgram(1);
    return false;
}

bool Designmode::LoadScene()
{
    m_context.LabelCount = 0;
    m_context.ImageCount = 0;

    QString error;
    m_store = SceneStore::open(m_context.ScenePath, SceneStore::Mode::ReadWrite, &error);
    if (!m_store)
        return fail(error);
    const std::optional<GlobalRecord> global = m_store->readGlobal(&error);
    if (!global)
        return fail(error);
    m_datapic = {global->bgPic.value_or(QByteArray()), QByteArray(), QByteArray()};

    // Only SceneTop decides whether the scene has a stored rectangle; a missing companion keeps
    // the default for that one value.
    if (global->sceneTop) {
        const QRect def = m_requestedPixels;
        const QRectF twips(global->sceneLeft ? double(*global->sceneLeft) : pixelsToTwips(def.left()),
                           double(*global->sceneTop),
                           global->sceneWidth ? double(*global->sceneWidth) : pixelsToTwips(def.width()),
                           global->sceneHeight ? double(*global->sceneHeight) : pixelsToTwips(def.height()));
        m_requestedTwips = twips;
        m_requestedPixels = QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()),
                                  qMax(minimumWidth(), twipsToPixels(twips.width())),
                                  qMax(minimumHeight(), twipsToPixels(twips.height())));
        setGeometry(m_requestedPixels);
    }

    if (global->bgColor && !global->bgColor->isEmpty()) {
        // A colour that is no number keeps the default rather than ending the editor.
        if (const std::optional<OleColour> colour = parseColourText(*global->bgColor))
            setBackgroundColour(*colour);
    }

    showBackgroundPicture(*global);

    std::vector<ItemRecord> items;
    if (!m_store->readItems(&items, &error))
        return fail(error);
    // The pictures loadItem will ask for, decoded together on worker threads.
    std::vector<PictureSource> sources;
    std::vector<std::array<int, 3>> itemSlots(items.size(), {-1, -1, -1});
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        if (!item.itmType)
            continue;
        const ItemType type = ItemType(*item.itmType);
        const int slotCount = type == ItemType::Picture ? 1 : type == ItemType::Animation ? 3 : 0;
        for (int slot = 0; slot < slotCount; ++slot) {
            const PictureSlot picture = item.pictureSlot(slot);
            PictureSource source;
            if (picture.isEmbedded()) {
                source.bytes = picture.picture.value_or(QByteArray());
                if (source.bytes.isEmpty())
                    continue;
            } else {
                source.isFile = true;
                source.path = picture.path.value_or(QString());
                if (source.path.isEmpty())
                    continue;
            }
            itemSlots[i][size_t(slot)] = int(sources.size());
            sources.push_back(std::move(source));
        }
    }
    m_pictureBatch = std::make_unique<PictureBatch>(std::move(sources));
    m_loadLocale = DateTimeLocale::system();
    m_loading = true;
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        m_datapic = {item.itmPicture.value_or(QByteArray()), item.itmHPicture.value_or(QByteArray()),
                     item.itmLPicture.value_or(QByteArray())};
        m_batchSlots = itemSlots[i];
        loadItem(item);
    }
    m_batchSlots = {-1, -1, -1};
    m_pictureBatch.reset();
    m_loadLocale.reset();
    m_loading = false;
    m_outline->raise();
    update();
    return true;
}

void Designmode::loadItem(const ItemRecord& item, const std::optional<QPointF>& newAt)
{
    if (!item.itmType)
        return;
    const ItemType type = ItemType(*item.itmType);
    const QString tag = QString::number(item.key);
    // A new item goes to the spot that was right-clicked; a picture element keeps its template's
    // size there until its picture gives it one.
    auto place = [&](DesignElement* e, bool sizedByPicture) {
        if (!newAt)
            placeElement(e, item);
        else if (sizedByPicture)
            e->moveTwips(newAt->x(), newAt->y());
        else
            e->setTwipsGeometry(newAt->x(), newAt->y(), item.itmWidth ? double(*item.itmWidth) : e->twipsWidth(),
                                item.itmHeight ? double(*item.itmHeight) : e->twipsHeight());
    };
    switch (type) {
    case ItemType::Hotspot:
    case ItemType::Picture: {
        DesignElement* e = createElement(Family::objimage, nextImageIndex());
        if (!e)
            return;
        place(e, type == ItemType::Picture);
        if (type == ItemType::Picture)
            givePicture(e, item.pictureSlot(0), 0);
        e->setVisible(true);
        e->setTag(tag);
        return;
    }
    case ItemType::Animation: {
        const qint16 index = nextImageIndex();
        DesignElement* main = createElement(Family::objimage, index);
        DesignElement* over = createElement(Family::objhimage, index);
        DesignElement* active = createElement(Family::objlimage, index);
        if (!main || !over || !active)
            return;
        place(main, true);
        place(over, true);
        place(active, true);
        givePicture(main, item.pictureSlot(0), 0);
        main->setVisible(true);
        main->setTag(tag);
        // A new item's state elements only keep the three families in step; they get their pictures
        // and tags when the scene is next loaded.
        if (newAt)
            return;
        givePicture(over, item.pictureSlot(1), 1);
        givePicture(active, item.pictureSlot(2), 2);
        over->setTag(tag);
        active->setTag(tag);
        return;
    }
    case ItemType::Text:
    case ItemType::TimeDate: {
        DesignElement* e = createElement(Family::objlabel, nextLabelIndex());
        if (!e)
            return;
        place(e, false);
        applyLabel(e, type, item);
        e->setTag(tag);
        e->setVisible(true);
        return;
    }
    }
}

void Designmode::placeElement(DesignElement* element, const ItemRecord& item)
{
    // Only ItmLeft decides; a Null among the other three keeps the template's value for it.
    if (!item.itmLeft)
        return;
    element->setTwipsGeometry(*item.itmLeft, item.itmTop ? double(*item.itmTop) : element->twipsTop(),
                              item.itmWidth ? double(*item.itmWidth) : element->twipsWidth(),
                              item.itmHeight ? double(*item.itmHeight) : element->twipsHeight());
}

void Designmode::givePicture(DesignElement* element, const PictureSlot& slot, int holder)
{
    if (slot.isEmbedded()) {
        // Bytes that are no picture leave the element empty, as an empty embedded picture does.
        const Picture picture =
            pictureOf(holder, PictureSource{false, QString(), slot.picture.value_or(QByteArray())});
        element->setPicture(picture.loaded() ? picture.image : QImage());
        return;
    }
    const QString path = slot.path.value_or(QString());
    const Picture picture = pictureOf(holder, PictureSource{true, path, QByteArray()});
    if (picture.failed()) {
        MessageBox::show(messageOwner(), u"Picture not found: "_s + path);
        return;
    }
    if (picture.loaded())
        element->setPicture(picture.image);
}

Picture Designmode::pictureOf(int holder, const PictureSource& source)
{
    const int at = m_batchSlots[size_t(holder)];
    if (m_pictureBatch && at >= 0)
        return m_pictureBatch->take(at);
    return source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
}

void Designmode::applyLabel(DesignElement* element, ItemType type, const ItemRecord& item)
{
    // Values that do not convert keep the element's.
    if (item.itmTextColor) {
        if (const std::optional<OleColour> colour = parseColourText(*item.itmTextColor))
            element->setForeColour(*colour);
    }
    if (item.itmFont)
        element->setFontSpec(*item.itmFont);
    if (type == ItemType::Text) {
        element->setCaption(item.itmString.value_or(QString()));
    } else {
        // A snapshot: the design surface never refreshes it.
        element->setCaption(FormatDateTime(QDateTime::currentDateTime(), item.itmString.value_or(QString()),
                                           m_loadLocale ? *m_loadLocale : DateTimeLocale::system()));
    }
}

void Designmode::showBackgroundPicture(const GlobalRecord& global)
{
    if (global.bgEmbedded.value_or(false)) {
        const Picture picture = loadPictureBytes(global.bgPic.value_or(QByteArray()));
        setBackgroundPicture(picture.loaded() ? picture.image : QImage());
    } else if (global.bgPath && !global.bgPath->isEmpty()) {
        const Picture picture = loadPictureFile(*global.bgPath);
        if (picture.loaded())
            setBackgroundPicture(picture.image);
        else
            MessageBox::show(messageOwner(), u"Picture not found: "_s + *global.bgPath);
    } else {
        setBackgroundPicture(QImage());
    }
}

QWidget* Designmode::messageOwner()
{
    // While the scene loads the window is not on screen yet, and cannot own a message box.
    return isVisible() ? this : nullptr;
}

void Designmode::showItem(const ItemDialogMode& mode, const SavedItem& saved)
{
    if (mode.adds()) {
        ItemRecord item = saved.row;
        item.itmType = qint16(saved.type);
        loadItem(item, QPointF(mode.x(), mode.y()));
        return;
    }
    const qint16 index = mode.elementIndex();
    if (index == 0)
        return;
    // A changed picture replaces the element's, also by none when it cannot be read.
    auto showSlot = [&](Family family, int slot) {
        if (DesignElement* e = element(family, index)) {
            e->setPicture(QImage());
            givePicture(e, saved.row.pictureSlot(slot), slot);
        }
    };
    switch (saved.type) {
    case ItemType::Hotspot:
        return;
    case ItemType::Picture:
        if (saved.wroteSlot(0))
            showSlot(Family::objimage, 0);
        return;
    case ItemType::Animation:
        // Each picture goes to its own element, so the surface shows the inactive one; a slot saved
        // as it was leaves its element alone.
        if (saved.changedSlots[0])
            showSlot(Family::objimage, 0);
        if (saved.changedSlots[1])
            showSlot(Family::objhimage, 1);
        if (saved.changedSlots[2])
            showSlot(Family::objlimage, 2);
        return;
    case ItemType::Text:
    case ItemType::TimeDate:
        if (DesignElement* e = element(Family::objlabel, index))
            applyLabel(e, saved.type, saved.row);
        return;
    }
}

void Designmode::showScene(const SavedScene& saved)
{
    if (saved.row.bgColor) {
        if (const std::optional<OleColour> colour = parseColourText(*saved.row.bgColor))
            setBackgroundColour(*colour);
    }
    if (saved.wroteBackgroundPicture())
        showBackgroundPicture(saved.row);
}

void Designmode::showOnScreen()
{
    placeTopLevel(this, m_requestedPixels);
    show();
}

// --- elements ------------------------------------------------------------------------------

DesignElement* Designmode::element(Family which, qint16 index) const
{
    return m_families[size_t(which)]->at(index);
}

DesignElement* Designmode::createElement(Family which, qint16 index)
{
    DesignElement* e = family(which).create(index, this);
    if (e && !m_loading)
        m_outline->raise();
    return e;
}

bool Designmode::removeElement(Family which, qint16 index)
{
    DesignElement* e = element(which, index);
    if (index == 0 || !e)
        return false;
    if (e == m_dragSource)
        cancelDrag();
    return family(which).remove(index);
}

qint16 Designmode::nextImageIndex()
{
    // At the top of the range no index is left; creating at 0 fails.
    if (m_context.ImageCount == std::numeric_limits<qint16>::max())
        return 0;
    return ++m_context.ImageCount;
}

qint16 Designmode::nextLabelIndex()
{
    if (m_context.LabelCount == std::numeric_limits<qint16>::max())
        return 0;
    return ++m_context.LabelCount;
}

void Designmode::setBackgroundColour(const QColor& colour)
{
    m_surface->setBackgroundColour(colour);
}

bool Designmode::setBackgroundColour(OleColour colour)
{
    const std::optional<QColor> resolved = resolveOleColour(colour);
    if (!resolved)
        return false;
    m_surface->setBackgroundColour(*resolved);
    return true;
}

QColor Designmode::backgroundColour() const
{
    return m_surface->backgroundColour();
}

void Designmode::setBackgroundPicture(const QImage& picture)
{
    m_surface->setBackgroundPicture(picture);
}

QImage Designmode::backgroundPicture() const
{
    return m_surface->backgroundPicture();
}

// --- mouse on the background -----------------------------------------------------------------

void Designmode::backgroundPressed(const QPoint& globalPos)
{
    m_pressGlobal = globalPos;
}

void Designmode::backgroundDragged(const QPoint& globalPos)
{
    if (m_manualMove)
        move(m_moveStart + (globalPos - m_pressGlobal));
}

void Designmode::backgroundReleased()
{
    m_manualMove = false;
}

void Designmode::Form_MouseDown(int Button, int, float, float)
{
    if (Button != 1)
        return;
    // The window manager moves the window as if its title bar were dragged; without one we follow
    // the pointer ourselves until the button is released.
    QWindow* window = windowHandle();
    if (window && window->startSystemMove())
        return;
    m_manualMove = true;
    m_moveStart = pos();
}

void Designmode::Form_MouseUp(int Button, int, float X, float Y)
{
    if (Button != 2)
        return;
    m_context.NewItemX = X;
    m_context.NewItemY = Y;
    m_menuhost->showMenu(m_menuhost->mnupopup());
}

void Designmode::Form_DragDrop(DesignElement* Source, float X, float Y)
{
    if (!Source)
        return;
    const QPointF corner = dropOnBackground(QPointF(X, Y), QPointF(m_context.GrabX, m_context.GrabY));
    Source->moveTwips(corner.x(), corner.y());
}

// --- mouse on elements -----------------------------------------------------------------------

void Designmode::elementMouseDown(DesignElement* element, int button, int shift, float x, float y)
{
    switch (element->family()) {
    case Family::objimage:
        return objimage_MouseDown(element->index(), button, shift, x, y);
    case Family::objhimage:
        return objhimage_MouseDown(element->index(), button, shift, x, y);
    case Family::objlimage:
        return objlimage_MouseDown(element->index(), button, shift, x, y);
    case Family::objlabel:
        return objlabel_MouseDown(element->index(), button, shift, x, y);
    }
}

void Designmode::elementMouseUp(DesignElement* element, int button, int shift, float x, float y,
                                const QPointF& globalPos)
{
    // A left release ends a drag, wherever the pointer is; it is no click of its own.
    if (button == 1) {
        if (m_dragSource == element)
            finishDrag(globalPos);
        return;
    }
    switch (element->family()) {
    case Family::objimage:
        return objimage_MouseUp(element->index(), button, shift, x, y);
    case Family::objhimage:
        return objhimage_MouseUp(element->index(), button, shift, x, y);
    case Family::objlimage:
        return objlimage_MouseUp(element->index(), button, shift, x, y);
    case Family::objlabel:
        return objlabel_MouseUp(element->index(), button, shift, x, y);
    }
}

void Designmode::elementMouseMove(DesignElement* element, const QPoint& globalPos)
{
    if (!m_dragSource || m_dragSource != element)
        return;
    const QPoint p = m_surface->mapFromGlobal(globalPos);
    m_outline->move(p.x() - twipsToPixels(m_context.GrabX), p.y() - twipsToPixels(m_context.GrabY));
    if (!m_outline->isVisible()) {
        m_outline->raise();
        m_outline->show();
    }
}

void Designmode::onElementMouseDown(Family which, qint16 index, int button, float x, float y)
{
    if (button != 1)
        return;
    DesignElement* e = element(which, index);
    if (!e)
        return;
    m_context.GrabX = x;
    m_context.GrabY = y;
    m_dragSource = e;
    // The outline takes the element's size; the element itself stays until the drop.
    m_outline->setGeometry(e->geometry());
}

void Designmode::onElementMouseUp(Family which, qint16 index, int button)
{
    if (button != 2)
        return;
    DesignElement* e = element(which, index);
    if (!e)
        return;
    m_context.CurrentKey = e->tag();
    m_context.CurrentIndex = index;
    m_context.CurrentElement = e;
    m_menuhost->showMenu(m_menuhost->oc());
}

void Designmode::onElementDragDrop(Family which, qint16 index, DesignElement* source, float x, float y)
{
    DesignElement* target = element(which, index);
    if (!source || !target)
        return;
    const QPointF corner =
        dropOnElement(target->twipsGeometry().topLeft(), QPointF(x, y), QPointF(m_context.GrabX, m_context.GrabY));
    source->moveTwips(corner.x(), corner.y());
}

void Designmode::finishDrag(const QPointF& globalPos)
{
    QPointer<DesignElement> source = m_dragSource;
    cancelDrag();
    if (!source)
        return;
    // The drop point keeps its fraction of a pixel (a scaled screen); the pixel under it decides
    // what it was dropped on.
    const QPointF exact = m_surface->mapFromGlobal(globalPos);
    const QPoint p(qFloor(exact.x()), qFloor(exact.y()));
    if (!m_surface->rect().contains(p))
        return; // outside the client area: nothing moves
    if (QGuiApplication::topLevelAt(m_surface->mapToGlobal(p)) != windowHandle())
        return; // over another window
    const QPointF twips = exact * kTwipsPerPixel;
    if (DesignElement* target = elementOf(m_surface->childAt(p), m_surface)) {
        const float x = float(twips.x() - target->twipsLeft());
        const float y = float(twips.y() - target->twipsTop());
        switch (target->family()) {
        case Family::objimage:
            return objimage_DragDrop(target->index(), source, x, y);
        case Family::objhimage:
            return objhimage_DragDrop(target->index(), source, x, y);
        case Family::objlimage:
            return objlimage_DragDrop(target->index(), source, x, y);
        case Family::objlabel:
            return objlabel_DragDrop(target->index(), source, x, y);
        }
    }
    Form_DragDrop(source, float(twips.x()), float(twips.y()));
}

void Designmode::cancelDrag()
{
    m_dragSource = nullptr;
    m_outline->hide();
}

void Designmode::objimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objimage, Index, Button, X, Y);
}
void Designmode::objimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objimage, Index, Button);
}
void Designmode::objimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
{
    onElementDragDrop(Family::objimage, Index, Source, X, Y);
}
void Designmode::objhimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objhimage, Index, Button, X, Y);
}
void Designmode::objhimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objhimage, Index, Button);
}
void Designmode::objhimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
{
    onElementDragDrop(Family::objhimage, Index, Source, X, Y);
}
void Designmode::objlimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objlimage, Index, Button, X, Y);
}
void Designmode::objlimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objlimage, Index, Button);
}
void Designmode::objlimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
{
    onElementDragDrop(Family::objlimage, Index, Source, X, Y);
}
void Designmode::objlabel_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objlabel, Index, Button, X, Y);
}
void Designmode::objlabel_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objlabel, Index, Button);
}
void Designmode::objlabel_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
{
    onElementDragDrop(Family::objlabel, Index, Source, X, Y);
}

// --- closing ---------------------------------------------------------------------------------

QRectF Designmode::windowTwips() const
{
    // Frameless, so the outer rectangle is the geometry. Qt's frame margins are not to be trusted
    // here: under a reparenting window manager they can come out as nonsense (a 1 x 1 "frame").
    const QRect outer = geometry();
    if (m_requestedTwips && outer == m_requestedPixels)
        return *m_requestedTwips;
    return QRectF(pixelsToTwips(outer.x()), pixelsToTwips(outer.y()), pixelsToTwips(outer.width()),
                  pixelsToTwips(outer.height()));
}

void Designmode::Form_QueryUnload()
{
    m_datapic = {};
    if (!m_store)
        return;
    std::vector<SceneStore::ElementRect> rects;
    auto collect = [&rects](ElementFamily& fam) {
        for (qint16 index : fam.indices()) {
            const DesignElement* e = fam.at(index);
            bool ok = false;
            const qint32 key = e->tag().toInt(&ok);
            if (!ok)
                continue;
            rects.push_back({key, e->twipsLeft(), e->twipsTop(), e->twipsWidth(), e->twipsHeight()});
        }
    };
    collect(objlabel());
    collect(objimage());

    SceneStore::LayoutOutcome outcome;
    QString error;
    if (!m_store->saveLayout(windowTwips(), rects, &outcome, &error)) {
        MessageBox::show(this, error);
        m_exitCode = 1;
    }
}

void Designmode::Form_Unload()
{
    endProgram(m_exitCode);
}

void Designmode::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_unloaded)
        return;
    m_unloaded = true;
    cancelDrag();
    Form_QueryUnload();
    Form_Unload();
}

// --- the sizing border -----------------------------------------------------------------------

void Designmode::resizeEvent(QResizeEvent*)
{
    m_surface->setGeometry(rect().adjusted(kBorderPixels, kBorderPixels, -kBorderPixels, -kBorderPixels));
}

void Designmode::paintEvent(QPaintEvent*)
{
    // A raised frame in the button face colours, like a sizing border.
    QPainter painter(this);
    const QColor face = systemColour(15).value_or(palette().color(QPalette::Button));
    painter.fillRect(rect(), face);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(systemColour(22).value_or(face.lighter(120)));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(systemColour(21).value_or(Qt::black));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter.setPen(systemColour(20).value_or(Qt::white));
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(systemColour(16).value_or(Qt::darkGray));
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
}

Qt::Edges Designmode::edgesAt(const QPoint& pos) const
{
    // Corners reach a little along the edges, so diagonal sizing is easy to hit.
    constexpr int corner = 16;
    Qt::Edges edges;
    const bool inLeft = pos.x() < kBorderPixels;
    const bool inRight = pos.x() >= width() - kBorderPixels;
    const bool inTop = pos.y() < kBorderPixels;
    const bool inBottom = pos.y() >= height() - kBorderPixels;
    if (!(inLeft || inRight || inTop || inBottom))
        return edges;
    if (inLeft || ((inTop || inBottom) && pos.x() < corner))
        edges |= Qt::LeftEdge;
    if (inRight || ((inTop || inBottom) && pos.x() >= width() - corner))
        edges |= Qt::RightEdge;
    if (inTop || ((inLeft || inRight) && pos.y() < corner))
        edges |= Qt::TopEdge;
    if (inBottom || ((inLeft || inRight) && pos.y() >= height() - corner))
        edges |= Qt::BottomEdge;
    return edges;
}

void Designmode::updateBorderCursor(const QPoint& pos)
{
    const Qt::Edges e = edgesAt(pos);
    if ((e & Qt::LeftEdge && e & Qt::TopEdge) || (e & Qt::RightEdge && e & Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if ((e & Qt::RightEdge && e & Qt::TopEdge) || (e & Qt::LeftEdge && e & Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (e & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (e & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void Designmode::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (!edges)
        return;
    QWindow* window = windowHandle();
    if (window && window->startSystemResize(edges))
        return;
    m_resizeEdges = edges;
    m_resizeStart = geometry();
    m_pressGlobal = event->globalPosition().toPoint();
}

void Designmode::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_resizeEdges) {
        updateBorderCursor(event->position().toPoint());
        return;
    }
    const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
    QRect g = m_resizeStart;
    if (m_resizeEdges & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + d.x(), g.right() + 1 - minimumWidth()));
    if (m_resizeEdges & Qt::RightEdge)
        g.setRight(qMax(g.right() + d.x(), g.left() + minimumWidth() - 1));
    if (m_resizeEdges & Qt::TopEdge)
        g.setTop(qMin(g.top() + d.y(), g.bottom() + 1 - minimumHeight()));
    if (m_resizeEdges & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + d.y(), g.top() + minimumHeight() - 1));
    setGeometry(g);
}

void Designmode::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_resizeEdges = {};
}

} // namespace zem
