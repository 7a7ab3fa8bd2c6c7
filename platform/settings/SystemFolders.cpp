#include "platform/settings/SystemFolders.h"

#include "scene/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// The absolute folders of a colon-separated list; the fallback when none is given. Relative entries
// are ignored, as the base-directory rules say.
QStringList absoluteFolders(const char* variable, const QString& fallback)
{
    QString value = decodeNativePath(qgetenv(variable));
    if (value.isEmpty())
        value = fallback;
    QStringList folders;
    for (const QString& entry : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            folders.append(QDir::cleanPath(entry));
    }
    return folders;
}

// The installation's prefix, taken from where the program lies (<prefix>/bin).
QString programPrefix()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/.."_s);
}

} // namespace

QStringList systemConfigFolders()
{
    QStringList folders = absoluteFolders("XDG_CONFIG_DIRS", u"/etc/xdg"_s);
    const QString prefix = programPrefix();
    if (!prefix.isEmpty()) {
        const QString own = prefix + u"/etc/xdg"_s;
        if (!folders.contains(own))
            folders.append(own);
    }
    return folders;
}

QString installedScenesFolder()
{
    QStringList candidates;
    if (const QString prefix = programPrefix(); !prefix.isEmpty())
        candidates.append(prefix + u"/share/zem-desktop"_s);
    for (const QString& folder : absoluteFolders("XDG_DATA_DIRS", u"/usr/local/share:/usr/share"_s))
        candidates.append(folder + u"/zem-desktop"_s);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

} // namespace zem
