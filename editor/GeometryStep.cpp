/*
 * Switches the document between two stored sets of rectangles, with m_done telling whether the
 * later set is in place.
 */
#include "editor/GeometryStep.h"

namespace zem {

GeometryStep::GeometryStep(SceneDocument& document, const QString& text, Rects before, Rects after, int run)
    : QUndoCommand(text), m_document(document), m_before(std::move(before)), m_after(std::move(after)), m_run(run)
{
}

ItemKeys GeometryStep::keysOf(const Rects& rects)
{
    ItemKeys keys;
    keys.reserve(rects.size());
    for (const auto& [key, rect] : rects)
        keys << key;
    return keys;
}

bool GeometryStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const GeometryStep*>(other);
    // The keys are compared as lists, so their order counts too.
    if (next->m_run != m_run || keysOf(next->m_after) != keysOf(m_after))
        return false;
    // m_before stays that of the first step: moves 100 to 115 and 115 to 130 merge, and one undo
    // returns to 100.
    m_after = next->m_after;
    return true;
}

void GeometryStep::redo()
{
    // QUndoStack calls redo on push, and m_done starts out true, so that call ends here.
    if (m_done)
        return;
    m_done = true;
    if (!m_document.setRects(m_after))
        setObsolete(true);
}

void GeometryStep::undo()
{
    m_done = false;
    if (!m_document.setRects(m_before))
        setObsolete(true);
}

} // namespace zem
