#pragma once

#include <QList>
#include <QRect>

namespace zem {

// How much of a window must lie on one screen's available area for it to stay where it is: a corner
// this size can be grabbed and shows that the window is there. A smaller window needs all of itself.
inline constexpr int kMinimumOnScreenPixels = 48;

// Where a top-level window with the outer rectangle wanted shows on screens with these available
// areas (device-independent pixels): where it is when enough of it lies on one area, otherwise on
// the nearest area, at its size, moved the least that puts it inside that area. A window larger than
// the area puts its top-left corner on the area's top-left corner. No areas: where it is.
QRect fitOnScreens(const QRect& wanted, const QList<QRect>& areas);

// The available areas of the screens the application has now.
QList<QRect> availableScreenAreas();

} // namespace zem
