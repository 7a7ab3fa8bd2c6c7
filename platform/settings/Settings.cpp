#include "platform/settings/Settings.h"

#include <QSettings>
#include <QStringList>

namespace zem {

// The application name serves as the organisation, so the file is $XDG_CONFIG_HOME/<application>.conf;
// on Linux the native format is an INI file (IniFormat would name it .ini).

QString getSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return defaultValue;
    // A hand-edited value with an unquoted comma reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

void saveSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
    settings.beginGroup(section);
    settings.setValue(key, value);
    // Written now: the program may end without running destructors.
    settings.sync();
}

} // namespace zem
