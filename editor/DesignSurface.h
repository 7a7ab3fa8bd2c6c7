#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace zem {

class Designmode;

// The client area of the design window: background colour and unscaled picture under all elements.
// Its mouse events go to the window's Form_ handlers, in client twips.
class DesignSurface : public QWidget {
    Q_OBJECT
public:
    explicit DesignSurface(Designmode* owner);

    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return m_colour; }
    void setBackgroundPicture(const QImage& picture);
    const QImage& backgroundPicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Designmode* m_owner;
    QColor m_colour;
    QImage m_picture;
};

// The outline that follows the pointer while an element is dragged.
class DragOutline : public QWidget {
    Q_OBJECT
public:
    explicit DragOutline(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zem
