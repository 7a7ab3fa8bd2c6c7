#pragma once

#include "scene/ColourText.h"
#include "scene/FontSpec.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace zem {

// The four element families of the design surface.
enum class Family { objimage, objhimage, objlimage, objlabel };

class DesignElement;

// Receives the mouse events of the elements, in twips relative to the element.
class ElementEventSink {
public:
    virtual ~ElementEventSink() = default;
    virtual void elementMouseDown(DesignElement* element, int button, int shift, float x, float y) = 0;
    // globalPos keeps fractions of a pixel, which a scaled screen gives.
    virtual void elementMouseUp(DesignElement* element, int button, int shift, float x, float y,
                                const QPointF& globalPos) = 0;
    // Pointer motion while a button is held; global pixels.
    virtual void elementMouseMove(DesignElement* element, const QPoint& globalPos) = 0;
};

// One element of a family: a picture with a thin border (the three picture families) or a text
// label on a transparent background. Its place and size are kept in twips, so a scene that is
// only opened and closed writes back exactly what it read; the widget shows them rounded to pixels.
class DesignElement : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Picture, Label };

    DesignElement(Family family, qint16 index, ElementEventSink* sink, QWidget* parent);

    Family family() const { return m_family; }
    Kind kind() const { return m_family == Family::objlabel ? Kind::Label : Kind::Picture; }
    qint16 index() const { return m_index; }

    // The item's Key as decimal text; empty on templates.
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    QRectF twipsGeometry() const { return m_twips; }
    double twipsLeft() const { return m_twips.left(); }
    double twipsTop() const { return m_twips.top(); }
    double twipsWidth() const { return m_twips.width(); }
    double twipsHeight() const { return m_twips.height(); }
    void setTwipsGeometry(double left, double top, double width, double height);
    void moveTwips(double left, double top);
    // Sizes below zero are refused (false) and leave the element as it was.
    bool setTwipsWidth(double width);
    bool setTwipsHeight(double height);

    // A picture element takes the picture's natural size (15 twips a pixel) and never stretches it;
    // a null image removes the picture and keeps the size.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    // Labels: text, colour and font (the font is the widget's).
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setForeColour(const QColor& colour);
    // An OLE colour, a system reference resolved now; false (colour unchanged) when it is not valid.
    bool setForeColour(OleColour colour);
    QColor foreColour() const { return m_foreColour; }
    // A stored FontSpec; false (font unchanged) when the text does not parse.
    bool setFontSpec(QStringView text);

    // A new element copies its template: place, size, caption, colour, font and picture; it starts hidden.
    void copyFrom(const DesignElement& other);

    // Client twips of a position given in this element's pixels.
    QPointF twipsAt(const QPointF& localPixels) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyPixelGeometry();

    Family m_family;
    qint16 m_index;
    ElementEventSink* m_sink;
    QString m_tag;
    QRectF m_twips;
    QImage m_picture;
    QString m_caption;
    QColor m_foreColour;
};

// Mouse buttons and modifier keys as the handlers take them: 1 left, 2 right, 4 middle;
// shift 1, control 2, alt 4.
// The font a FontSpec describes; values it cannot carry (a size of 0) keep those of base.
QFont fontFromSpec(const FontSpec& fs, const QFont& base);

int buttonCode(Qt::MouseButton button);
int shiftCode(Qt::KeyboardModifiers modifiers);

} // namespace zem
