#pragma once

#include "runtime/ZEMScene.h"
#include "sceneview/SceneCanvas.h"

#include <QTest>

namespace zem::test {

// Mouse input on an element of a scene window's canvas, at the element's centre.
inline void doubleClickElement(ZEMScene* window, const CanvasElement* element, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseDClick(window->canvas(), button, {}, element->geometry().center());
}

inline void clickElement(ZEMScene* window, const CanvasElement* element, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(window->canvas(), button, {}, element->geometry().center());
}

} // namespace zem::test
