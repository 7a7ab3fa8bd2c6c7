#pragma once

#include "scene/ColourText.h"

#include <QFrame>

namespace zem {

// A picture box used as a colour swatch: it keeps the OLE colour as given, system references
// included, and paints it resolved to the current system colour.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    ColourSwatch(OleColour colour, QWidget* parent);

    OleColour colour() const { return m_colour; }
    // An invalid value is refused (false) and the swatch keeps its colour.
    bool setColour(OleColour colour);
    // The colour as painted now.
    QColor shownColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OleColour m_colour;
};

} // namespace zem
