/*
 * Keeps one family's elements by index, with the template apart under index 0 as the model new
 * elements are copied from.
 */
#include "editor/ElementFamily.h"

namespace zem {

ElementFamily::ElementFamily(Family family, DesignElement* templateElement)
    : m_family(family), m_template(templateElement)
{
}

DesignElement* ElementFamily::at(qint16 index) const
{
    if (index == 0)
        return m_template;
    const auto it = m_elements.find(index);
    return it == m_elements.end() ? nullptr : it->second;
}

DesignElement* ElementFamily::create(qint16 index, ElementEventSink* sink)
{
    // Refusing a taken index up front means the emplace below finds the slot free.
    if (index <= 0 || m_elements.count(index) != 0)
        return nullptr;
    auto* element = new DesignElement(m_family, index, sink, m_template->parentWidget());
    element->copyFrom(*m_template);
    m_elements.emplace(index, element);
    return element;
}

bool ElementFamily::remove(qint16 index)
{
    const auto it = m_elements.find(index);
    if (it == m_elements.end())
        return false;
    // The map holds plain pointers, so erasing the entry alone would leave the element alive on
    // its parent widget.
    delete it->second;
    m_elements.erase(it);
    return true;
}

QList<qint16> ElementFamily::indices() const
{
    QList<qint16> result;
    for (const auto& [index, element] : m_elements)
        result << index;
    return result;
}

} // namespace zem
