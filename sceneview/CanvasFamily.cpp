/*
 * Finds a family's element in two steps: index to stacking id through m_ids, then id to its record
 * in the deque.
 */
#include "sceneview/CanvasFamily.h"

namespace zem {

CanvasFamily::CanvasFamily(int id, QString name, Kind kind, const std::deque<CanvasElement>* elements)
    : m_id(id), m_name(std::move(name)), m_kind(kind), m_elements(elements)
{
}

int CanvasFamily::elementId(int index) const
{
    return index >= 0 && index < count() ? m_ids[size_t(index)] : -1;
}

const CanvasElement* CanvasFamily::operator[](int index) const
{
    const int id = elementId(index);
    // The id is also the position in the deque.
    return id >= 0 ? &(*m_elements)[size_t(id)] : nullptr;
}

} // namespace zem
