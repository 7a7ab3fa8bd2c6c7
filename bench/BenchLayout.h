#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace zem::bench {

// Where the generated scenes put their window and items, in pixels. The generator, the floor and
// the bench programs share it, so every figure is measured over the same pictures in the same places.
inline constexpr QRect kWindowPixels(40, 40, 1200, 800);
inline constexpr int kCell = 40;
inline constexpr int kIconPixels = 32;

// The kind of item i in a mixed scene, in the order the stored item types use.
enum class Kind { Hotspot, PictureEmbedded, PictureLinked, Animation, Text, TimeDate };
Kind kindOf(int i);
// Animations alternate between embedded and linked pictures.
bool animationLinked(int i);

// One cell of a grid over the window; cells are reused, a little shifted, beyond one screenful.
QRect itemRect(int i);

// Item i's picture in one of the three states of an animation (0 inactive, 1 mouse-over, 2 activated).
QImage itemPicture(int i, int state = 0);

} // namespace zem::bench
