#pragma once

#include <QLabel>
#include <QString>

namespace zem {

// A text element of a scene window: plain text on a transparent background, left-aligned, wrapped at
// word breaks and clipped to its fixed box. Mouse events stop here, as for picture elements.
class TextElement : public QLabel {
    Q_OBJECT
public:
    TextElement(QWidget* parent, int index);

    int index() const { return m_index; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    void setTextColour(const QColor& colour);
    QColor textColour() const;

    void copyTemplate(const TextElement& templ);

signals:
    void doubleClicked(int index);
    void mouseMoved(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_index;
    QString m_tag;
};

} // namespace zem
