#pragma once

#include <QPushButton>
#include <QRectF>

namespace zem {

// A "..." button in the right end of the box it serves (a text box, a colour swatch, a font box), as
// a child of that box: it keeps the insets from the box's right, top and bottom edges that the form
// gives, is as tall as the box leaves it and at least as wide as the form says, wider when its text
// needs it. A text box keeps its text clear of it.
class DotsButton : public QPushButton {
    Q_OBJECT
public:
    // The places of the box and of the button in the form, in twips. What else the box shows, if
    // anything, fills the box before the button.
    DotsButton(QWidget* box, const QRectF& boxTwips, const QRectF& buttonTwips, QWidget* before = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_formWidth;
    int m_rightInset;
};

} // namespace zem
