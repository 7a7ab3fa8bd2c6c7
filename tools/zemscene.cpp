// zemscene: a command-line tool for people who script scene files, and for tests.
#include "platform/system/SystemSampler.h"
#include "platform/system/SystemText.h"
#include "scene/DateTimeFormat.h"
#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/SceneTypes.h"
#include "scene/SceneUpgrade.h"
#include "scene/SystemPattern.h"
#include "scene/jet/JetConvert.h"
#include "tools/SceneCheck.h"
#include "tools/SceneDump.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// These two values are the exit statuses promised at the end of the help text, so the two must
// change together. Scripts can tell a command that ran and failed, 1, from one that was called
// wrongly, 2.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Adjacent literals join into one string, so each line has to carry its own "\n". The text goes
// out unformatted through fputs, so a percent sign in it would need no escaping.
const char kUsage[] = "Usage: zemscene COMMAND ARGUMENTS\n"
                      "Create, check, inspect and upgrade ZEM Desktop scene files.\n"
                      "\n"
                      "Commands:\n"
                      "  create PATH      Create a new, empty scene file. An existing file is never replaced.\n"
                      "  check PATH       Open the scene file as the desktop does and report, one line each,\n"
                      "                   every problem: what keeps it from opening, database damage, malformed\n"
                      "                   values, and pictures that cannot be shown. Exits 0 only when there is\n"
                      "                   nothing to report.\n"
                      "  dump PATH        Print the Global row and every Items row as JSON.\n"
                      "  upgrade PATH     Bring the scene file to the current format (2) in one transaction, keeping\n"
                      "                   every row and value; a file in write-ahead (WAL) mode is returned to the\n"
                      "                   rollback journal on the way. A file of the current format is left as it is.\n"
                      "  convert OLD NEW  Make the new scene file NEW from the Jet (Access) scene file OLD, with\n"
                      "                   every value as it is. OLD is only read; an existing NEW is never replaced,\n"
                      "                   and NEW appears only once it is whole.\n"
                      "  format PATTERN [DATETIME] [--locale NAME]\n"
                      "                   Print DATETIME (ISO 8601, for example 1998-07-26T14:05:09; default: now)\n"
                      "                   formatted with a time/date pattern such as \"dd/mm/yyyy hh:mm AM/PM\",\n"
                      "                   in the locale NAME (for example en_US; default: the system's).\n"
                      "  format --system PATTERN [--locale NAME]\n"
                      "                   Print the text a System Info pattern such as \"{cpu} {mem.used}\" makes\n"
                      "                   now, in the locale NAME. Processor and network rates are over one second.\n"
                      "\n"
                      "Options:\n"
                      "  -h, --help       Show this help and exit.\n"
                      "  --version        Show the version and exit.\n"
                      "\n"
                      "Exit status: 0 on success, 1 when the command failed or check found problems, 2 for a\n"
                      "usage error.\n";

