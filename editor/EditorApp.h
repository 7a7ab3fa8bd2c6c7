#pragma once

#include <QString>

class QApplication;

namespace zem {

// The editor's display title: message boxes without a title of their own show it.
QString editorApplicationTitle();
inline constexpr const char* kEditorVersion = ZEM_EDITOR_VERSION;

// Title, version and quitting rules of the editor's application object.
void setUpEditorApplication(QApplication& app);

} // namespace zem
