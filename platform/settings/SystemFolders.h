#pragma once

#include <QString>
#include <QStringList>

namespace zem {

// Where the system-wide configuration files are looked for, in this order: each absolute folder of
// XDG_CONFIG_DIRS (/etc/xdg when it is unset or empty), then <prefix>/etc/xdg of the installation the
// program runs from (its folder's parent), which is how a copy installed under another prefix finds
// the defaults it brought.
QStringList systemConfigFolders();

// The folder of the installed scenes: <prefix>/share/zem-desktop beside the program, else the first
// zem-desktop folder of XDG_DATA_DIRS (/usr/local/share:/usr/share when unset). Empty when there is none.
QString installedScenesFolder();

} // namespace zem