// Texts go out as UTF-8, and file names in them with the bytes the system gave.
void out(const QString& text)
{
    // The length written is that of the encoded bytes, not of the text: "–" is one QChar but three
    // bytes in UTF-8.
    const QByteArray bytes = encodeNativePath(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void err(const QString& text)
{
    const QByteArray bytes = encodeNativePath(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// Qt's and its plugins' own warnings (libpng's among them) are not findings of this tool: only what
// would stop the tool reaches stderr.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug, info and warning messages are dropped here. After a fatal message Qt ends the process
    // once this handler returns, so the line has to be written before then.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        err(u"zemscene: %1\n"_s.arg(message));
}

// Returns the exit status as well as printing, so a caller can end with `return usageError(...)`.
// Nothing goes to stdout, which keeps a script's captured output empty on a usage error.
int usageError(const QString& why)
{
    err(u"zemscene: %1\nTry \"zemscene --help\".\n"_s.arg(why));
    return kUsageError;
}

// What a command that writes or reads a file exits with; its failure goes to stderr.
int outcome(const Result<void>& done)
{
    if (done)
        return 0;
    // stdout may be buffered while stderr is not. Flushing first puts the part of a dump already
    // written ahead of the message when both streams go to the same place.
    std::fflush(stdout);
    err(done.text() + u'\n');
    return kFailed;
}

int create(const ScenePath& path)
{
    return outcome(CreateSceneFile(path));
}

int check(const ScenePath& path)
{
    // Problems are this command's result, so they go to stdout and not through outcome(). One
    // problem is enough for exit status 1.
    const QStringList problems = checkScene(path);
    for (const QString& line : problems)
        out(line + u'\n');
    return problems.isEmpty() ? 0 : kFailed;
}

int dump(const ScenePath& path)
{
    // Each piece goes to stdout as it arrives, so the document is never gathered in memory here.
    // If a later row fails, the earlier pieces are already out and only the exit status and stderr
    // show that the JSON is incomplete.
    return outcome(dumpScene(
        path, [](const QByteArray& json) { std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout); }));
}

int upgrade(const ScenePath& path)
{
    // The condition below tests whether the upgrade succeeded, not the bool it carries. That bool
    // is discarded, so either value exits with 0, and only a failure is passed on.
    const Result<bool> upgraded = upgradeSceneFile(path);
    return outcome(upgraded ? Result<void>() : Result<void>(upgraded.failure()));
}

int convert(const ScenePath& from, const ScenePath& to)
{
    return outcome(convertJetScene(from, to));
}

// The text a System Info pattern makes now. Values that cannot be read show "–", and stderr says why.
int formatSystem(const QString& pattern, const QLocale& locale)
{
    const SystemPattern parsed = parseSystemPattern(pattern);
    SystemNeeds needs;
    // The needs come from the parsed pattern and decide both what the sampler reads and whether
    // the command has to wait.
    needs.add(parsed);
    SystemSampler sampler;
    sampler.sample(needs);
    // Rates need a second reading: the first gives the processor's average since boot.
    if (needs.has(SystemNeeds::Cpu) || needs.has(SystemNeeds::Net)) {
        // Both readings must come from the same sampler, a second apart, as the help text says. A
        // pattern that needs neither Cpu nor Net skips the wait and prints at once.
        QThread::sleep(1);
        sampler.sample(needs);
    }
    // Filled by formatSystemPattern, so it can be read only after that call. Missing values do not
    // change the exit status, because the text itself was still made.
    std::vector<MissingSystemValue> missing;
    out(formatSystemPattern(parsed, sampler.values(), locale, &missing) + u'\n');
    for (const MissingSystemValue& value : missing)
        err(u"zemscene: %1 cannot be read: %2\n"_s.arg(value.token, value.reason));
    return 0;
}

int format(const QStringList& args)
{
    QStringList positional;
    // Kept optional to tell "no --locale" from a name that was given, since the two take different
    // paths below. If the option is repeated, the last name counts.
    std::optional<QString> localeName;
    bool system = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Only the first "--" is swallowed. Everything after it is positional, so `format -- --dd`
        // takes "--dd" as the pattern.
        if (!optionsEnded && arg == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == u"--locale") {
            if (i + 1 >= args.size())
                return usageError(u"--locale needs a locale name, for example en_US."_s);
            // Takes the next argument whatever it looks like and steps past it, so the loop does
            // not see it again as a positional.
            localeName = args.at(++i);
        } else if (!optionsEnded && arg.startsWith(u"--locale=")) {
            // 9 is the length of "--locale=", so "--locale=en_US" leaves "en_US".
            localeName = arg.mid(9);
        } else if (!optionsEnded && arg == u"--system") {
            system = true;
        } else if (!optionsEnded && arg.startsWith(u"--")) {
            // Only two leading dashes make an unknown option; an argument such as "-d" falls
            // through and becomes positional.
            return usageError(u"unknown option \"%1\"."_s.arg(arg));
        } else {
            positional.append(arg);
        }
    }
    // Tested before the general count so that --system gets its own message, also when a DATETIME
    // was added.
    if (system && positional.size() != 1)
        return usageError(u"format --system takes one PATTERN."_s);
    if (positional.isEmpty() || positional.size() > 2)
        return usageError(u"format takes a PATTERN and an optional DATETIME."_s);

    QDateTime when = QDateTime::currentDateTime();
    if (positional.size() == 2) {
        // fromString reports a failed parse only through an invalid QDateTime, hence the isValid
        // test after each attempt.
        when = QDateTime::fromString(positional.at(1), Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(positional.at(1), Qt::ISODate);
        if (!when.isValid())
            return usageError(
                u"\"%1\" is not an ISO 8601 date and time such as 1998-07-26T14:05:09."_s.arg(positional.at(1)));
    }
    QLocale chosen = QLocale::system();
    if (localeName) {
        // The C locale is therefore accepted only when asked for as "C" or "POSIX"; any other name
        // that ends up there is a usage error.
        chosen = QLocale(*localeName);
        // QLocale gives the C locale for names it does not know.
        if (chosen == QLocale::c() && *localeName != u"C" && *localeName != u"POSIX")
            return usageError(u"unknown locale \"%1\"."_s.arg(*localeName));
    }
    // Comes after the locale check, so a bad --locale name is refused for --system patterns too.
    if (system)
        return formatSystem(positional.at(0), chosen);
    const DateTimeLocale locale = localeName ? DateTimeLocale::fromQLocale(chosen) : DateTimeLocale::system();
    out(FormatDateTime(when, positional.at(0), locale) + u'\n');
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before the application object exists, so that messages from its construction are
    // filtered as well.
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"zemscene"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEM_VERSION));
    // QCoreApplication::arguments() would turn bytes of file names that are not UTF-8 into U+FFFD.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(decodeNativePath(QByteArray(argv[i])));
    // Must come before args.first(), which requires a list that is not empty.
    if (args.isEmpty())
        return usageError(u"no command given."_s);
    // A reference into args, so args must not be changed from here on; `rest` is a separate list.
    const QString& command = args.first();
    if (command == u"-h" || command == u"--help" || command == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == u"--version") {
        out(u"zemscene %1\n"_s.arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    const QStringList rest = args.mid(1);
    // format parses its own options. The other commands only count their arguments, so a path that
    // begins with "--" reaches them as it is.
    if (command == u"format")
        return format(rest);
    if (command == u"convert") {
        if (rest.size() != 2)
            return usageError(u"convert takes an OLD and a NEW path."_s);
        return convert(ScenePath(rest.at(0)), ScenePath(rest.at(1)));
    }
    // These four share one argument check. dump has no test of its own and is what remains at the
    // end, so a name added to this condition needs its own branch or it would run dump.
    if (command == u"create" || command == u"check" || command == u"dump" || command == u"upgrade") {
        if (rest.size() != 1)
            return usageError(u"%1 takes exactly one PATH."_s.arg(command));
        const ScenePath path(rest.first());
        if (command == u"create")
            return create(path);
        if (command == u"check")
            return check(path);
        if (command == u"upgrade")
            return upgrade(path);
        return dump(path);
    }
    return usageError(u"unknown command \"%1\"."_s.arg(command));
}
