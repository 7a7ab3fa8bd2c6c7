#include "platform/shell/LaunchPlan.h"

#include "platform/app/DecodedPaths.h"
#include "scene/NativePath.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// A scheme of at least two characters, so that "C:" stays a drive-letter path.
bool parseUrl(const QString& text, QUrl* url)
{
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.\\-]+:"_s);
    if (!scheme.match(text).hasMatch())
        return false;
    QUrl parsed(text, QUrl::StrictMode);
    // Tolerant parsing accepts what people type, such as a space in a query.
    if (!parsed.isValid())
        parsed = QUrl(text, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme().size() < 2)
        return false;
    *url = parsed;
    return true;
}

// What planning needs to know of a name, read through the name's own bytes.
struct FileFacts {
    bool exists = false;
    bool isFile = false;
    bool executable = false;
    bool programHead = false; // begins as a binary or a "#!" script
    QString absolute;
    QString folder;
};

FileFacts factsOf(const QString& path)
{
    FileFacts facts;
    facts.absolute = absoluteFilePath(path);
    if (facts.absolute.isEmpty())
        return facts;
    facts.folder = facts.absolute.left(qMax(qsizetype(1), facts.absolute.lastIndexOf(u'/')));
    const QByteArray native = encodeNativePath(facts.absolute);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return facts;
    facts.exists = true;
    facts.isFile = S_ISREG(info.st_mode);
    if (!facts.isFile)
        return facts;
    facts.executable = ::access(native.constData(), X_OK) == 0;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        facts.programHead = facts.executable; // execute-only binaries exist; let the start decide
        return facts;
    }
    char head[4] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    const QByteArray bytes(head, got > 0 ? int(got) : 0);
    facts.programHead = bytes == QByteArrayLiteral("\x7f"
                                                   "ELF") ||
                        bytes.startsWith("#!");
    return facts;
}

// The executable bit alone is not enough: every file on a FAT stick has it, and a document there
// must still open in its application.
LaunchPlan planExisting(const FileFacts& facts, const QString& parameters, int showCommand)
{
    LaunchPlan plan;
    plan.showCommand = showCommand;
    if (facts.isFile && facts.programHead && facts.executable) {
        plan.kind = LaunchPlan::Kind::StartProgram;
        plan.program = facts.absolute; // not canonical: a link's name may matter to the program
        plan.arguments = splitCommandArguments(parameters);
        plan.workingDirectory = facts.folder;
    } else if (facts.isFile && facts.programHead) {
        plan.kind = LaunchPlan::Kind::NotExecutable;
        plan.program = facts.absolute;
    } else {
        plan.kind = LaunchPlan::Kind::OpenDocument;
        plan.url = QUrl::fromLocalFile(facts.absolute);
        plan.document = facts.absolute;
    }
    return plan;
}

QString currentFolder()
{
    // QDir::currentPath() would lose bytes of the folder's name that are not UTF-8.
    char* folder = ::getcwd(nullptr, 0);
    const QString path = folder ? decodeNativePath(QByteArray(folder)) : QDir::currentPath();
    std::free(folder);
    return path;
}

} // namespace

LaunchPlan planLaunch(const QString& path, const QString& parameters, int showCommand)
{
    LaunchPlan plan;
    plan.showCommand = showCommand;
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return plan;

    const FileFacts exact = factsOf(path);
    if (exact.exists)
        return planExisting(exact, parameters, showCommand);
    // A name stored with bytes that are not UTF-8 was read with U+FFFD in their place.
    if (const QString native = nativePathOf(absoluteFilePath(path)); native != absoluteFilePath(path)) {
        const FileFacts found = factsOf(native);
        if (found.exists)
            return planExisting(found, parameters, showCommand);
    }

    QUrl url;
    if (parseUrl(trimmed, &url)) {
        plan.kind = LaunchPlan::Kind::OpenUrl;
        plan.url = url;
        return plan;
    }

    if (trimmed != path) {
        const FileFacts loose = factsOf(trimmed);
        if (loose.exists)
            return planExisting(loose, parameters, showCommand);
    }

    if (!trimmed.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(trimmed);
        if (!found.isEmpty()) {
            plan.kind = LaunchPlan::Kind::StartProgram;
            plan.program = found;
            plan.arguments = splitCommandArguments(parameters);
            // A program from PATH has no folder of its own worth starting in.
            plan.workingDirectory = currentFolder();
            return plan;
        }
    }

    plan.kind = LaunchPlan::Kind::NotFound;
    plan.program = path;
    return plan;
}

LaunchPlan planCommandLine(const QString& commandLine, int showCommand)
{
    const QString text = commandLine.trimmed();
    LaunchPlan whole = planLaunch(text, {}, showCommand);
    if (whole.kind != LaunchPlan::Kind::NotFound)
        return whole;

    const QStringList words = splitCommandArguments(text);
    if (words.isEmpty()) {
        LaunchPlan nothing;
        nothing.showCommand = showCommand;
        return nothing;
    }
    LaunchPlan first = planLaunch(words.first(), {}, showCommand);
    if (first.kind == LaunchPlan::Kind::StartProgram)
        first.arguments = words.mid(1);
    // A document or folder opens; words after it have nowhere to go.
    return first;
}

QString planRefusal(const LaunchPlan& plan)
{
    switch (plan.kind) {
    case LaunchPlan::Kind::NotFound:
        return u"there is no file, folder or program of that name"_s;
    case LaunchPlan::Kind::NotExecutable:
        return u"the program is not marked as executable"_s;
    default:
        return {};
    }
}

QStringList splitCommandArguments(const QString& command)
{
    QStringList arguments;
    QString current;
    int quotes = 0; // quote characters in a row so far
    bool inQuote = false;
    bool quoted = false; // the current argument was written with quotes
    for (const QChar c : command) {
        if (c == u'"') {
            quoted = true;
            if (++quotes == 3) {
                quotes = 0;
                current += c;
            }
            continue;
        }
        if (quotes == 1)
            inQuote = !inQuote;
        quotes = 0;
        if (!inQuote && c.isSpace()) {
            if (!current.isEmpty() || quoted)
                arguments += current;
            current.clear();
            quoted = false;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || quoted)
        arguments += current;
    return arguments;
}

QString quoteCommandArgument(const QString& argument)
{
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (c.isSpace() || c == u'"') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return argument;
    // Inside quotes, three quote characters stand for one.
    QString quoted = argument;
    quoted.replace(u"\""_s, u"\"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace zem
