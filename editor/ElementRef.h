#pragma once

#include "editor/ElementFamily.h"

#include <QPointer>
#include <QRectF>
#include <QtGlobal>

namespace zem {

class CanvasElement;
class Designmode;

// An element of the design surface as a menu command or a dialog holds on to it: its family and
// index on the window that shows it. Null once the element or the window is gone.
class ElementRef {
public:
    ElementRef() = default;
    ElementRef(Designmode* surface, Family family, qint16 index);

    explicit operator bool() const { return element() != nullptr; }
    Family family() const { return m_family; }
    qint16 index() const { return m_index; }
    // The canvas's record of it; nullptr once it is gone.
    const CanvasElement* element() const;

    // Place and size in client twips. A size below zero is refused (false) and changes nothing.
    QRectF twipsGeometry() const;
    bool setTwipsWidth(double width) const;
    bool setTwipsHeight(double height) const;

    bool operator==(const ElementRef& other) const;

private:
    QPointer<Designmode> m_surface;
    Family m_family = Family::objimage;
    qint16 m_index = 0;
};

} // namespace zem
