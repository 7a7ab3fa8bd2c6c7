#include "platform/settings/Settings.h"

#include "platform/settings/SystemFolders.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace zem {

// The application name serves as the organisation, so the file is $XDG_CONFIG_HOME/<application>.conf;
// on Linux the native format is an INI file (IniFormat would name it .ini).

namespace {

enum class Access { Read, Write };

// Once per run and kind: a program without its settings still shows its scenes. why: what is wrong
// with the file, when it is known before Qt tries it.
void reportOnce(const QString& fileName, Access access, const QString& why)
{
    static std::atomic_bool readReported = false;
    static std::atomic_bool writeReported = false;
    if ((access == Access::Read ? readReported : writeReported).exchange(true))
        return;
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    const QString file = quotedPath(fileName);
    const QString text = access == Access::Read
                             ? u"%1: the settings in %2 cannot be read, so this run goes without them%3.\n"_s.arg(
                                   name, file, why.isEmpty() ? QString() : u": "_s + why)
                             : u"%1: the settings cannot be saved in %2: %3.\n"_s.arg(
                                   name, file, why.isEmpty() ? u"the file or its folder cannot be written"_s : why);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Where QSettings keeps an application's settings; the file is read as soon as a QSettings is made.
QString settingsFile(const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + application + u".conf"_s;
}

// Qt reads the file, and writes it under the lock file beside it, with calls that wait: a FIFO there
// would stop the program for good. Only regular files (or none) are let through; empty when so.
QString unusableFile(const QString& file, Access access)
{
    const QString lock = file + u".lock"_s;
    for (const QString& name : access == Access::Read ? QStringList{file} : QStringList{file, lock}) {
        struct stat info {};
        const QByteArray native = encodeNativePath(name);
        // The settings file itself may be a link to one kept elsewhere; the lock file is Qt's own.
        if ((name == file ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) != 0)
            continue;
        if (!S_ISREG(info.st_mode))
            return u"%1 is %2, not a file"_s.arg(quotedPath(name), fileKindText(info.st_mode));
    }
    return {};
}

QVariant readValue(const QString& application, const QString& section, const QString& key)
{
    if (const QString why = unusableFile(settingsFile(application), Access::Read); !why.isEmpty()) {
        reportOnce(settingsFile(application), Access::Read, why);
        return {};
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
    // Qt would fall back to Qt's own system folder; the system-wide defaults are read on their own.
    settings.setFallbacksEnabled(false);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    if (settings.status() != QSettings::NoError)
        reportOnce(settings.fileName(), Access::Read, {});
    return value;
}

bool writeValue(const QString& application, const QString& section, const QString& key, const QVariant& value)
{
    if (const QString why = unusableFile(settingsFile(application), Access::Write); !why.isEmpty()) {
        reportOnce(settingsFile(application), Access::Write, why);
        return false;
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
    settings.beginGroup(section);
    settings.setValue(key, value);
    // Written now: the program may end without running destructors.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        reportOnce(settings.fileName(), Access::Write, {});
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
