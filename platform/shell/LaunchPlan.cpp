#include "platform/shell/LaunchPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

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

// The executable bit alone is not enough: every file on a FAT stick has it, and a document there
// must still open in its application.
bool isRunnable(const QFileInfo& info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return true; // execute-only binaries exist; let the start decide
    const QByteArray head = file.read(4);
    return head == "\x7f"
                   "ELF" ||
           head.startsWith("#!");
}

LaunchPlan planExisting(const QFileInfo& info, const QString& parameters, int showCommand)
{
    LaunchPlan plan;
    plan.showCommand = showCommand;
    if (isRunnable(info)) {
        plan.kind = LaunchPlan::Kind::StartProgram;
        plan.program = info.absoluteFilePath(); // not canonical: a link's name may matter to the program
        plan.arguments = QProcess::splitCommand(parameters);
        plan.workingDirectory = info.absolutePath();
    } else {
        plan.kind = LaunchPlan::Kind::OpenDocument;
        plan.url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    return plan;
}

} // namespace

LaunchPlan planLaunch(const QString& path, const QString& parameters, int showCommand)
{
    LaunchPlan plan;
    plan.showCommand = showCommand;
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return plan;

    const QFileInfo exact(path);
    if (exact.exists())
        return planExisting(exact, parameters, showCommand);

    QUrl url;
    if (parseUrl(trimmed, &url)) {
        plan.kind = LaunchPlan::Kind::OpenUrl;
        plan.url = url;
        return plan;
    }

    const QFileInfo loose(trimmed);
    if (trimmed != path && loose.exists())
        return planExisting(loose, parameters, showCommand);

    if (!trimmed.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(trimmed);
        if (!found.isEmpty()) {
            plan.kind = LaunchPlan::Kind::StartProgram;
            plan.program = found;
            plan.arguments = QProcess::splitCommand(parameters);
            // A program from PATH has no folder of its own worth starting in.
            plan.workingDirectory = QDir::currentPath();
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

    const QStringList words = QProcess::splitCommand(text);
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
