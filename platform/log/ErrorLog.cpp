#include "platform/log/ErrorLog.h"

#include "scene/DateTimeFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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

// Creates the missing folders of an absolute path with mode 0700, as the base-directory rules ask.
bool makeFolders(const QString& folder)
{
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += u'/' + part;
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Opens, appends and closes. Anything but a regular file (a FIFO, a device, a folder) is refused,
// and opening never waits.
bool appendTo(const QString& file, const QByteArray& line)
{
    if (file.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // One write call for the whole line (more only after a short write), so entries of several
    // windows or processes do not interleave.
    for (qsizetype done = 0; ok && done < line.size();) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ::close(fd);
    return ok;
}

bool writable(const QString& file)
{
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) && ::access(native.constData(), W_OK) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).path());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

} // namespace

void ErrorLog::append(const QString& subject, const QString& path)
{
    append(subject, path, u"not found..."_s);
}

void ErrorLog::append(const QString& subject, const QString& path, const QString& reason)
{
    const QString entry = FormatDateTime(QDateTime::currentDateTime(), QString(), DateTimeLocale::system()) + u": "_s +
                          subject + path + reason + u"\r\n"_s;
    const QByteArray line = entry.toUtf8();
    if (appendTo(logIn(programFolderPath()), line))
        return;
    const QString state = stateFolderPath();
    if (makeFolders(state))
        appendTo(logIn(state), line);
    // A log that cannot be written anywhere is skipped: it must never stop a scene from loading.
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
    // Qt 6.4 knows no state location. A relative XDG_STATE_HOME is invalid and ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            home = QDir::homePath();
        base = home + u"/.local/state"_s;
    }
    return QDir::cleanPath(base) + u"/ZEMDSK"_s;
}

void ErrorLog::setProgramFolderForTests(const QString& folder)
{
    programFolderOverride() = folder;
}

} // namespace zem
