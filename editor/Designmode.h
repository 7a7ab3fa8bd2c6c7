#pragma once

#include "editor/ElementFamily.h"
#include "editor/ElementRef.h"
#include "editor/WindowMover.h"
#include "platform/graphics/PictureLoader.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneRecords.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasPicture.h"
#include "sceneview/ItemPictures.h"
#include "sceneview/SystemCaptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QUndoStack;

namespace zem {

class CanvasElement;
class CaptionClock;
class ItemTransfer;
class ItemDialogMode;
class SceneCanvas;
class SceneStore;
class menuhost;
struct CanvasMouse;
struct EditorContext;
struct SavedItem;
struct SavedScene;

// The editor's main window: the scene at its window rectangle, with its background and one element
// per displayable item, all painted by one scene canvas, the window's client area. No title bar; the
// user moves it by its background and sizes it by the border around the canvas. Closing it writes
// the layout back into the scene file and ends the program.
//
// The canvas's families objimage, objhimage, objlimage and objlabel hold the elements; each element
// also keeps its place and size in twips here, so that a scene only opened and closed writes back
// exactly what it read (the canvas shows them rounded to pixels, as the runtime rounds them).
//
// The property dialogs write the scene file and report what they wrote; the menu commands hand
// that to showItem() / showScene(), which build on the scene load's own element code.
// DesignmodeLoad.cpp loads the scene, DesignmodeElements.cpp changes elements, DesignmodeShow.cpp
// shows what a dialog saved, DesignmodePlacement.cpp drags and drops elements and opens the context
// menus; WindowMover moves and sizes the window by hand.
//
// Items are selected by Key (DesignmodeSelection.cpp), moved, resized and rubber-banded with the
// mouse (DesignmodeGestures.cpp) and moved, deleted and opened with keys (DesignmodeKeys.cpp). Every
// change of an item or of the scene is an undo step that writes the file at once, and so do its undo
// and redo (DesignmodeSteps.cpp); moves and resizes are also part of the layout written on close.
class Designmode : public QWidget {
    Q_OBJECT
public:
    explicit Designmode(EditorContext& context, QWidget* parent = nullptr);
    ~Designmode() override;

    // The width of the sizing border around the client area, in pixels. It lies outside the
    // scene's rectangle: the window is that rectangle grown by the border on every side.
    static constexpr int kBorderPixels = 4;
    static QMargins borderMargins() { return {kBorderPixels, kBorderPixels, kBorderPixels, kBorderPixels}; }

    // Loads the scene (LoadScene). False when the file could not be opened or read: the error was
    // shown and the program asked to end; the window must then not be shown.
    bool Form_Load();
    bool LoadScene();
    // Shows the window so that its client area lies at the rectangle LoadScene chose.
    void showOnScreen();

    // What a property dialog saved, shown at once. A new item gets its elements at the mode's place;
    // an edited item's element (the mode's index) takes what changed. The scene takes its new
    // background colour and, when it was written, its background picture.
    void showItem(const ItemDialogMode& mode, const SavedItem& saved);
    void showScene(const SavedScene& saved);

    // Background mouse, client twips; buttons 1 left, 2 right.
    void Form_MouseDown(int Button, int Shift, float X, float Y);
    void Form_MouseUp(int Button, int Shift, float X, float Y);
    void Form_DragDrop(const ElementRef& Source, float X, float Y);

