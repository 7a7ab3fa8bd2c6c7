#pragma once

#include "editor/DesignElement.h"

#include <QList>

#include <map>

namespace zem {

// An indexed family of elements. Index 0 is the hidden template every new element copies; indices
// are handed out by the caller and, once an element is removed, stay free.
class ElementFamily {
public:
    ElementFamily(Family family, DesignElement* templateElement);
    ElementFamily(const ElementFamily&) = delete;
    ElementFamily& operator=(const ElementFamily&) = delete;

    Family family() const { return m_family; }

    // nullptr when no element has that index; index 0 gives the template.
    DesignElement* at(qint16 index) const;
    // A hidden copy of the template, a child of the template's parent. nullptr when the index is not
    // positive or already in use.
    DesignElement* create(qint16 index, ElementEventSink* sink);
    // Deletes the element; false when there is none (the template cannot be removed).
    bool remove(qint16 index);

    // The indices present, template excluded, ascending.
    QList<qint16> indices() const;

private:
    Family m_family;
    DesignElement* m_template;
    std::map<qint16, DesignElement*> m_elements;
};

} // namespace zem
