#pragma once

#include <QWidget>

#include <vector>

namespace zem {

// An indexed array of elements on one window. Element 0 is a hidden template that never shows an
// item; each new element copies it and takes the next index. Elements are never removed; the window
// owns them as its children.
template<typename Element> class ElementArray {
public:
    explicit ElementArray(QWidget* window) : m_window(window) { m_elements.push_back(new Element(window, 0)); }

    Element* templ() const { return m_elements.front(); }
    int count() const { return int(m_elements.size()); }
    // nullptr for an index that names no element.
    Element* operator[](int index) const { return index >= 0 && index < count() ? m_elements[size_t(index)] : nullptr; }

    Element* create()
    {
        auto* element = new Element(m_window, count());
        element->copyTemplate(*templ());
        m_elements.push_back(element);
        return element;
    }

private:
    QWidget* m_window;
    std::vector<Element*> m_elements;
};

} // namespace zem
