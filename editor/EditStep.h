#pragma once

#include <QUndoCommand>

#include <functional>

namespace zem {

// An undo step whose change has been made (and written) already when it is pushed: the first redo
// does nothing. Later undos and redos run the two functions, which write at once; one that fails
// (its message shown) makes the step obsolete, so the stack drops it rather than pretend it holds.
class EditStep : public QUndoCommand {
public:
    using Change = std::function<bool()>;
    EditStep(const QString& text, Change redo, Change undo);

    void redo() override;
    void undo() override;

private:
    Change m_redo;
    Change m_undo;
    bool m_done = true;
};

} // namespace zem
