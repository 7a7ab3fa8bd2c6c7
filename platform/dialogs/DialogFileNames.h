#pragma once

#include <QString>

namespace zem {

// Qt's file dialogs decode file names with QFile::decodeName, which turns each byte that is not UTF-8
// into U+FFFD, so a chosen name of that kind no longer reaches its file. This finds, folder by folder,
// the one entry whose decoded name is the one the dialog gave, and gives the path with that entry's
// own bytes (NativePath.h). A part that matches no entry, or several, stays as the dialog gave it.
QString nativeDialogPath(const QString& decoded);

} // namespace zem
