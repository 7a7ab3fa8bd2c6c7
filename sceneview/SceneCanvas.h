#pragma once

#include "sceneview/CanvasElement.h"
#include "sceneview/CanvasFamily.h"
#include "sceneview/CanvasMouse.h"
#include "sceneview/CanvasOverlay.h"
#include "sceneview/ElementGrid.h"

#include <QHash>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

namespace zem {

// The one widget of a scene window that paints the background and every element. Elements are
// records in families (element arrays); the canvas keeps them in stacking order, finds the topmost
// visible one under the pointer through a grid, repaints only the rectangles a change touches,
// shows each element's tooltip and pointer, and exposes visible elements to assistive technology.
// Mouse events come out as signals naming the element and the position relative to it.
class SceneCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SceneCanvas(QWidget* parent = nullptr);
    ~SceneCanvas() override;

    // A new family with its hidden template at index 0. The cursor shows over its elements.
    int addFamily(const QString& name, CanvasFamily::Kind kind, const QCursor& cursor = {});
    const CanvasFamily& family(int id) const { return m_families[size_t(id)]; }
    int familyCount() const { return int(m_families.size()); }

    // Adds the next element of the family, a hidden copy of its template on top of every other
    // element; returns its index.
    int createElement(int family);
    // The same at a given index, for families kept in step with another: the indices skipped name no
    // element. -1 (nothing made) when the family has given that index or a higher one already.
    int createElement(int family, int index);
    // The element leaves the canvas; its index is not given again.
    void removeElement(int family, int index);
    // Every element but the templates leaves the canvas, and each family counts from 1 again: for
    // building the scene anew in the same canvas.
    void clearElements();
    const CanvasElement* element(int family, int index) const { return m_families[size_t(family)][index]; }
    const CanvasElement* elementById(int id) const;
    int elementCount() const { return int(m_elements.size()); }

    void setElementGeometry(int family, int index, const QRect& rect);
    void setElementVisible(int family, int index, bool visible);
    // A picture gives the element its natural size, keeping the top-left corner; a null picture
    // keeps the size and draws nothing.
    void setElementPicture(int family, int index, const CanvasPicture& picture);
    void setElementText(int family, int index, const QString& text);
    void setElementTextColour(int family, int index, const QColor& colour);
    void setElementFont(int family, int index, const QFont& font);
    void setElementToolTip(int family, int index, const QString& toolTip);
    void setElementTag(int family, int index, const QString& tag);
    void setElementBorder(int family, int index, bool border);
    void setElementRole(int family, int index, QAccessible::Role role);
    // What assistive technology calls an element that has no tooltip and, being a picture or an
    // empty caption, no text to be read either.
    void setElementName(int family, int index, const QString& name);

    void setBackground(const QColor& colour, const QImage& picture);
    QColor backgroundColour() const { return m_backColour; }
    const QImage& backgroundPicture() const { return m_backPicture; }
    // Without its colour, the background is left clear: only the background picture and the
    // elements are drawn, with their alpha, over nothing (fully transparent pixels).
    void setBackgroundColourShown(bool shown);
    bool backgroundColourShown() const { return m_colourShown; }
    // Where, within area, what the canvas draws without its background colour is not fully
    // transparent: the background picture's and the visible elements' pixels with any alpha, a
    // caption's text where its glyphs cover pixels, and the border of a bordered element.
    QRegion opaqueRegion(const QRect& area);
    QRegion opaqueRegion() { return opaqueRegion(rect()); }

    // The topmost visible element at a canvas position, or nullptr over the bare background.
    const CanvasElement* elementAt(const QPoint& position) const;
    // The busy pointer over the whole canvas, elements included.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // A rectangle outlined above every element, in black and white lines drawn inside it, as while
    // an element is dragged; nullopt hides it.
    void setDragOutline(const std::optional<QRect>& rect);
    std::optional<QRect> dragOutline() const { return m_outline; }
    // Selection frames with their handles, a rubber band and guides, above every element and the
    // drag outline.
    void setOverlay(const CanvasOverlay& overlay);
    const CanvasOverlay& overlay() const { return m_overlay; }
    // The visible elements whose rectangles touch rect, in stacking order.
    std::vector<const CanvasElement*> elementsIn(const QRect& rect) const;

    // Paints what changed since the last paint at once, before returning.
    void paintChangesNow();
    // The default action of an element: the same signal as a left double-click on it.
    void activateElement(int id);

    // The visible elements in stacking order, as assistive technology sees the canvas's children.
    const std::vector<int>& visibleElements() const;

signals:
    void mousePressed(const zem::CanvasMouse& event);
    void mouseMoved(const zem::CanvasMouse& event);
    void mouseReleased(const zem::CanvasMouse& event);
    void mouseDoubleClicked(const zem::CanvasMouse& event);
    // After any change of an element's place, visibility, picture, text, colour or font.
    void elementChanged(int elementId);
    // Once, after the canvas painted for the first time.
    void firstPainted();
    // What is drawn in the area (canvas coordinates) has changed or is about to be repainted.
    void areaChanged(const QRect& area);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CanvasElement& at(int family, int index);
    void changed(const QRect& area);
    void touched(const CanvasElement& element) { emit elementChanged(element.m_id); }
    void moveInGrid(CanvasElement& element, const QRect& rect);
    void visibilityChanged(const CanvasElement& element);
    // The background picture and the elements in the exposed rectangle; no colour, no outline.
    void paintContent(QPainter& painter, const QRect& exposed);
    void paintElement(QPainter& painter, CanvasElement& element);
    static void paintOutline(QPainter& painter, const QRect& outline);
    void paintOverlay(QPainter& painter);
    void layOut(CanvasElement& element);
    // Where a laid-out caption's text is drawn, within its box.
    static QRect inkRect(const CanvasElement& element);
    CanvasMouse mouseEvent(const QMouseEvent* event, int elementId);
    void updateCursor(const QPoint& position);
    bool showToolTip(const QPoint& position, const QPoint& globalPosition);

    std::deque<CanvasElement> m_elements; // by stacking id; templates included
    std::vector<CanvasFamily> m_families;
    ElementGrid m_grid;
    QColor m_backColour;
    QImage m_backPicture;
    bool m_colourShown = true;
    QRegion m_pending;         // what changed since the last paint
    bool m_allPending = false; // the whole canvas is to be repainted
    std::optional<QRect> m_outline;
    CanvasOverlay m_overlay;
    int m_grab = -1; // the element a held button was pressed on; -1 the background
    bool m_grabbing = false;
    int m_cursorFamily = -2; // the family whose pointer shows; -1 the background's
    bool m_busy = false;
    bool m_painted = false;
    QPoint m_pointer{-1, -1}; // where the last mouse event was
    struct SharedLayout {
        int width;
        QFont font;
        QStaticText layout;
        QRect ink; // relative to the caption's corner
    };
    QHash<QString, std::vector<SharedLayout>> m_recentLayouts; // laid out since the last paint
    mutable std::vector<int> m_visible;
    mutable bool m_visibleStale = true;
};

} // namespace zem
