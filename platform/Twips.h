#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

namespace zem {

// Scenes are laid out in twips; 15 twips make one device-independent pixel, so a scene keeps its
// size under high-DPI scaling.
inline constexpr double kTwipsPerPixel = 15.0;

inline int twipsToPixels(double twips)
{
    return int(std::lround(twips / kTwipsPerPixel));
}
inline double pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}
inline QRect twipsToPixels(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace zem
