#pragma once

#include <QPointF>

namespace zem {

// Where a dropped element's top-left corner goes, in client twips. Nothing is clamped: a corner may
// end up outside the visible area or negative.

// Dropped on the background at drop (client twips), grabbed at grab (twips inside the element).
inline QPointF dropOnBackground(const QPointF& drop, const QPointF& grab)
{
    return drop - grab;
}

// Dropped on an element whose corner is at targetTopLeft, at drop relative to that element.
// This is the same place a drop on the background at that point gives.
inline QPointF dropOnElement(const QPointF& targetTopLeft, const QPointF& drop, const QPointF& grab)
{
    return targetTopLeft + drop - grab;
}

} // namespace zem
