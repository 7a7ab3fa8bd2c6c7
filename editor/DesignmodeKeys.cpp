// The design surface's keyboard. Copy, paste and duplicate are bound elsewhere.
#include "editor/Designmode.h"

#include "editor/EditorContext.h"
#include "editor/menuhost.h"

#include <QKeyEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Arrow keys move by one pixel, with Shift by ten.
constexpr double kKeyStepTwips = 15;
constexpr double kShiftKeyStepTwips = 150;

} // namespace

// Keys the surface does not use go to QWidget, which ignores them so that they can reach the
// parent widget.
void Designmode::keyPressEvent(QKeyEvent* event)
{
    if (surfaceKey(event->key(), event->modifiers(), event->isAutoRepeat()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Returns whether the key was used. Arrow keys only set a direction in the switch and share the
// code after it; the other keys act and return inside it.
bool Designmode::surfaceKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // Keys on the numeric pad carry this modifier, and without the mask they would fail the exact
    // comparisons below.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    QPointF direction;
    switch (key) {
    case Qt::Key_Left:
        direction = {-1, 0};
        break;
    case Qt::Key_Right:
        direction = {1, 0};
        break;
    case Qt::Key_Up:
        direction = {0, -1};
        break;
    case Qt::Key_Down:
        direction = {0, 1};
        break;
    case Qt::Key_Delete:
        if (held != Qt::NoModifier)
            return false;
        deleteItemsStep(m_selection);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (held != Qt::NoModifier || m_selection.size() != 1)
            return false;
        const std::optional<ItemElement> shown = itemElement(m_selection.front());
        if (!shown)
            return false;
        // As "Properties..." on the item's own menu.
        m_context.CurrentKey = QString::number(m_selection.front());
        m_context.CurrentIndex = shown->index;
        m_context.CurrentElement = elementRef(shown->family, shown->index);
        // The click takes no argument, so the context's three fields must name the item first.
        m_menuhost->objprops_Click();
        return true;
    }
    case Qt::Key_Escape:
        if (held != Qt::NoModifier)
            return false;
        setSelectedKeys({});
        return true;
    case Qt::Key_A: {
        if (held != Qt::ControlModifier)
            return false;
        QList<qint32> keys = m_itemElements.keys();
        // Sorted so that the selection's order follows the keys and not the container.
        std::sort(keys.begin(), keys.end());
        setSelectedKeys(keys);
        return true;
    }
    default:
        return false;
    }
    // Shift is the one modifier an arrow may have. With nothing selected the key counts as unused.
    if ((held & ~Qt::ShiftModifier) != Qt::NoModifier || m_selection.isEmpty())
        return false;
    // A held key's repeats make one undo step with the press that started them.
    if (!autoRepeat || m_keyRun == 0)
        m_keyRun = ++m_runs;
    // Shift with Left gives (-150, 0), ten pixels to the left.
    const QPointF delta = direction * (held & Qt::ShiftModifier ? kShiftKeyStepTwips : kKeyStepTwips);
    const QList<QPair<qint32, QRectF>> before = shownGeometries(m_selection);
    QList<QPair<qint32, QRectF>> after;
    // Moved in twips without snapping, so an item at 100 goes to 115 and keeps its offset from
    // whole pixels.
    for (const auto& [k, r] : before)
        after.append({k, r.translated(delta)});
    pushGeometries(u"Move"_s, before, after, m_keyRun);
    return true;
}

} // namespace zem
