#pragma once

#include <QString>

namespace zem {

// The per-user settings store: one INI file per application in the user's configuration folder
// ($XDG_CONFIG_HOME/<application>.conf), sections as groups. A file that cannot be read counts as
// empty, and one that cannot be written keeps its old values; either is said once per run on stderr.
QString getSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// False when the value could not be stored.
bool saveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

// A file path: stored as text, and, when its name holds bytes that are not UTF-8 (see NativePath.h),
// as those bytes, so that it still names its file when read back.
QString getPathSetting(const QString& application, const QString& section, const QString& key);
bool savePathSetting(const QString& application, const QString& section, const QString& key, const QString& path);

// A path the administrator or the package set for every user: <folder>/<application>.conf in each of
// systemConfigFolders() in turn, the first value that is not blank. The per-user store above never
// reads these files, so that what a user stored, and only that, is theirs.
QString getSystemPathSetting(const QString& application, const QString& section, const QString& key);

} // namespace zem
