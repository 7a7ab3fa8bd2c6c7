// Direct editing on a loaded scene: what one step costs with every item selected, and what one mouse
// move of a drag costs with every other item a snapping target.
//   zem_bench_edit SCENE.zem [RUNS]
// Prints one line per run: select_all_ms (Ctrl+A), key_move_ms (one arrow press: every rectangle
// written in one transaction and shown), undo_ms, redo_ms, drag_move_us (mean of 200 mouse moves of a
// one-item drag, snapping on: the handler + the repaint it asks for), drag_move_group_us (the same
// with every item selected), resize_move_us (200 moves of a handle), delete_ms (Delete with every
// item selected) and undo_delete_ms (every row written back and its elements built again).
#include "editor/Designmode.h"
#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/ModalPropertyDialogs.h"
#include "editor/SceneDocument.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/ProcessShellBackend.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QUndoStack>

#include <cstdio>
#include <memory>

using namespace zem;

namespace {

double millis(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void send(SceneCanvas* canvas, QEvent::Type type, const QPointF& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// Mean microseconds of one mouse move while the left button is held from `from`: the handler alone,
// and the repaint of what it changed.
struct Moves {
    double handlerUs;
    double paintUs;
};
Moves dragMoves(SceneCanvas* canvas, const QPointF& from, int moves)
{
    send(canvas, QEvent::MouseButtonPress, from);
    QElapsedTimer handler;
    QElapsedTimer paint;
    double handlerMs = 0;
    double paintMs = 0;
    for (int i = 1; i <= moves; ++i) {
        handler.start();
        send(canvas, QEvent::MouseMove, from + QPointF(i % 40, i % 30));
        handlerMs += millis(handler);
        paint.start();
        canvas->paintChangesNow();
        paintMs += millis(paint);
    }
    // Released where it was pressed: nothing moves.
    send(canvas, QEvent::MouseButtonRelease, from);
    return {handlerMs * 1000 / moves, paintMs * 1000 / moves};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);
    setEndProgramHandler([](int code) { std::fprintf(stderr, "zem_bench_edit: the editor ended (%d)\n", code); });
    if (argc < 2) {
        std::fprintf(stderr, "usage: zem_bench_edit SCENE.zem [RUNS]\n");
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;

    ModalPropertyDialogs dialogs;
    ProcessShellBackend shell;
    EditorContext context(dialogs, shell);
    context.ScenePath = ScenePath(scene);
    auto window = std::make_unique<Designmode>(context);
    if (!window->Form_Load())
        return 1;
    window->showOnScreen();
    QApplication::processEvents();
    SceneCanvas* canvas = window->canvas();
    for (int run = 0; run < runs; ++run) {
        // The topmost visible element's middle: what the drags grab (built anew by the last run's undo).
        const std::vector<int>& visible = canvas->visibleElements();
        if (visible.empty())
            return 1;
        const CanvasElement* top = canvas->elementById(visible.back());
        const QPointF grab = QRectF(top->geometry()).center();
        const int items = int(visible.size());
        window->document()->setSelection({});
        const Moves one = dragMoves(canvas, grab, 200);
        // A click on the grabbed item leaves it alone selected; its bottom-right handle lies just outside.
        const QPointF handle =
            QPointF(top->geometry().topLeft() + QPoint(top->size().width(), top->size().height())) + QPointF(2, 2);
        const Moves resize = dragMoves(canvas, handle, 200);
        window->commands()->undoStack()->clear();

        QElapsedTimer timer;
        timer.start();
        window->surfaceKey(Qt::Key_A, Qt::ControlModifier, false);
        canvas->paintChangesNow();
        const double selectMs = millis(timer);
        const Moves group = dragMoves(canvas, grab, 200);
        window->surfaceKey(Qt::Key_A, Qt::ControlModifier, false); // the click picked one

        timer.restart();
        window->surfaceKey(Qt::Key_Right, {}, false);
        canvas->paintChangesNow();
        const double keyMs = millis(timer);
        timer.restart();
        window->commands()->undoStack()->undo();
        canvas->paintChangesNow();
        const double undoMs = millis(timer);
        timer.restart();
        window->commands()->undoStack()->redo();
        canvas->paintChangesNow();
        const double redoMs = millis(timer);
        window->commands()->undoStack()->undo();

        // Delete of everything (the question answered OK), and its undo: every row back with its pictures.
        timer.restart();
        window->surfaceKey(Qt::Key_Delete, {}, false);
        canvas->paintChangesNow();
        const double deleteMs = millis(timer);
        timer.restart();
        window->commands()->undoStack()->undo();
        canvas->paintChangesNow();
        const double undeleteMs = millis(timer);
        window->commands()->undoStack()->clear();

        const auto messages = MessageBox::takeRecords();
        for (const auto& m : messages) {
            if (m.buttons == MsgButtons::Ok) // the delete question is expected
                std::fprintf(stderr, "zem_bench_edit: message: %s\n", qPrintable(m.text));
        }
        std::printf("items=%d select_all_ms=%.3f key_move_ms=%.3f undo_ms=%.3f redo_ms=%.3f drag_move_us=%.1f+%.1f "
                    "drag_move_group_us=%.1f+%.1f resize_move_us=%.1f+%.1f delete_ms=%.3f undo_delete_ms=%.3f\n",
                    items, selectMs, keyMs, undoMs, redoMs, one.handlerUs, one.paintUs, group.handlerUs, group.paintUs,
                    resize.handlerUs, resize.paintUs, deleteMs, undeleteMs);
        std::fflush(stdout);
    }
    return 0;
}
