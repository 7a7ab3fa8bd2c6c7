/*
 * Works out the user's own state and scene folders, and creates folders on request. userBase falls
 * back on HOME when an XDG variable names no absolute folder, which is why settleHomeFolder has to
 * mend HOME before the others are asked. The two path functions only build a path; makeUserFolder
 * is what creates it on disk.
 */
#include "platform/settings/UserFolders.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

#include <QDir>
#include <QStringList>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace zem {

void settleHomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return;
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 with found null, so both are tested, and HOME then
    // stays as it was. pw_dir points into buffer, which must outlive the copy made here.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        qputenv("HOME", QByteArray(found->pw_dir));
}

namespace {
// A base folder of the user's: the variable when it names an absolute folder, else one in the home.
QString userBase(const char* variable, const QString& inHome)
{
    QString base = decodeNativePath(qgetenv(variable));
    if (!QDir::isAbsolutePath(base)) {
        QString home = decodeNativePath(qgetenv("HOME"));
        if (home.isEmpty())
            home = QDir::homePath();
        base = home + u'/' + inHome;
    }
    return QDir::cleanPath(base);
}
} // namespace

QString userStateFolder(const QString& program)
{
    // Qt 6.4 knows no state location.
    return userBase("XDG_STATE_HOME", u".local/state"_s) + u'/' + program;
}

QString userScenesFolder()
{
    return userBase("XDG_DATA_HOME", u".local/share"_s) + u"/zem-desktop/scenes"_s;
}

bool makeUserFolder(const QString& folder, QString* error)
{
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += u'/' + part;
        const QByteArray native = encodeNativePath(path);
        if (::mkdir(native.constData(), 0700) == 0)
            continue;
        // Saved first, as stat may overwrite errno. Parents that exist already, such as /home,
        // arrive here with EEXIST; stat follows links, so a link to a folder passes.
        const int err = errno;
        struct stat info {};
        if (err == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (error)
            *error = u"cannot make the folder %1: %2"_s.arg(
                quotedPath(path), err == EEXIST ? u"a file of that name is in the way"_s : systemErrorText(err));
        return false;
    }
    return true;
}

} // namespace zem