    // Element mouse, twips relative to the element.
    void objimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objimage_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y);
    void objhimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objhimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objhimage_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y);
    void objlimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objlimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objlimage_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y);
    void objlabel_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objlabel_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objlabel_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y);

    // Items by Key; the selection frame and handles follow it.
    QList<qint32> selectedKeys() const { return m_selection; }
    void setSelectedKeys(const QList<qint32>& keys);
    // This window's undo steps.
    QUndoStack* undoStack() const { return m_undo; }
    // Every field of an item's row as the surface now shows it (its rectangle as shown, in twips).
    // nullopt with *error on failure.
    std::optional<ItemRecord> currentItem(qint32 key, QString* error);
    // Adds complete rows (keys already taken with SceneStore::takeNewKey) as one undo step named text:
    // written at once in one transaction with every field, shown, and selected. Undo deletes them, redo
    // re-inserts them with the same keys. False (nothing written, the message already shown) on failure.
    bool addItemsStep(const QString& text, const std::vector<ItemRecord>& rows);
    // Sets item rectangles (client twips) as one undo step named text: shown and written at once.
    bool setItemGeometriesStep(const QString& text, const QList<QPair<qint32, QRectF>>& twips);
    // Where the pointer is over the design surface, in client twips; nullopt when it is not over it.
    std::optional<QPointF> pointerTwips() const;
    // An item's rectangle as shown, client twips; nullopt when the surface shows no such item.
    std::optional<QRectF> itemTwips(qint32 key) const;

    // Writes the layout (never cancels the close); then Form_Unload ends the program.
    void Form_QueryUnload();
    void Form_Unload();

    // The element being dragged, null when none is; the drag ends with the next left-button release.
    ElementRef dragSource() const { return m_dragSource; }

    // The element model. element() is the canvas's record (index 0 the family's hidden template),
    // nullptr when the family has no element of that index or it was removed.
    SceneCanvas* canvas() const { return m_canvas; }
    const CanvasElement* element(Family family, qint16 index) const;
    ElementRef elementRef(Family family, qint16 index) { return ElementRef(this, family, index); }
    // The indices present, template excluded, ascending.
    QList<qint16> indices(Family family) const;
    // A hidden copy of the family's template at index. False when the index is not positive or not
    // above every index the family has given: indices are never reused.
    bool createElement(Family family, qint16 index);
    // False when there is no such element (the template cannot be removed).
    bool removeElement(Family family, qint16 index);
    qint16 nextImageIndex();
    qint16 nextLabelIndex();

    // Place and size in client twips; the canvas shows them rounded to pixels.
    QRectF twipsGeometry(Family family, qint16 index) const;
    void setTwipsGeometry(Family family, qint16 index, const QRectF& twips);
    void moveTwips(Family family, qint16 index, double left, double top);
    // Sizes below zero are refused (false) and leave the element as it was. An item's element takes
    // the size as an undo step written at once; the changes of one Resize dialog make one step.
    bool setTwipsWidth(Family family, qint16 index, double width);
    bool setTwipsHeight(Family family, qint16 index, double height);
    // A picture element takes the picture's natural size (15 twips a pixel) and never stretches it;
    // a null picture removes the picture and keeps the size.
    void setPicture(Family family, qint16 index, const CanvasPicture& picture);

    void setBackgroundColour(const QColor& colour);
    // False (colour unchanged) for an invalid OLE value.
    bool setBackgroundColour(OleColour colour);
    QColor backgroundColour() const;
    // A null image removes the picture.
    void setBackgroundPicture(const QImage& picture);
    QImage backgroundPicture() const;

    // The embedded pictures of the row last read: BGPic while Global is read, then ItmPicture,
    // ItmHPicture and ItmLPicture of each Items row.
    const std::array<QByteArray, 3>& datapic() const { return m_datapic; }

    SceneStore* store() const { return m_store.get(); }
    menuhost* menus() const { return m_menuhost; }
    // Copy, paste, duplicate and drops.
    ItemTransfer* transfer() const { return m_transfer; }

    // The scene's rectangle as the layout save writes it: the client area on the screen, in twips.
    QRectF sceneTwips() const;
    // The client area LoadScene asked for, in screen pixels.
    QRect requestedClientPixels() const { return m_requestedClient; }

    // The keyboard of the design surface: arrows move the selection (Shift ten times as far), Delete
    // deletes it, Enter opens Item Properties for one item, Escape clears it, Ctrl+A selects all.
    // False when the key is none of these.
    bool surfaceKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // Asks once, then deletes the items (rows and elements) as one undo step. A row that is gone
    // gets the internal-error message and nothing is deleted.
    void deleteItemsStep(QList<qint32> keys);
    // The undo steps of the property dialogs: the row (or Global row) before the dialog and what it saved.
    void addedItemStep(qint32 key);
    void itemPropertiesStep(const ItemRecord& before, qint32 key);
    void scenePropertiesStep(const GlobalRecord& before, const SavedScene& saved);
    // The Resize dialog's changes of one opening make one undo step.
    void startResizeRun() { m_resizeRun = ++m_runs; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct ReadRows;
    // The element that shows an item: objlabel, or objimage with an animation's state elements of the
    // same index beside it.
    struct ItemElement {
        Family family;
        qint16 index;
    };
    friend class GeometryStep;

    // Writes the rectangles at once and shows them; false (nothing changed, the message shown) when
    // the file refuses them.
    bool applyItemGeometries(const QList<QPair<qint32, QRectF>>& twips);
    // Applies after (shown and written) and pushes the step from before; a non-zero run merges with
    // the step before it of the same run.
    bool pushGeometries(const QString& text, const QList<QPair<qint32, QRectF>>& before,
                        const QList<QPair<qint32, QRectF>>& after, int run = 0);
    QList<QPair<qint32, QRectF>> shownGeometries(const QList<qint32>& keys) const;
    void resizeTo(Family family, qint16 index, const QRectF& twips);
    // An item's row written again (every field but Key and the rectangle) and shown anew.
    bool rewriteItem(const ItemRecord& row);
    // The Key an element shows, nullopt for one without a Key.
    std::optional<qint32> keyOf(Family family, qint16 index) const;
    // The items a drop of source moves: the selection when source belongs to it.
    QList<qint32> dropGroup(qint32 key) const;
    void dropMove(const ElementRef& source, const QPointF& corner);

    // Selection, handle resize and rubber band with the mouse; true when the press was theirs.
    bool gesturePressed(const CanvasMouse& mouse);
    bool gestureMoved(const CanvasMouse& mouse);
    bool gestureReleased(const CanvasMouse& mouse);
    // A press on an element: the selection it makes before a drag.
    bool selectOnPress(qint32 key, Qt::KeyboardModifiers modifiers);
    void prepareMove(qint32 key);
    // Snapping, in canvas pixels, against the other items and the window; unchanged when disabled.
    struct SnapResult {
        QRectF rect;
        QList<QLineF> guides;
    };
    SnapResult snapMoved(const QRectF& pixels, const QList<QRectF>& others, bool enabled) const;
    SnapResult snapResized(const QRectF& pixels, Qt::Edges edges, const QList<QRectF>& others, bool enabled) const;
    double snapReach() const;
    // The visible items' frames but those of moving.
    QList<QRectF> snapTargets(const QList<qint32>& moving) const;
    void showMovePreview(const QPointF& canvasPos, bool snap);
    void showHandleCursor(const QPointF& canvasPos);
    void endGesture();
    // Rows written and shown; removed from the file and the surface. False with the message shown.
    bool insertItems(const std::vector<ItemRecord>& rows);
    bool removeItems(QList<qint32> keys);
    // The items' elements leave the surface (and the selection).
    void forgetItems(const QList<qint32>& keys);
    // Shows an item's rectangle on all its elements.
    void showItemTwips(qint32 key, const QRectF& twips);
    // The background colour of a scene that names none.
    QColor defaultBackgroundColour() const;
    std::optional<ItemElement> itemElement(qint32 key) const;
    // The row's rectangle set to the one the surface shows for it, in whole twips.
    void takeShownRect(ItemRecord& row) const;
    void updateOverlay();

    // The scene's stored rectangle, or the default one, applied to the window: the one place where
    // LoadScene decides where the window goes.
    void placeWindow(const GlobalRecord& global);
    void loadRows(ReadRows& rows);

    void canvasPressed(const CanvasMouse& mouse);
    void canvasMoved(const CanvasMouse& mouse);
    void canvasReleased(const CanvasMouse& mouse);
    // A mouse event on an element, in twips relative to the element's corner.
    QPointF twipsInElement(const CanvasMouse& mouse) const;
    // Where a canvas mouse event is, in canvas pixels (fractions kept).
    QPointF canvasPosition(const CanvasMouse& mouse) const;
    void elementMouseDown(Family family, qint16 index, int button, int shift, float x, float y);
    void elementMouseUp(Family family, qint16 index, int button, int shift, float x, float y);
    void elementDragDrop(Family family, qint16 index, const ElementRef& source, float x, float y);
    void onElementMouseDown(Family family, qint16 index, int button, float x, float y);
    void onElementMouseUp(Family family, qint16 index, int button);
    void onElementDragDrop(Family family, qint16 index, const ElementRef& source, float x, float y);
    void finishDrag(const QPointF& canvasPos);
    void cancelDrag();

    // An item's elements, from its row: placed where the row says, or for a new item at newAt.
    void loadItem(const ItemRecord& item, const std::optional<QPointF>& newAt = std::nullopt);
    void placeElement(Family family, qint16 index, const ItemRecord& item);
    void givePicture(Family family, qint16 index, const PictureSlot& slot, int holder);
    ItemPictures::Result pictureOf(int holder, const PictureSource& source);
    // A label's colour, font and caption.
    void applyLabel(qint16 index, ItemType type, const ItemRecord& item);
    // A System Info label shows its text now, and again each second.
    void showSystemCaption(qint16 index, const QString& pattern);
    void showBackgroundPicture(const GlobalRecord& global);
    QWidget* messageOwner();
    bool fail(const QString& error);

    EditorContext& m_context;
    SceneCanvas* m_canvas = nullptr;
    menuhost* m_menuhost = nullptr;
    ItemTransfer* m_transfer = nullptr;
    // Each family's elements' places and sizes in twips, by index.
    std::array<std::vector<QRectF>, 4> m_twips;
    std::unique_ptr<SceneStore> m_store;
    std::array<QByteArray, 3> m_datapic;
    // While a scene loads: the pictures of the rows being built, decoding on worker threads, and the
    // row being built among them; the locale and the moment its time/date items are formatted with,
    // and the captions of the patterns seen so far; the fonts of the FontSpecs seen so far.
    ItemPictures* m_loadPictures = nullptr;
    size_t m_loadRow = 0;
    std::optional<DateTimeLocale> m_loadLocale;
    QDateTime m_loadTime;
    QHash<QString, QString> m_loadCaptions;
    QHash<QString, QFont> m_loadFonts;
    // The System Info labels' patterns, refreshed each second while there are any.
    SystemCaptions m_systemCaptions;
    CaptionClock* m_systemClock = nullptr;

    // Where LoadScene put the client area; kept in twips so that an unmoved window writes back what
    // it read.
    QRect m_requestedClient;
    std::optional<QRectF> m_requestedTwips;

    ElementRef m_dragSource;

    QHash<qint32, ItemElement> m_itemElements; // by Key
    QList<qint32> m_selection;
    QList<qint32> m_frameKeys; // the selection frames' items, in the overlay's order
    QUndoStack* m_undo = nullptr;
    int m_runs = 0;
    int m_keyRun = 0;
    int m_resizeRun = 0;

    // What a held left button does beyond the drag of an element.
    struct Gesture {
        enum class Kind { None, Move, Resize, Band };
        Kind kind = Kind::None;
        QPointF pressAt;                    // canvas pixels
        QList<QPair<qint32, QRectF>> start; // the moved or resized items, twips
        QList<QRect> frames;                // their frames at the start, pixels
        QRectF bounds;                      // the moved frames' bounding rectangle, pixels
        QList<QRectF> others;               // what they snap to, pixels
        int grid = 0;                       // the snapping grid, pixels
        Qt::Edges edges;
        QRectF resized;     // the resized item now, twips
        QPointF snapShift;  // pixels the last snap added to the move
        QList<qint32> kept; // a rubber band adds to these
    };
    Gesture m_gesture;
    QList<qint32> m_dropKeys;
    QPointF m_dropShift; // twips

    WindowMover m_mover{this, kBorderPixels};

    bool m_unloaded = false;
    int m_exitCode = 0;
};

} // namespace zem
