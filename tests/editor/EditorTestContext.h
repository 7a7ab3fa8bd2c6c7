#pragma once

#include "editor/Designmode.h"
#include "editor/EditorContext.h"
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

} // namespace zem
