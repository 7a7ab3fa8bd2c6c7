#include "platform/settings/Settings.h"

#include "platform/settings/SystemFolders.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace zem {

// The application name serves as the organisation, so the file is $XDG_CONFIG_HOME/<application>.conf;
// on Linux the native format is an INI file (IniFormat would name it .ini).

namespace {

enum class Access { Read, Write };

// Once per run and kind: a program without its settings still shows its scenes.
void reportOnce(const QSettings& settings, Access access)
{
    if (settings.status() == QSettings::NoError)
        return;
    static std::atomic_bool readReported = false;
    static std::atomic_bool writeReported = false;
    if ((access == Access::Read ? readReported : writeReported).exchange(true))
        return;
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    const QString file = quotedPath(settings.fileName());
    const QString text =
        access == Access::Read
            ? u"%1: the settings in %2 cannot be read, so this run goes without them.\n"_s.arg(name, file)
            : u"%1: the settings cannot be saved in %2: the file or its folder cannot be written.\n"_s.arg(name, file);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QVariant readValue(const QString& application, const QString& section, const QString& key)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
    // Qt would fall back to Qt's own system folder; the system-wide defaults are read on their own.
    settings.setFallbacksEnabled(false);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    reportOnce(settings, Access::Read);
    return value;
}

bool writeValue(const QString& application, const QString& section, const QString& key, const QVariant& value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
    settings.beginGroup(section);
    settings.setValue(key, value);
    // Written now: the program may end without running destructors.
    settings.sync();
    reportOnce(settings, Access::Write);
    return settings.status() == QSettings::NoError;
}

bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

QString textOf(const QVariant& value, const QString& defaultValue)
{
    if (!value.isValid())
        return defaultValue;
    // A hand-edited value with an unquoted comma reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

// A path stored as its bytes reads back as those bytes.
QString pathOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return decodeNativePath(value.toByteArray());
    return textOf(value, QString());
}

} // namespace

QString getSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
    return textOf(readValue(application, section, key), defaultValue);
}

bool saveSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
    return writeValue(application, section, key, value);
}

QString getPathSetting(const QString& application, const QString& section, const QString& key)
{
    return pathOf(readValue(application, section, key));
}

QString getSystemPathSetting(const QString& application, const QString& section, const QString& key)
{
    for (const QString& folder : systemConfigFolders()) {
        QSettings settings(folder + u'/' + application + u".conf"_s, QSettings::NativeFormat);
        settings.beginGroup(section);
        const QString value = pathOf(settings.value(key));
        if (!isBlank(value))
            return value;
    }
    return {};
}

bool savePathSetting(const QString& application, const QString& section, const QString& key, const QString& path)
{
    const QByteArray native = encodeNativePath(path);
    if (native == path.toUtf8())
        return writeValue(application, section, key, path);
    return writeValue(application, section, key, native);
}

} // namespace zem
