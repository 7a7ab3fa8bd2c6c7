#pragma once

#include <QString>

namespace zem {

// The per-user settings store: one INI file per application in the user's configuration folder
// ($XDG_CONFIG_HOME/<application>.conf), sections as groups.
QString getSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = {});
void saveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

} // namespace zem
