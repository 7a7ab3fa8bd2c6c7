#pragma once

#include <QString>

namespace zem {

// The per-user settings store: one INI file per application in the user's configuration folder
// ($XDG_CONFIG_HOME/<application>.conf), sections as groups.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = {});
void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

} // namespace zem
