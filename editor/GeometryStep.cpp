/*
 * Moves items between two stored sets of rectangles on the surface, and folds steps of the same
 * run into one.
 */
#include "editor/GeometryStep.h"

#include "editor/Designmode.h"

namespace zem {

GeometryStep::GeometryStep(Designmode* surface, const QString& text, Rects before, Rects after, int run)
    : QUndoCommand(text), m_surface(surface), m_before(std::move(before)), m_after(std::move(after)), m_run(run)
{
}

QList<qint32> GeometryStep::keysOf(const Rects& rects)
{
    QList<qint32> keys;
    keys.reserve(rects.size());
    for (const auto& [key, rect] : rects)
        keys << key;
    return keys;
}

bool GeometryStep::mergeWith(const QUndoCommand* other)
{
    // QUndoStack offers only commands with an equal id(), which this cast relies on.
    const auto* next = static_cast<const GeometryStep*>(other);
    // Lists are compared, so the keys must match in order too.
    if (next->m_run != m_run || keysOf(next->m_after) != keysOf(m_after))
        return false;
    // m_before stays: A to B and B to C become A to C, undone at once.
    m_after = next->m_after;
    return true;
}

void GeometryStep::redo()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_surface->applyItemGeometries(m_after))
        setObsolete(true);
}

void GeometryStep::undo()
{
    m_done = false;
    if (!m_surface->applyItemGeometries(m_before))
        setObsolete(true);
}

} // namespace zem
