#pragma once

#include "scene/SceneRecords.h"

#include <QList>
#include <QString>

namespace zem {

// How far a window system reaches, in twips: X11 keeps a window's place and size in 16 bits of pixels
// (15 twips each), so a place beyond it lies off every screen and a size beyond it cannot be made.
inline constexpr qint64 kWindowReachTwips = 32767 * 15;

// A value of the scene's window rectangle that no window can take.
struct WindowRectFinding {
    GlobalField field;
    qint32 value;
    // A width or height of 0 or less, or beyond reach; otherwise a left or top beyond reach.
    bool isSize() const { return field == GlobalField::SceneWidth || field == GlobalField::SceneHeight; }
    // "SceneWidth 0 leaves the window no width", for a reader of the file.
    QString text() const;
};

// The findings of a Global row's window rectangle, in field order. None when the row lacks one of
// the four values: the window then keeps its own place and size, and none of them is used.
QList<WindowRectFinding> windowRectFindings(const GlobalRecord& global);

} // namespace zem
