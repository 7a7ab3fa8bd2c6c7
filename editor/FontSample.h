#pragma once

#include <QLabel>

namespace zem {

// The sample label of a font box: the face name written in the chosen font. Its font is the one chosen
// and the one saved; a font too large for the box is drawn smaller, to the box's height (and width),
// so that the box keeps the size the dialog's own font gives it.
class FontSample : public QLabel {
    Q_OBJECT
public:
    explicit FontSample(QWidget* box);

    // The font the text is drawn in now: the label's font, or the same face and style made smaller.
    QFont drawnFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zem
