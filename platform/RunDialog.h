#pragma once

#include <QString>

class QWidget;

namespace zem {

// The modal Run dialog: the given title and prompt, an editable line with this session's recent
// commands, Browse..., OK and Cancel. OK runs what was typed through the Shell layer (a URL, folder
// or document opens; a command line starts detached, split into program and arguments). A program
// that cannot be found gives a message and the dialog stays open.
void ShowRunDialog(QWidget* owner, const QString& title, const QString& prompt);

// Test hook: when set, called instead of showing the dialog.
void setRunDialogHook(void (*hook)(QWidget* owner, const QString& title, const QString& prompt));

} // namespace zem
