#pragma once

#include "scene/ColourText.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

namespace zem {

// A line drawn on the about box, in twips, with an OLE colour resolved when it is painted.
struct AboutLine {
    QPoint from;
    QPoint to;
    OleColour colour;
    int widthPixels = 1;
};

// What the two programs' about boxes differ in: texts, picture, the place of the second
// description and the two lines.
struct AboutVariant {
    enum class Product { Runtime, Editor };

    Product product = Product::Runtime;
    QString label1;
    QString description0;
    QString description1;
    QRect description1Twips; // left, top, width, height
    std::array<AboutLine, 2> lines;

    static AboutVariant runtime();
    static AboutVariant editor();
};

} // namespace zem
