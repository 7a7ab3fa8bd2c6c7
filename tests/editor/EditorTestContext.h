#pragma once

#include "editor/DesignSurface.h"
#include "editor/Designmode.h"
#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/SceneDocument.h"
#include "editor/WindowMover.h"
#include "tests/editor/RecordingPropertyDialogs.h"
#include "tests/support/RecordingShellBackend.h"

#include <QTest>

#include <memory>

namespace zem {

// A fresh editor context for one test, its property dialogs and the programs it would start recorded
// instead.
class EditorTestContext {
public:
    EditorTestContext() = default;
    EditorTestContext(const EditorTestContext&) = delete;
    EditorTestContext& operator=(const EditorTestContext&) = delete;

    EditorContext& context() { return m_context; }
    RecordingPropertyDialogs& dialogs() { return m_dialogs; }
    RecordingShellBackend& shell() { return m_shell; }

    // A design window on the scene, loaded; unless told otherwise also shown and exposed. Null when
    // the scene does not load or the window is never exposed.
    std::unique_ptr<Designmode> openDesignWindow(const QString& scene, bool show = true)
    {
        m_context.ScenePath = ScenePath(scene);
        auto d = std::make_unique<Designmode>(m_context);
        if (!d->Form_Load())
            return nullptr;
        if (show) {
            d->showOnScreen();
            if (!QTest::qWaitForWindowExposed(d.get()))
                return nullptr;
        }
        return d;
    }

private:
    RecordingPropertyDialogs m_dialogs;
    RecordingShellBackend m_shell;
    EditorContext m_context{m_dialogs, m_shell};
};

// An element shown elsewhere without a write of its own, as a picture that takes its natural size is:
// the item's place then is what the layout written on close holds. A state element only moves.
inline void moveElement(Designmode& d, Family family, qint16 index, double left, double top)
{
    QRectF twips = d.surface()->twipsGeometry(family, index);
    twips.moveTo(left, top);
    const std::optional<ItemKey> key =
        family == Family::objhimage || family == Family::objlimage ? std::nullopt : d.surface()->keyOf(family, index);
    if (!key) {
        d.surface()->setTwipsGeometry(family, index, twips);
        return;
    }
    d.document()->adoptRect(*key, twips);
    d.surface()->showItemTwips(*key, twips);
}

// The user moving and sizing the window by its background, as WindowMover follows the pointer where no
// window manager does it.
inline void userPlaces(Designmode& d, const QRect& geometry)
{
    d.mover()->startMove();
    d.setGeometry(geometry);
    d.mover()->released();
}

} // namespace zem
