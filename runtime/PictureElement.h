#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace zem {

// A picture element of a scene window. It draws its picture unscaled at its top-left corner and takes
// the picture's size; without a picture it draws nothing but still takes the mouse, which is what
// makes a hotspot. Mouse events stop here, so the window behind never sees them.
class PictureElement : public QWidget {
    Q_OBJECT
public:
    PictureElement(QWidget* parent, int index);

    int index() const { return m_index; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Takes the picture's natural size, keeping the top-left corner. A null image removes the picture.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

    // A new element of an array starts as a copy of the array's template.
    void copyTemplate(const PictureElement& templ);

signals:
    void doubleClicked(int index);
    void mouseMoved(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_index;
    QString m_tag;
    QImage m_picture;
};

} // namespace zem
