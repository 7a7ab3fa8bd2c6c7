#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cmath>

namespace zem {

// Scenes are laid out in twips; 15 twips make one device-independent pixel, so a scene keeps its
// size under high-DPI scaling.
inline constexpr double kTwipsPerPixel = 15.0;

// Far beyond any screen, and small enough that rectangle arithmetic on the results cannot overflow.
inline constexpr int kMaxScenePixels = 1 << 24;

// Rounds to the nearest pixel. A value out of range (a damaged or hostile file) is clamped, and
// a NaN gives 0.
inline int twipsToPixels(double twips)
{
    const double pixels = twips / kTwipsPerPixel;
    if (std::isnan(pixels))
        return 0;
    if (pixels >= kMaxScenePixels)
        return kMaxScenePixels;
    if (pixels <= -kMaxScenePixels)
        return -kMaxScenePixels;
    return int(std::lround(pixels));
}
inline double pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}
inline QRect twipsToPixels(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
inline QPoint twipsToPixelPoint(double left, double top)
{
    return QPoint(twipsToPixels(left), twipsToPixels(top));
}
inline QSize twipsToPixelSize(double width, double height)
{
    return QSize(twipsToPixels(width), twipsToPixels(height));
}
// Left, top, width and height in twips.
inline QRectF pixelsToTwips(const QRect& pixels)
{
    return QRectF(pixelsToTwips(pixels.x()), pixelsToTwips(pixels.y()), pixelsToTwips(pixels.width()),
                  pixelsToTwips(pixels.height()));
}

} // namespace zem
