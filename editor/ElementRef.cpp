/*
 * Looks the element up on its window at each call instead of keeping a pointer to it, so a
 * reference can outlive both.
 */
#include "editor/ElementRef.h"

#include "editor/Designmode.h"

namespace zem {

ElementRef::ElementRef(Designmode* surface, Family family, qint16 index)
    : m_surface(surface), m_family(family), m_index(index)
{
}

const CanvasElement* ElementRef::element() const
{
    // The QPointer reads as null once the window is destroyed, and the default index 0 gives no
    // element.
    return m_surface && m_index > 0 ? m_surface->element(m_family, m_index) : nullptr;
}

QRectF ElementRef::twipsGeometry() const
{
    // Checking element() first also guarantees that m_surface is set.
    return element() ? m_surface->twipsGeometry(m_family, m_index) : QRectF();
}

bool ElementRef::setTwipsWidth(double width) const
{
    return element() && m_surface->setTwipsWidth(m_family, m_index, width);
}

bool ElementRef::operator==(const ElementRef& other) const
{
    return m_surface == other.m_surface && m_family == other.m_family && m_index == other.m_index;
}

bool ElementRef::setTwipsHeight(double height) const
{
    return element() && m_surface->setTwipsHeight(m_family, m_index, height);
}

} // namespace zem
