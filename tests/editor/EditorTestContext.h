#pragma once

#include "editor/EditorContext.h"
#include "tests/editor/RecordingPropertyDialogs.h"
#include "tests/support/RecordingShellBackend.h"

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

private:
    RecordingPropertyDialogs m_dialogs;
    RecordingShellBackend m_shell;
    EditorContext m_context{m_dialogs, m_shell};
};

} // namespace zem
