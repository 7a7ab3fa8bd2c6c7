#pragma once

#include "editor/EditorContext.h"
#include "tests/editor/RecordingPropertyDialogs.h"

namespace zem {

// A fresh editor context for one test, its property dialogs recorded instead of opened.
class EditorTestContext {
public:
    EditorTestContext() = default;
    EditorTestContext(const EditorTestContext&) = delete;
    EditorTestContext& operator=(const EditorTestContext&) = delete;

    EditorContext& context() { return m_context; }
    RecordingPropertyDialogs& dialogs() { return m_dialogs; }

private:
    RecordingPropertyDialogs m_dialogs;
    EditorContext m_context{m_dialogs};
};

} // namespace zem
