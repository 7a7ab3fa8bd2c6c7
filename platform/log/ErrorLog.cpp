#include "platform/log/ErrorLog.h"

#include "platform/settings/UserFolders.h"
#include "scene/DateTimeFormat.h"
#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

QString logIn(const QString& folder)
{
    return folder.isEmpty() ? QString() : folder + u"/Errlog"_s;
}

// Opens, appends and closes. Anything but a regular file (a FIFO, a device, a folder) is refused,
// and opening never waits. False with *error naming the file and the reason.
bool appendTo(const QString& file, const QByteArray& line, QString* error)
{
    if (file.isEmpty()) {
        *error = u"the program's folder is not known"_s;
        return false;
    }
    const int fd = ::open(encodeNativePath(file).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = u"%1: %2"_s.arg(quotedPath(file), systemErrorText(errno));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        *error = u"%1 is not a regular file"_s.arg(quotedPath(file));
    // One write call for the whole line (more only after a short write), so entries of several
    // windows or processes do not interleave.
    for (qsizetype done = 0; ok && done < line.size();) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (!ok)
            *error = u"%1: %2"_s.arg(quotedPath(file), systemErrorText(n < 0 ? errno : ENOSPC));
        done += n > 0 ? n : 0;
    }
    ::close(fd);
    return ok;
}

// Said once per run on stderr: a log that cannot be written must not stop a scene from loading, nor
// fill the terminal with a line for every missing picture.
void reportUnwritable(const QString& beside, const QString& state)
{
    static std::atomic_bool reported = false;
    if (reported.exchange(true))
        return;
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : u"ZEMDSK"_s;
    const QString text = u"%1: the error log cannot be written, so drawing failures are not logged in this run "
                         "(%2; %3). Make one of these writable to keep the log.\n"_s.arg(name, beside, state);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

bool writable(const QString& file)
{
    const QByteArray native = encodeNativePath(file);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) && ::access(native.constData(), W_OK) == 0;
    const QByteArray folder = encodeNativePath(QFileInfo(file).path());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

} // namespace

void ErrorLog::append(const QString& subject, const QString& path)
{
    const QString entry = FormatDateTime(QDateTime::currentDateTime(), QString(), DateTimeLocale::system()) + u": "_s +
                          subject + path + u"not found...\r\n"_s;
    const QByteArray line = encodeNativePath(entry);
    QString besideError;
    if (appendTo(logIn(programFolderPath()), line, &besideError))
        return;
    const QString state = stateFolderPath();
    QString stateError;
    if (makeUserFolder(state, &stateError) && appendTo(logIn(state), line, &stateError))
        return;
    reportUnwritable(besideError, stateError);
}

QString ErrorLog::currentPath()
{
    const QString beside = logIn(programFolderPath());
    if (!beside.isEmpty() && writable(beside))
        return beside;
    return logIn(stateFolderPath());
}

QString ErrorLog::programFolderPath()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString ErrorLog::stateFolderPath()
{
    return userStateFolder(u"ZEMDSK"_s);
}

void ErrorLog::setProgramFolderForTests(const QString& folder)
{
    programFolderOverride() = folder;
}

} // namespace zem
