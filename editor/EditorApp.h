#pragma once

#include <QString>

class QApplication;

namespace zem {

// The editor's display title: message boxes without a title of their own show it.
QString editorApplicationTitle();
inline constexpr const char* kEditorVersion = ZEM_EDITOR_VERSION;

// Title, version and quitting rules of the editor's application object.
void setUpEditorApplication(QApplication& app);

// The command-line tail: every argument after the program's name, joined with single spaces,
// untrimmed and with its quotes, each keeping its bytes (NativePath.h). Must be taken from argv before
// QApplication removes its options.
QString commandLineTail(int argc, char** argv);

// Removes leading and trailing spaces only, as the scene paths are trimmed everywhere in the editor.
QString trimBlanks(const QString& text);

} // namespace zem
