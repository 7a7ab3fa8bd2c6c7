#pragma once

#include "editor/SceneDocument.h"

#include <QUndoCommand>

namespace zem {

// Items' rectangles (client twips) before and after a move or resize, already made and written when
// pushed: the first redo does nothing. Later undos and redos set them in the document, which writes
// them; one that fails makes the step obsolete. Steps of one run (a held arrow key, one Resize dialog)
// merge into one.
class GeometryStep : public QUndoCommand {
public:
    using Rects = SceneDocument::Rects;
    // run: steps with the same non-zero run and the same keys merge; 0 never merges.
    GeometryStep(SceneDocument& document, const QString& text, Rects before, Rects after, int run = 0);

    int id() const override { return m_run == 0 ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override;
    void undo() override;

    const Rects& before() const { return m_before; }
    const Rects& after() const { return m_after; }

private:
    static ItemKeys keysOf(const Rects& rects);

    SceneDocument& m_document;
    Rects m_before;
    Rects m_after;
    int m_run;
    bool m_done = true;
};

} // namespace zem
