#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace zem {

// Where a window goes as a surface anchored to the top-left corner of one output: the output (an
// index into outputs, their places in the layout) and its margins from that corner.
struct LayerPlace {
    int output = -1; // -1: no outputs
    QPoint margins;
};

// The output a window at rect (layout coordinates, device-independent pixels) falls on: the one it
// covers most; covering none, the nearest, and among as near ones the first listed.
LayerPlace placeOnOutputs(const QRect& rect, const QList<QRect>& outputs);

} // namespace zem
