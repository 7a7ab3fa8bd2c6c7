#pragma once

#include "editor/ElementFamily.h"
#include "editor/ItemKey.h"
#include "scene/SceneRecords.h"

#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

namespace zem {

class DesignSurface;
class EditCommands;
class ElementMoveGesture;
class HandleResizeGesture;
class ItemTransfer;
class RubberBandGesture;
class SceneCanvas;
class SceneDocument;
class WindowMover;
class menuhost;
struct CanvasMouse;
struct EditorContext;

// The editor's main window, on the scene document it edits: the scene at its window rectangle, its
// background and one element per item painted by one scene canvas (DesignSurface), the window's
// client area. No title bar; the user moves it by its background and sizes it by the border around
// the canvas (WindowMover). It only shows the document and turns input into the document's changes:
// mouse gestures (ElementMoveGesture, HandleResizeGesture, RubberBandGesture), keys and menu commands
// (menuhost) become EditCommands, each an undo step written at once. Closing it writes the layout
// (the window's rectangle only when the user placed the window) and ends the program.
class Designmode : public QWidget {
    Q_OBJECT
public:
    explicit Designmode(EditorContext& context, QWidget* parent = nullptr);
    ~Designmode() override;

    // The width of the sizing border around the client area, in pixels. It lies outside the
    // scene's rectangle: the window is that rectangle grown by the border on every side.
    static constexpr int kBorderPixels = 4;
    static QMargins borderMargins() { return {kBorderPixels, kBorderPixels, kBorderPixels, kBorderPixels}; }

    // Opens and loads the scene (LoadScene). False when the file could not be opened or read: the
    // error was shown and the program asked to end; the window must then not be shown.
    bool Form_Load();
    bool LoadScene();
    // Shows the window so that its client area lies at the rectangle LoadScene chose.
    void showOnScreen();

    // Background mouse, client twips; buttons 1 left, 2 right.
    void Form_MouseDown(int Button, int Shift, float X, float Y);
    void Form_MouseUp(int Button, int Shift, float X, float Y);
    // The item dragged (Source) dropped on the background.
    void Form_DragDrop(ItemKey Source, float X, float Y);

    // Element mouse, twips relative to the element.
    void objimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objimage_DragDrop(qint16 Index, ItemKey Source, float X, float Y);
    void objhimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objhimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objhimage_DragDrop(qint16 Index, ItemKey Source, float X, float Y);
    void objlimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objlimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objlimage_DragDrop(qint16 Index, ItemKey Source, float X, float Y);
    void objlabel_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objlabel_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objlabel_DragDrop(qint16 Index, ItemKey Source, float X, float Y);

    // Writes the layout (never cancels the close); then Form_Unload ends the program.
    void Form_QueryUnload();
    void Form_Unload();

    SceneDocument* document() const { return m_document; }
    EditCommands* commands() const { return m_commands; }
    DesignSurface* surface() const { return m_surface; }
    SceneCanvas* canvas() const { return m_canvas; }
    menuhost* menus() const { return m_menuhost; }
    // Copy, paste, duplicate and drops.
    ItemTransfer* transfer() const { return m_transfer; }
    WindowMover* mover() const { return m_mover; }
    // The element drag under way, null when none is; it ends with the next left-button release.
    const ElementMoveGesture* moveGesture() const { return m_move.get(); }

    // The scene's rectangle as the layout save writes it: the client area on the screen, in twips.
    QRectF sceneTwips() const;
    // The client area LoadScene asked for, in screen pixels.
    QRect requestedClientPixels() const { return m_requestedClient; }
    // Where the pointer is over the design surface, in client twips; nullopt when it is not over it.
    std::optional<QPointF> pointerTwips() const;

    // The keyboard of the design surface: arrows move the selection (Shift ten times as far), Delete
    // deletes it, Enter opens Item Properties for one item, Escape clears it, Ctrl+A selects all.
    // False when the key is none of these.
    bool surfaceKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // Asks once, then deletes the items as one undo step. A row that is gone gets the internal-error
    // message and nothing is deleted.
    void deleteItems(const ItemKeys& keys);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void canvasPressed(const CanvasMouse& mouse);
    void canvasMoved(const CanvasMouse& mouse);
    void canvasReleased(const CanvasMouse& mouse);
    void onElementMouseDown(Family family, qint16 index, int button, float x, float y);
    void onElementMouseUp(Family family, qint16 index, int button);
    void onElementDragDrop(Family family, qint16 index, ItemKey source, float x, float y);
    // Selection, handle resize and rubber band with the mouse; true when the event was theirs.
    bool gesturePressed(const CanvasMouse& mouse);
    bool gestureMoved(const CanvasMouse& mouse);
    bool gestureReleased(const CanvasMouse& mouse);
    void finishDrag(const QPointF& canvasPos);
    // Every gesture called off: what a drag showed goes back to the document's places.
    void cancelGestures();
    // The dragged items moved so that the source's corner is at corner (client twips).
    void dropMove(ItemKey source, const QPointF& corner);
    // The scene's stored rectangle, or the default one, applied to the window: the one place where
    // LoadScene decides where the window goes.
    void placeWindow(const GlobalRecord& global);
    bool fail(const QString& error);
    // Another program deleted, moved or replaced the file: "Save As..." or "Close".
    void fileGone(const QString& message);

    EditorContext& m_context;
    SceneDocument* m_document;
    EditCommands* m_commands;
    SceneCanvas* m_canvas;
    DesignSurface* m_surface;
    menuhost* m_menuhost;
    ItemTransfer* m_transfer;
    WindowMover* m_mover;

    std::unique_ptr<ElementMoveGesture> m_move;
    std::unique_ptr<HandleResizeGesture> m_resize;
    std::unique_ptr<RubberBandGesture> m_band;
    int m_keyRun = 0;

    // Where LoadScene put the client area; kept in twips so that an unmoved window writes back what it read.
    QRect m_requestedClient;
    std::optional<QRectF> m_requestedTwips;

    bool m_unloaded = false;
    int m_exitCode = 0;
};

} // namespace zem
