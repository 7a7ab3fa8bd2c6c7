// The design surface's keyboard. Copy, paste and duplicate are bound elsewhere.
#include "editor/Designmode.h"

#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/ElementMoveGesture.h"
#include "editor/HandleResizeGesture.h"
#include "editor/RubberBandGesture.h"
#include "editor/SceneDocument.h"
#include "editor/menuhost.h"
#include "platform/dialogs/MessageBox.h"

#include <QKeyEvent>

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

bool Designmode::surfaceKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const ItemKeys selection = m_document->selection();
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
        deleteItems(selection);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (held != Qt::NoModifier || selection.size() != 1)
            return false;
        // As "Properties..." on the item's own menu.
        m_context.CurrentKey = selection.front();
        m_menuhost->objprops_Click();
        return true;
    case Qt::Key_Escape:
        if (held != Qt::NoModifier)
            return false;
        // During a drag it calls the drag off, everything back where it was; otherwise it clears the
        // selection.
        if (m_move || m_resize || m_band) {
            cancelGestures();
            return true;
        }
        m_document->setSelection({});
        return true;
    case Qt::Key_A:
        if (held != Qt::ControlModifier)
            return false;
        m_document->setSelection(m_document->keys());
        return true;
    default:
        return false;
    }
    if ((held & ~Qt::ShiftModifier) != Qt::NoModifier || selection.isEmpty())
        return false;
    // A held key's repeats make one undo step with the press that started them.
    if (!autoRepeat || m_keyRun == 0)
        m_keyRun = m_commands->newRun();
    const QPointF delta = direction * (held & Qt::ShiftModifier ? kShiftKeyStepTwips : kKeyStepTwips);
    SceneDocument::Rects after = m_document->rects(selection);
    for (auto& [k, r] : after)
        r.translate(delta);
    if (const Result<void> done = m_commands->setRects(u"Move"_s, after, m_keyRun); !done)
        MessageBox::show(this, done.text());
    return true;
}

void Designmode::deleteItems(const ItemKeys& keys)
{
    if (keys.isEmpty() || !m_document->isOpen())
        return;
    if (MessageBox::show(this, u"Are you sure you wish to delete this object?"_s, MsgButtons::OkCancel,
                         u"Delete object?"_s) != MsgAnswer::Ok)
        return;
    if (const Result<void> done = m_commands->deleteItems(keys); !done)
        MessageBox::show(this, done.text());
}

} // namespace zem
