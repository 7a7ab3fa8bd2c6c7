#pragma once

#include <QString>

namespace zem {

// With HOME unset, empty or relative, takes the home folder from the password database, as the shell's
// tools do, so that Qt's settings and the programs' state folders name the user's own home rather than
// "/". Call at the start of main(), before the application object exists; launched programs inherit it.
void settleHomeFolder();

// The user's state folder of a program: $XDG_STATE_HOME/<program>, or ~/.local/state/<program> when
// XDG_STATE_HOME is unset, empty or relative (which the base-directory rules say to ignore).
QString userStateFolder(const QString& program);

// Where the user's own scene files go when the program makes them (a copy of a read-only scene):
// $XDG_DATA_HOME/zem-desktop/scenes, or ~/.local/share/zem-desktop/scenes when XDG_DATA_HOME is unset,
// empty or relative.
QString userScenesFolder();

// Makes an absolute folder and its missing parents, each with mode 0700. False with *error (a phrase
// naming the folder and the system's reason) when it cannot.
bool makeUserFolder(const QString& folder, QString* error);

} // namespace zem
