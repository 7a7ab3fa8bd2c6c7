#pragma once

#include "scene/ColourText.h"

#include <QFrame>

namespace zem {

// Windows' name of a system colour index ("Menu text" for 7).
QString systemColourName(int index);

// A picture box used as a colour swatch: it keeps the OLE colour as given, system references
// included, and paints it resolved to the current system colour, with a folded corner and the system
// colour's name as its tooltip. A colour that resolves to nothing is hatched, never taken for white.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    ColourSwatch(OleColour colour, QWidget* parent);

    OleColour colour() const { return m_colour; }
    // An invalid value is refused (false) and the swatch keeps its colour.
    bool setColour(OleColour colour);
    // The colour as painted now.
    QColor shownColour() const;
    // False when the colour resolves to no colour at all.
    bool holdsColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateToolTip();

    OleColour m_colour;
};

} // namespace zem
