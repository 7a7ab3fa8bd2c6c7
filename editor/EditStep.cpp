/*
 * Runs the stored functions, while m_done, true from the start, swallows the redo that
 * QUndoStack::push makes.
 */
#include "editor/EditStep.h"

namespace zem {

EditStep::EditStep(const QString& text, Change redo, Change undo)
    : QUndoCommand(text), m_redo(std::move(redo)), m_undo(std::move(undo))
{
}

void EditStep::redo()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_redo())
        setObsolete(true);
}

void EditStep::undo()
{
    m_done = false;
    if (!m_undo())
        setObsolete(true);
}

} // namespace zem
