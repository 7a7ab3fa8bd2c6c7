#pragma once

#include "sceneview/CanvasPicture.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStaticText>
#include <QString>

namespace zem {

// One element of a scene canvas: a plain record, not a widget. Its family and index name it as the
// programs' element arrays do; its id is its place in the stacking order (later above earlier).
// Changed only through SceneCanvas, which repaints what a change touches.
class CanvasElement {
public:
    int id() const { return m_id; }
    int family() const { return m_family; }
    int index() const { return m_index; }
    const QString& tag() const { return m_tag; }
    const QString& toolTip() const { return m_toolTip; }
    const QString& name() const { return m_name; }
    bool isVisible() const { return m_visible && !m_removed; }
    bool isRemoved() const { return m_removed; }

    QRect geometry() const { return m_rect; }
    QPoint pos() const { return m_rect.topLeft(); }
    QSize size() const { return m_rect.size(); }

    const CanvasPicture& canvasPicture() const { return m_picture; }
    // Decodes a deferred picture now.
    QImage picture() const { return m_picture.image(); }

    bool isText() const { return m_isText; }
    const QString& text() const { return m_text; }
    QColor textColour() const { return m_textColour; }
    const QFont& font() const { return m_font; }

    bool hasBorder() const { return m_border; }
    QAccessible::Role role() const { return m_role; }

private:
    friend class SceneCanvas;

    int m_id = 0;
    int m_family = 0;
    int m_index = 0;
    QString m_tag;
    QString m_toolTip;
    QString m_name;
    QRect m_rect;
    CanvasPicture m_picture;
    QString m_text;
    QColor m_textColour = Qt::black;
    QFont m_font;
    QStaticText m_layout; // laid out once per change of text, font or width
    QRect m_ink;          // where the laid-out text is drawn
    QAccessible::Role m_role = QAccessible::Graphic;
    bool m_isText = false;
    bool m_visible = false;
    bool m_removed = false;
    bool m_border = false;
    bool m_layoutStale = true;
};

} // namespace zem
