/*
 * Rebuilds an absolute path part by part, reading a folder's entries only for a part that contains
 * U+FFFD. Each part found is added to the path before the next lookup, so deeper folders are
 * opened by their real bytes.
 */
#include "platform/app/DecodedPaths.h"

#include "scene/NativePath.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>

namespace zem {

namespace {

constexpr QChar kReplacement(0xFFFD);

// The entry of folder that Qt shows as name, with its own bytes; empty when none or several do.
QString entryShownAs(const QString& folder, const QString& name)
{
    DIR* dir = ::opendir(encodeNativePath(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!dir)
        return {};
    QString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray native(entry->d_name);
        if (QFile::decodeName(native) == name) {
            found = decodeNativePath(native);
            ++matches;
        }
    }
    ::closedir(dir);
    // Two names that differ only in an undecodable byte look the same once decoded; matches is
    // then 2 and neither is picked.
    return matches == 1 ? found : QString();
}

} // namespace

QString nativePathOf(const QString& decoded)
{
    if (!decoded.contains(kReplacement) || !decoded.startsWith(u'/'))
        return decoded;
    const QStringList parts = decoded.split(u'/');
    QString path;
    // The leading slash makes parts[0] empty, so the walk starts at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString part = parts[i];
        if (part.contains(kReplacement)) {
            const QString own = entryShownAs(path, part);
            if (!own.isEmpty())
                part = own;
        }
        path += u'/' + part;
    }
    return path;
}

} // namespace zem
