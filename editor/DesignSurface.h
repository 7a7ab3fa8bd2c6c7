#pragma once

#include "editor/ElementFamily.h"
#include "editor/ItemKey.h"
#include "platform/graphics/PictureLoader.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneRecords.h"
#include "sceneview/CanvasPicture.h"
#include "sceneview/ItemPictures.h"
#include "sceneview/SystemCaptions.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zem {

class CanvasElement;
class CaptionClock;
class SceneCanvas;
class SceneDocument;
struct EditorContext;
struct SavedItem;
struct SavedScene;

// What the design window shows of its scene document: the scene canvas's element families objimage,
// objhimage, objlimage and objlabel, one element per item (an animation's state elements beside it at
// the same index), the background, and the selection frames. It follows the document's signals; the
// places and sizes come from the document, in twips, shown rounded to pixels as the runtime rounds
// them. A picture element takes its picture's natural size, which the document adopts as the item's.
class DesignSurface : public QObject {
    Q_OBJECT
public:
    // The element that shows an item.
    struct Shown {
        Family family;
        qint16 index;
    };

    DesignSurface(SceneCanvas* canvas, SceneDocument& document, EditorContext& context, QWidget* window);
    ~DesignSurface() override;

    // Loading: rows as the document hands them over, their pictures decoding a batch at a time on
    // worker threads while the next batch is read.
    void beginLoad();
    void loadRow(ItemRecord& row);
    // built: whether the rows read and not built yet are built; a load that failed drops them.
    void endLoad(bool built);
    // The Global row's background colour and picture.
    void showGlobal(const GlobalRecord& global);

    SceneCanvas* canvas() const { return m_canvas; }
    // The canvas's record (index 0 the family's hidden template); nullptr when the family has no
    // element of that index or it was removed.
    const CanvasElement* element(Family family, qint16 index) const;
    // The indices present, template excluded, ascending.
    QList<qint16> indices(Family family) const;
    // A hidden copy of the family's template at index. False when the index is not positive or not
    // above every index the family has given: indices are never reused.
    bool createElement(Family family, qint16 index);
    // The item an element shows; nullopt for a template or an element of none.
    std::optional<ItemKey> keyOf(Family family, qint16 index) const;
    std::optional<Shown> elementOf(ItemKey key) const;

    // An element's place and size in client twips, as the surface shows it.
    QRectF twipsGeometry(Family family, qint16 index) const;
    // Shows an element elsewhere without changing the document (previews, hidden state elements).
    void setTwipsGeometry(Family family, qint16 index, const QRectF& twips);
    // Shows an item's rectangle on all its elements, without changing the document.
    void showItemTwips(ItemKey key, const QRectF& twips);
    // A picture element takes the picture's natural size (15 twips a pixel) and never stretches it; a
    // null picture removes the picture and keeps the size.
    void setPicture(Family family, qint16 index, const CanvasPicture& picture);

    // The visible items' frames but those of moving, in canvas pixels: what a drag snaps to.
    QList<QRectF> frames(const ItemKeys& except) const;
    // The selected items in the order their frames are drawn.
    const ItemKeys& frameKeys() const { return m_frameKeys; }
    void updateOverlay();

    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const;
    void setBackgroundPicture(const QImage& picture);
    QImage backgroundPicture() const;
    // The background colour of a scene that names none.
    QColor defaultBackgroundColour() const;

    // The embedded pictures of the row last read: BGPic while Global is read, then ItmPicture,
    // ItmHPicture and ItmLPicture of each Items row.
    const std::array<QByteArray, 3>& datapic() const { return m_datapic; }
    void clearDatapic() { m_datapic = {}; }

private:
    struct Batches;

    void itemsAdded(const std::vector<ItemRecord>& rows);
    void itemsRemoved(const ItemKeys& keys);
    void itemsMoved(const ItemKeys& keys);
    void itemChanged(const SavedItem& change);
    void sceneChanged(const SavedScene& change);
    void buildBatch();

    void removeElement(Family family, qint16 index);
    // An item's elements, from its row, at the place the document has for it; created, a new item
    // from Item Properties.
    void loadItem(const ItemRecord& item, bool created = false);
    void givePicture(Family family, qint16 index, const PictureSlot& slot, int holder);
    ItemPictures::Result pictureOf(int holder, const PictureSource& source);
    // A label's colour, font and caption.
    void applyLabel(qint16 index, ItemType type, const ItemRecord& item);
    // A System Info label shows its text now, and again each second.
    void showSystemCaption(qint16 index, const QString& pattern);
    void showBackgroundPicture(const GlobalRecord& global);
    QWidget* messageOwner() const;

    SceneCanvas* m_canvas;
    SceneDocument& m_document;
    EditorContext& m_context;
    QWidget* m_window;
    // Each family's elements' places and sizes in twips, by index.
    std::array<std::vector<QRectF>, 4> m_twips;
    QHash<ItemKey, Shown> m_shown;
    ItemKeys m_frameKeys;
    std::array<QByteArray, 3> m_datapic;

    // While a scene loads: the rows read, the pictures of the batch being built and the row among
    // them; the locale and the moment its time/date items are formatted with, the captions of the
    // patterns seen so far and the fonts of the FontSpecs seen so far.
    std::unique_ptr<Batches> m_batches;
    ItemPictures* m_loadPictures = nullptr;
    size_t m_loadRow = 0;
    std::optional<DateTimeLocale> m_loadLocale;
    QDateTime m_loadTime;
    QHash<QString, QString> m_loadCaptions;
    QHash<QString, QFont> m_loadFonts;
    // The System Info labels' patterns, refreshed each second while there are any.
    SystemCaptions m_systemCaptions;
    CaptionClock* m_systemClock = nullptr;
};

} // namespace zem
