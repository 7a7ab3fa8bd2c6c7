#pragma once

#include <QList>
#include <QPair>
#include <QRectF>
#include <QUndoCommand>

namespace zem {

class Designmode;

// Items' rectangles (client twips, by Key) before and after a move or resize, already shown and
// written when pushed. Steps of one run (a held arrow key, one Resize dialog) merge into one.
class GeometryStep : public QUndoCommand {
public:
    using Rects = QList<QPair<qint32, QRectF>>;
    // run: steps with the same non-zero run and the same keys merge; 0 never merges.
    GeometryStep(Designmode* surface, const QString& text, Rects before, Rects after, int run = 0);

    int id() const override { return m_run == 0 ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override;
    void undo() override;

    const Rects& before() const { return m_before; }
    const Rects& after() const { return m_after; }

private:
    static QList<qint32> keysOf(const Rects& rects);

    Designmode* m_surface;
    Rects m_before;
    Rects m_after;
    int m_run;
    bool m_done = true;
};

} // namespace zem
