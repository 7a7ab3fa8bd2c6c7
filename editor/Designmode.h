#pragma once

#include "editor/DesignElement.h"
#include "editor/ElementFamily.h"
#include "editor/WindowMover.h"
#include "platform/graphics/PictureLoader.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneRecords.h"
#include "scene/SceneTypes.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace zem {

class DesignSurface;
class DragOutline;
class ItemDialogMode;
class SceneStore;
class menuhost;
struct EditorContext;
struct SavedItem;
struct SavedScene;

// The editor's main window: the scene at its window rectangle, with its background and one element
// per displayable item. No title bar; the user moves it by its background and sizes it by its border.
// Closing it writes the layout back into the scene file and ends the program.
//
// The property dialogs write the scene file and report what they wrote; the menu commands hand
// that to showItem() / showScene(), which build on the scene load's own element code.
// DesignmodeLoad.cpp loads the scene, DesignmodeShow.cpp shows what a dialog saved,
// DesignmodePlacement.cpp drags and drops elements and opens the context menus; WindowMover moves
// and sizes the window by hand.
class Designmode : public QWidget, private ElementEventSink {
    Q_OBJECT
public:
    explicit Designmode(EditorContext& context, QWidget* parent = nullptr);
    ~Designmode() override;

    // The width of the sizing border around the client area, in pixels.
    static constexpr int kBorderPixels = 4;

    // Loads the scene (LoadScene). False when the file could not be opened or read: the error was
    // shown and the program asked to end; the window must then not be shown.
    bool Form_Load();
    bool LoadScene();
    // Shows the window at the rectangle LoadScene chose.
    void showOnScreen();

    // What a property dialog saved, shown at once. A new item gets its elements at the mode's place;
    // an edited item's element (the mode's index) takes what changed. The scene takes its new
    // background colour and, when it was written, its background picture.
    void showItem(const ItemDialogMode& mode, const SavedItem& saved);
    void showScene(const SavedScene& saved);

    // Background mouse, client twips; buttons 1 left, 2 right.
    void Form_MouseDown(int Button, int Shift, float X, float Y);
    void Form_MouseUp(int Button, int Shift, float X, float Y);
    void Form_DragDrop(DesignElement* Source, float X, float Y);

    // Element mouse, twips relative to the element.
    void objimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y);
    void objhimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objhimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objhimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y);
    void objlimage_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objlimage_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objlimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y);
    void objlabel_MouseDown(qint16 Index, int Button, int Shift, float X, float Y);
    void objlabel_MouseUp(qint16 Index, int Button, int Shift, float X, float Y);
    void objlabel_DragDrop(qint16 Index, DesignElement* Source, float X, float Y);

    // Writes the layout (never cancels the close); then Form_Unload ends the program.
    void Form_QueryUnload();
    void Form_Unload();

    // The element being dragged, or nullptr; the drag ends with the next left-button release.
    DesignElement* dragSource() const { return m_dragSource; }

    // Families and the shared counters' elements.
    ElementFamily& objimage() { return *m_families[0]; }
    ElementFamily& objhimage() { return *m_families[1]; }
    ElementFamily& objlimage() { return *m_families[2]; }
    ElementFamily& objlabel() { return *m_families[3]; }
    ElementFamily& family(Family family) { return *m_families[size_t(family)]; }
    DesignElement* element(Family family, qint16 index) const;
    DesignElement* createElement(Family family, qint16 index);
    bool removeElement(Family family, qint16 index);
    qint16 nextImageIndex();
    qint16 nextLabelIndex();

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
    DesignSurface* surface() const { return m_surface; }

    // The window's outer rectangle in screen twips, as the layout save writes it.
    QRectF windowTwips() const;
    // The outer rectangle LoadScene asked for, in pixels.
    QRect requestedOuterPixels() const { return m_requestedPixels; }

    // Called by the surface around the Form_ handlers, for moving the window by its background.
    void backgroundPressed(const QPoint& globalPos);
    void backgroundDragged(const QPoint& globalPos);
    void backgroundReleased();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void elementMouseDown(DesignElement* element, int button, int shift, float x, float y) override;
    void elementMouseUp(DesignElement* element, int button, int shift, float x, float y,
                        const QPointF& globalPos) override;
    void elementMouseMove(DesignElement* element, const QPoint& globalPos) override;

    void onElementMouseDown(Family family, qint16 index, int button, float x, float y);
    void onElementMouseUp(Family family, qint16 index, int button);
    void onElementDragDrop(Family family, qint16 index, DesignElement* source, float x, float y);
    void finishDrag(const QPointF& globalPos);
    void cancelDrag();

    // An item's elements, from its row: placed where the row says, or for a new item at newAt.
    void loadItem(const ItemRecord& item, const std::optional<QPointF>& newAt = std::nullopt);
    void placeElement(DesignElement* element, const ItemRecord& item);
    void givePicture(DesignElement* element, const PictureSlot& slot, int holder);
    Picture pictureOf(int holder, const PictureSource& source);
    // A label's colour, font and caption.
    void applyLabel(DesignElement* element, ItemType type, const ItemRecord& item);
    void showBackgroundPicture(const GlobalRecord& global);
    QWidget* messageOwner();
    bool fail(const QString& error);

    EditorContext& m_context;
    DesignSurface* m_surface = nullptr;
    DragOutline* m_outline = nullptr;
    menuhost* m_menuhost = nullptr;
    std::array<std::unique_ptr<ElementFamily>, 4> m_families;
    std::unique_ptr<SceneStore> m_store;
    std::array<QByteArray, 3> m_datapic;
    // While a scene loads: its items' pictures, decoding on worker threads as the elements are built,
    // and where the item being loaded finds each of its three in the batch (-1: not there).
    std::unique_ptr<PictureBatch> m_pictureBatch;
    std::array<int, 3> m_batchSlots{-1, -1, -1};
    // Also while a scene loads: the locale its time/date items are formatted with, built once, and
    // the drag outline raised once at the end rather than over every new element (each raise walks
    // all the surface's children).
    std::optional<DateTimeLocale> m_loadLocale;
    bool m_loading = false;

    // Where LoadScene put the window; kept in twips so that an unmoved window writes back what it read.
    QRect m_requestedPixels;
    std::optional<QRectF> m_requestedTwips;

    QPointer<DesignElement> m_dragSource;

    WindowMover m_mover{this, kBorderPixels};

    bool m_unloaded = false;
    int m_exitCode = 0;
};

} // namespace zem
