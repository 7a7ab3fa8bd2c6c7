#pragma once

#include <QImage>
#include <QSize>

namespace zem::demo {

// Everything the demo scenes show is drawn here; nothing is taken from elsewhere.

enum class Glyph { Terminal, Globe, NewWindow, Switch, Run, Power, Close, Back };
// The three pictures of an animation: as it rests, under the mouse, and while its action runs.
enum class IconState { Inactive, MouseOver, Activated };

inline constexpr int kIconSize = 64;

QImage drawIcon(Glyph glyph, IconState state);

QImage drawMainBackground(const QSize& size);
QImage drawSecondBackground(const QSize& size);

} // namespace zem::demo
