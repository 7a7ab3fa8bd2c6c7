/*
 * Follows a launch from the text of a target to a running program: planning, handing the plan to a
 * backend, and telling the user or the log when it fails. The planning tests compare plans and
 * start nothing, and others give Shell::execute() a recording backend. The rest let a
 * ProcessShellBackend run small shell scripts that initTestCase() writes to a temporary folder.
 * Those scripts report through files named in ZEM_OUT and ZEM_OPENED_LOG, so the tests set these
 * variables before launching and then wait for the files. Scripts called xdg-open and xdg-mime
 * come first on PATH in place of the desktop's own, and cleanup() restores that PATH after each
 * test.
 */
#include "platform/dialogs/MessageBox.h"
#include "platform/log/ErrorLog.h"
#include "platform/shell/ProcessShellBackend.h"
#include "platform/shell/Shell.h"
#include "scene/NativePath.h"
#include "tests/support/RecordingShellBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

// Lets a whole plan be a column of a data table and be read back with QFETCH.
Q_DECLARE_METATYPE(zem::LaunchPlan)

namespace {

// An upper limit and no delay: the waiting macros go on as soon as their condition holds.
constexpr int kWaitMs = 60000;

// A short write counts as a failure, as does a failed open. The file is closed before its
// permissions change, so its content is complete by then.
bool writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// A file under its name's own bytes, which QFile would re-encode.
bool writeNativeFile(const QByteArray& path, const QByteArray& content, mode_t mode)
{
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    // The mode given to open() is cut down by the umask and ignored for a file that already
    // exists, so chmod() sets it exactly.
    return ok && ::chmod(path.constData(), mode) == 0;
}

// Returns the raw bytes, for names that decoding as UTF-8 would damage. A file that cannot be
// opened gives the same empty result as an empty one.
QByteArray readNativeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray content;
    char buffer[4096];
    ssize_t n = 0;
    // read() may return fewer bytes than asked for, so the loop goes on until it gives 0 at the
    // end or -1 on an error.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

// A missing file reads as empty text. The waiting tests rely on this, as they poll files that a
// started program has yet to create.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Builds the plan expected for a program start. The url and document fields keep their defaults,
// so a plan that fills them wrongly differs from it.
LaunchPlan program(const QString& path, const QStringList& arguments, const QString& folder, int show = 1)
{
    LaunchPlan plan;
    plan.kind = LaunchPlan::Kind::StartProgram;
    plan.program = path;
    plan.arguments = arguments;
    plan.workingDirectory = folder;
    plan.showCommand = show;
    return plan;
}

// The document path is set only for OpenDocument. A file: address opened as OpenUrl is expected to
// leave it empty, even though its URL has a local path.
LaunchPlan opening(LaunchPlan::Kind kind, const QUrl& url, int show = 1)
{
    LaunchPlan plan;
    plan.kind = kind;
    plan.url = url;
    if (kind == LaunchPlan::Kind::OpenDocument)
        plan.document = url.toLocalFile();
    plan.showCommand = show;
    return plan;
}

// showCommand keeps its default here; the row that uses this plan passes a show value of 1 and
// compares the two.
LaunchPlan notExecutable(const QString& path)
{
    LaunchPlan plan;
    plan.kind = LaunchPlan::Kind::NotExecutable;
    plan.program = path;
    return plan;
}

// The program field holds the name as it was typed, since there is no file to resolve it to.
LaunchPlan notFound(const QString& name, int show = 1)
{
    LaunchPlan plan;
    plan.kind = LaunchPlan::Kind::NotFound;
    plan.program = name;
    plan.showCommand = show;
    return plan;
}

// A plan left at its default kind, which is what a blank target is expected to give.
LaunchPlan nothing(int show = 1)
{
    LaunchPlan plan;
    plan.showCommand = show;
    return plan;
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void planLaunch_data();
    void planLaunch();
    void planCommandLine_data();
    void planCommandLine();
    void quoteRoundTrip_data();
    void quoteRoundTrip();

    void executeHandsPlanToBackend();
    void failureMessages_data();
    void failureMessages();
    void failureMessageIsOwnedByTheWindow();

    void realBackendPassesArgumentsWithoutShell();
    void realBackendHiddenDetachesOutput();
    void launchedProgramsInheritNoOpenFiles();
    void realBackendOpensUrlsAndDocumentsWithOpener_data();
    void realBackendOpensUrlsAndDocumentsWithOpener();
    void realBackendWithoutOpenerFails();
    void realBackendRefusesSchemesNothingOpens();
    void realBackendReportsFailedExec();
    void realBackendReportsWhatEndsInFailure_data();
    void realBackendReportsWhatEndsInFailure();
    void realBackendKeepsTheBytesOfNames();
    void namesReadWithTheirBytesLostFindTheirFile();

private:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QStringList takeOpened();

    QTemporaryDir m_dir;
    // The PATH from before the tests, kept so that cleanup() can build the test PATH from it again
    // without adding the bin folder twice.
    QString m_path;
    // Used where the length of the early window does not matter;
    // realBackendReportsWhatEndsInFailure() builds backends with a window of its own.
    ProcessShellBackend m_real;
};

void TestShell::initTestCase()
{
    MessageBox::setTestMode(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(u"bin"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"app"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"folder two"_s));

    // A stand-in for the desktop's opener: one line per argument, then a line "--".
    // Addresses on zem-no-method and zem-fails meet xdg-open's own failures, with its exit codes.
    QVERIFY(writeFile(path(u"bin/xdg-open"_s),
                      "#!/bin/sh\ncase \"$1\" in\n"
                      "*zem-no-method*) echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3;;\n"
                      "*zem-fails*) exit 4;;\nesac\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$ZEM_OPENED_LOG\"\n"
                      "echo -- >> \"$ZEM_OPENED_LOG\"\n",
                      true));
    QVERIFY(writeFile(path(u"bin/zemtool"_s), "#!/bin/sh\nexit 0\n", true));
    // The desktop's handlers: only "zemknown:" addresses have one.
    QVERIFY(writeFile(path(u"bin/xdg-mime"_s),
                      "#!/bin/sh\n[ \"$3\" = x-scheme-handler/zemknown ] && echo zemknown.desktop\nexit 0\n", true));
    // A script that lost its executable bit, and one whose interpreter is missing.
    QVERIFY(writeFile(path(u"app/noexec"_s), "#!/bin/sh\nexit 0\n"));
    // The file exists and has the executable bit, so planning accepts it. Only the attempt to run
    // it finds that the interpreter named in its first line is missing.
    QVERIFY(writeFile(path(u"app/badinterp"_s), "#!/nonexistent/zem-interpreter\n", true));
    // Writes its arguments and folder, then moves the file into place so a reader never sees half.
    QVERIFY(writeFile(path(u"app/prog"_s),
                      "#!/bin/sh\nout=\"$ZEM_OUT\"\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > "
                      "\"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n",
                      true));
    // The blank in the name shows whether a path is kept whole where command lines are split.
    QVERIFY(writeFile(path(u"app/my prog"_s), "#!/bin/sh\nexit 0\n", true));
    // Lists the descriptors that ls inherits from the script, then notes where the script's own
    // input, output and error point. ZEM_OUT is moved into place last, so once it exists the .std
    // file is complete too.
    QVERIFY(writeFile(path(u"app/fds"_s),
                      "#!/bin/sh\nls -l /proc/self/fd > \"$ZEM_OUT.tmp\"\n"
                      "std=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
                      "echo \"$std\" > \"$ZEM_OUT.std\"\nmv \"$ZEM_OUT.tmp\" \"$ZEM_OUT\"\n",
                      true));
    QVERIFY(writeFile(path(u"doc.txt"_s), "hello\n"));
    // Read as URL text, # would start a fragment and %41 would become the letter A. Such a name
    // shows whether paths are encoded properly.
    QVERIFY(writeFile(path(u"a#b%41.txt"_s), "odd name\n"));
    // Text with the executable bit, as every file on a FAT stick has.
    QVERIFY(writeFile(path(u"notes"_s), "just text\n", true));
    QVERIFY(writeFile(path(u"http:stuff"_s), "a file whose name looks like a URL\n"));

    m_path = qEnvironmentVariable("PATH");
    qputenv("PATH", (path(u"bin"_s) + u':' + m_path).toLocal8Bit());
    // Started programs inherit the environment, which is how the xdg-open script learns where to
    // write.
    qputenv("ZEM_OPENED_LOG", path(u"opened.log"_s).toLocal8Bit());
    // Relative targets such as app/prog and bare names such as doc.txt are resolved against this
    // folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestShell::cleanup()
{
    // realBackendWithoutOpenerFails() narrows PATH down to the app folder. Restoring it here works
    // even when a failed check ends that test early.
    qputenv("PATH", (path(u"bin"_s) + u':' + m_path).toLocal8Bit());
}

// Hands over the logged lines and deletes the log, so the next opening starts from nothing. Each
// call of the script leaves its arguments followed by a line "--".
QStringList TestShell::takeOpened()
{
    QStringList lines = readFile(path(u"opened.log"_s)).split(u'\n', Qt::SkipEmptyParts);
    QFile::remove(path(u"opened.log"_s));
    return lines;
}

void TestShell::planLaunch_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<int>("show");
    QTest::addColumn<LaunchPlan>("expected");

    const QString dir = m_dir.path();
    const QString app = path(u"app"_s);
    const QString prog = path(u"app/prog"_s);
    using K = LaunchPlan::Kind;

    // Parameters have no use for an address, so the expected plan has no arguments although some
    // are given.
    QTest::newRow("https URL") << u"https://example.com/a?b=1"_s << u"ignored"_s << 1
                               << opening(K::OpenUrl, QUrl(u"https://example.com/a?b=1"_s));
    QTest::newRow("mailto URL") << u"mailto:someone@example.com"_s << QString() << 3
                                << opening(K::OpenUrl, QUrl(u"mailto:someone@example.com"_s), 3);
    // A file: address is passed on as an address and is not turned into a document, so #b stays
    // its fragment.
    QTest::newRow("file URL keeps its fragment")
        << u"file:///tmp/a#b"_s << QString() << 1 << opening(K::OpenUrl, QUrl(u"file:///tmp/a#b"_s));
    // "C:" has the form of a one-letter scheme. It must be taken for a path, which does not exist
    // here, and not for an address to open.
    QTest::newRow("drive letter is a path") << u"C:\\x"_s << QString() << 1 << notFound(u"C:\\x"_s);
    QTest::newRow("drive letter with slash") << u"C:/x"_s << QString() << 1 << notFound(u"C:/x"_s);
    // A file that exists wins over reading the same text as an address.
    QTest::newRow("existing file named like a URL")
        << u"http:stuff"_s << QString() << 1 << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"http:stuff"_s)));
    QTest::newRow("hash and percent in a file name")
        << path(u"a#b%41.txt"_s) << QString() << 1
        << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"a#b%41.txt"_s)));
    // Unquoted blanks separate the words, so "a;b" and "|" are plain arguments. Double quotes join
    // two words into one and vanish, single quotes have no meaning and stay, and three double
    // quotes in a row stand for one literal quote, which makes """q""" into "q". That gives twelve
    // arguments.
    QTest::newRow("metacharacters stay text")
        << prog << u"a;b | c $(rm -rf ~) `id` > out \"two words\" 'single' \"\"\"q\"\"\""_s << 0
        << program(prog,
                   {u"a;b"_s, u"|"_s, u"c"_s, u"$(rm"_s, u"-rf"_s, u"~)"_s, u"`id`"_s, u">"_s, u"out"_s, u"two words"_s,
                    u"'single'"_s, u"\"q\""_s},
                   app, 0);
    // The relative path becomes absolute, and the program starts in its own folder, app, and not
    // in the current one.
    QTest::newRow("relative program path") << u"app/prog"_s << u"-v"_s << 6 << program(prog, {u"-v"_s}, app, 6);
    QTest::newRow("blanks around a program path")
        << u"  "_s + prog + u" "_s << QString() << 1 << program(prog, {}, app);
    QTest::newRow("spaces in the program's name")
        << path(u"app/my prog"_s) << u"x"_s << 1 << program(path(u"app/my prog"_s), {u"x"_s}, app);
    // A program found through PATH starts in the current folder instead of the bin folder it lies
    // in.
    QTest::newRow("bare name on PATH") << u"zemtool"_s << u"--flag"_s << 1
                                       << program(path(u"bin/zemtool"_s), {u"--flag"_s}, dir);
    QTest::newRow("bare name of a file here")
        << u"doc.txt"_s << QString() << 1 << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"doc.txt"_s)));
    QTest::newRow("folder") << path(u"folder two"_s) << QString() << 1
                            << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"folder two"_s)));
    // The parameter p is dropped, because a document is handed to an opener that takes no
    // arguments for it.
    QTest::newRow("document") << path(u"doc.txt"_s) << u"p"_s << 1
                              << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"doc.txt"_s)));
    // The executable bit alone does not make a program: this content is plain text, so the file is
    // opened as a document.
    QTest::newRow("executable bit on a text file")
        << path(u"notes"_s) << QString() << 1 << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"notes"_s)));
    // The reverse case: the first line marks a script but the bit is missing. It gets a kind of
    // its own, so that the user can be told what to change.
    QTest::newRow("program without the executable bit")
        << path(u"app/noexec"_s) << QString() << 1 << notExecutable(path(u"app/noexec"_s));
    QTest::newRow("missing file") << path(u"missing.txt"_s) << QString() << 1 << notFound(path(u"missing.txt"_s));
    QTest::newRow("missing bare name") << u"no-such-program-zem"_s << QString() << 1
                                       << notFound(u"no-such-program-zem"_s);
    // Without a target, parameters alone start nothing.
    QTest::newRow("spaces only") << u"   "_s << u"x"_s << 1 << nothing();
    QTest::newRow("empty") << QString() << QString() << 0 << nothing(0);
}

void TestShell::planLaunch()
{
    QFETCH(QString, target);
    QFETCH(QString, parameters);
    QFETCH(int, show);
    QFETCH(LaunchPlan, expected);

    const LaunchPlan plan = zem::planLaunch(target, parameters, show);
    // Fields are compared one by one, so that a failure names the field that differs.
    QCOMPARE(int(plan.kind), int(expected.kind));
    QCOMPARE(plan.url, expected.url);
    QCOMPARE(plan.program, expected.program);
    QCOMPARE(plan.document, expected.document);
    QCOMPARE(plan.arguments, expected.arguments);
    QCOMPARE(plan.workingDirectory, expected.workingDirectory);
    QCOMPARE(plan.showCommand, expected.showCommand);
    // Checks the way back from URL to path as well, so a # or % in a file name must have been
    // encoded when the URL was built.
    if (plan.kind == LaunchPlan::Kind::OpenDocument)
        QCOMPARE(plan.url.toLocalFile(), QFileInfo(target.trimmed()).absoluteFilePath());
}

void TestShell::planCommandLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LaunchPlan>("expected");

    const QString app = path(u"app"_s);
    const QString prog = path(u"app/prog"_s);
    using K = LaunchPlan::Kind;

    QTest::newRow("program and arguments")
        << u"app/prog -v \"two words\""_s << program(prog, {u"-v"_s, u"two words"_s}, app);
    // The quotes mark where the program's path ends, so x becomes its argument.
    QTest::newRow("quoted program with spaces")
        << u"\""_s + path(u"app/my prog"_s) + u"\" x"_s << program(path(u"app/my prog"_s), {u"x"_s}, app);
    // Without quotes the whole line has to be tried as an existing path; splitting it first would
    // look for a program named "my".
    QTest::newRow("unquoted program with spaces") << path(u"app/my prog"_s) << program(path(u"app/my prog"_s), {}, app);
    QTest::newRow("bare name with arguments")
        << u"zemtool --flag ;"_s << program(path(u"bin/zemtool"_s), {u"--flag"_s, u";"_s}, m_dir.path());
    QTest::newRow("URL") << u" https://example.com/ "_s << opening(K::OpenUrl, QUrl(u"https://example.com/"_s));
    QTest::newRow("unquoted folder with spaces")
        << path(u"folder two"_s) << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"folder two"_s)));
    // Here the whole line names no file, so the first word is taken. It is a document, and the
    // word after it is dropped.
    QTest::newRow("document with words after it")
        << u"doc.txt extra"_s << opening(K::OpenDocument, QUrl::fromLocalFile(path(u"doc.txt"_s)));
    // Only the first word is reported as not found, since the rest would be arguments.
    QTest::newRow("unknown program") << u"nosuch-zem --x"_s << notFound(u"nosuch-zem"_s);
    QTest::newRow("blank") << u"  "_s << nothing();
    // A pair of quotes yields one empty word, which must count as no command and not as a program
    // without a name.
    QTest::newRow("only empty quotes") << u"\"\""_s << nothing();
}

void TestShell::planCommandLine()
{
    QFETCH(QString, line);
    QFETCH(LaunchPlan, expected);

    // planCommandLine() takes no show value, so showCommand is left out of the comparison.
    const LaunchPlan plan = zem::planCommandLine(line);
    QCOMPARE(int(plan.kind), int(expected.kind));
    QCOMPARE(plan.url, expected.url);
    QCOMPARE(plan.program, expected.program);
    QCOMPARE(plan.arguments, expected.arguments);
    QCOMPARE(plan.workingDirectory, expected.workingDirectory);
}

void TestShell::quoteRoundTrip_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("plain") << u"/usr/bin/xterm"_s;
    QTest::newRow("spaces") << u"/tmp/my folder/my prog"_s;
    QTest::newRow("tab") << u"a\tb"_s;
    QTest::newRow("inner quote") << u"say \"hi\" now"_s;
    QTest::newRow("leading quote") << u"\"x"_s;
    QTest::newRow("trailing quote") << u"x\""_s;
    QTest::newRow("three quotes") << u"a \"\"\" b"_s;
    // An empty argument has to be written as a pair of quotes, or splitting would lose it.
    QTest::newRow("empty") << QString();
}

void TestShell::quoteRoundTrip()
{
    QFETCH(QString, argument);
    // Quoting is checked only through its inverse: whatever form quoteCommandArgument() picks,
    // splitting must give back exactly one word, equal to the argument.
    QCOMPARE(splitCommandArguments(quoteCommandArgument(argument)), QStringList{argument});
    // Among others, and with what QProcess::splitCommand would read alike.
    const QString line = u"first "_s + quoteCommandArgument(argument) + u" \"\"\"\"\"\" last"_s;
    // The six quotes in the line are two groups of three, and each group stands for one literal
    // quote, so they come back as a word of two quotes. Together with first, the argument and last
    // this makes four words.
    QCOMPARE(splitCommandArguments(line), (QStringList{u"first"_s, argument, u"\"\""_s, u"last"_s}));
}

void TestShell::executeHandsPlanToBackend()
{
    RecordingShellBackend shell;

    // Three calls lead to two plans, because the blank target in the middle must not reach the
    // backend. Plan 1 is therefore the address, and each plan keeps the show value of its own
    // call.
    Shell::execute(shell, nullptr, u"app/prog"_s, u"one \"two three\""_s, 0);
    Shell::execute(shell, nullptr, u"   "_s, u"ignored"_s, 1);
    Shell::execute(shell, nullptr, u"https://example.com/"_s, QString(), 3);

    const QList<LaunchPlan> plans = shell.takePlans();
    QCOMPARE(plans.size(), 2);
    QCOMPARE(plans[0], program(path(u"app/prog"_s), {u"one"_s, u"two three"_s}, path(u"app"_s), 0));
    QCOMPARE(plans[1], opening(LaunchPlan::Kind::OpenUrl, QUrl(u"https://example.com/"_s), 3));
}

void TestShell::failureMessages_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("backendError"); // the recording backend fails with it; empty: succeeds
    QTest::addColumn<bool>("reachesBackend");
    QTest::addColumn<QString>("message"); // empty: none
    const QString missing = path(u"missing.txt"_s);
    const QString noexec = path(u"app/noexec"_s);
    // Targets that planning cannot resolve are reported without asking the backend, hence false in
    // the third column.
    QTest::newRow("missing file") << missing << QString() << false
                                  << u"Cannot open \"%1\": there is no file, folder or program of that name. Check the "
                                     "path in the item's properties, and then try again."_s.arg(missing);
    QTest::newRow("missing program name")
        << u"no-such-program-zem"_s << QString() << false
        << u"Cannot open \"no-such-program-zem\": there is no file, folder or program of that name. Check the path "
           "in the item's properties, and then try again."_s;
    QTest::newRow("not executable") << noexec << QString() << false
                                    << u"Cannot start \"%1\": the program is not marked as executable. Make it "
                                       "executable (for example with chmod +x), and then try again."_s.arg(noexec);
    // The message quotes the target as it was given, app/prog, and not its absolute path. The
    // reason comes from the backend, and the full stop is added behind it.
    QTest::newRow("start refused") << u"app/prog"_s << u"Permission denied"_s << true
                                   << u"Cannot start \"app/prog\": Permission denied."_s;
    QTest::newRow("unknown URL scheme")
        << u"zemnothing:somewhere"_s << u"no program is set up to open \"zemnothing:\" addresses"_s << true
        << u"Cannot open \"zemnothing:somewhere\": no program is set up to open \"zemnothing:\" addresses."_s;
    QTest::newRow("document without an opener")
        << u"doc.txt"_s << u"no program to open it was found (xdg-open is not installed)"_s << true
        << u"Cannot open \"doc.txt\": no program to open it was found (xdg-open is not installed)."_s;
    // A successful start and a blank target both stay silent; they differ only in whether the
    // backend is asked.
    QTest::newRow("started") << u"app/prog"_s << QString() << true << QString();
    QTest::newRow("blank") << u"  "_s << QString() << false << QString();
}

void TestShell::failureMessages()
{
    QFETCH(QString, target);
    QFETCH(QString, backendError);
    QFETCH(bool, reachesBackend);
    QFETCH(QString, message);
    RecordingShellBackend shell;
    // The backend succeeds exactly when the row names no error.
    shell.setResult(backendError.isEmpty(), backendError);
    // Records are kept outside the test object and outlive a test, so boxes left by an earlier one
    // are dropped before the count below.
    MessageBox::takeRecords();

    Shell::execute(shell, nullptr, target, QString(), 1);

    QCOMPARE(shell.plans().size(), reachesBackend ? 1 : 0);
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(boxes[0].title, MessageBox::applicationTitle());
    }
}

void TestShell::failureMessageIsOwnedByTheWindow()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* owner = nullptr;
    QString text;
    // The real message box blocks in execute(), so its inspection is queued beforehand and runs
    // inside the box's own event loop. The parent and text are copied there, while the box exists,
    // and accept() lets execute() return.
    QTimer::singleShot(0, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            owner = box->parentWidget();
            text = box->text();
            box->accept();
        }
    });
    MessageBox::setTestMode(false);
    Shell::execute(m_real, &window, path(u"missing.txt"_s), QString(), 1);
    // Switched back before the checks, since a failing one leaves the function and later tests
    // would then meet real boxes.
    MessageBox::setTestMode(true);
    QCOMPARE(owner, &window);
    QVERIFY2(text.contains(path(u"missing.txt"_s)), qPrintable(text));
}

void TestShell::realBackendPassesArgumentsWithoutShell()
{
    const QString out = path(u"args.out"_s);
    qputenv("ZEM_OUT", out.toLocal8Bit());
    // Separators, a pipe, command substitution and a wildcard. If a shell read this text, it would
    // create the files looked for below.
    const QString params = u"a;touch pwned | touch pwned2 $(touch pwned3) `touch pwned4` \"two  words\" *"_s;

    Shell::execute(m_real, nullptr, path(u"app/prog"_s), params, 1);

    // The script moves its finished output into place, so once the file exists it can be read
    // whole.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kWaitMs);
    const QStringList lines = readFile(out).split(u'\n', Qt::SkipEmptyParts);
    // Each word arrives as typed: the two blanks inside the quotes survive and * is not expanded.
    // The last line is the script's working folder.
    QCOMPARE(lines, (QStringList{u"a;touch"_s, u"pwned"_s, u"|"_s, u"touch"_s, u"pwned2"_s, u"$(touch"_s, u"pwned3)"_s,
                                 u"`touch"_s, u"pwned4`"_s, u"two  words"_s, u"*"_s, path(u"app"_s)}));
    // Looked for in the current folder and in the program's folder, because a shell could have run
    // in either.
    for (const QString& name : {u"pwned"_s, u"pwned2"_s, u"pwned3"_s, u"pwned4"_s}) {
        QVERIFY2(!QFile::exists(path(name)), qPrintable(name));
        QVERIFY2(!QFile::exists(path(u"app/"_s + name)), qPrintable(name));
    }
    QFile::remove(out);
}

void TestShell::realBackendHiddenDetachesOutput()
{
    const QString out = path(u"hidden.out"_s);
    qputenv("ZEM_OUT", out.toLocal8Bit());

    // The show value 0 asks for a hidden start, for which the three standard streams must point to
    // /dev/null.
    Shell::execute(m_real, nullptr, path(u"app/fds"_s), QString(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kWaitMs);
    QCOMPARE(readFile(out + u".std"_s).trimmed(), u"/dev/null /dev/null /dev/null"_s);
}

void TestShell::launchedProgramsInheritNoOpenFiles()
{
    // A scene file held open the way the runtime holds one, in WAL mode so its side files exist too.
    const QByteArray dbPath = path(u"held.zem"_s).toUtf8();
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(dbPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT x FROM t", -1, &reading, nullptr), SQLITE_OK);
    // Stopping after the first of two rows leaves the query unfinished, so the database stays in
    // use while the program is started.
    QCOMPARE(sqlite3_step(reading), SQLITE_ROW);
    QFile log(path(u"Errlog"_s));
    QVERIFY(log.open(QIODevice::Append));

    // The check below means something only if this process really holds them.
    QString ours;
    // Each entry in this folder is a link to what the descriptor has open. QDir::System is needed
    // to list links whose target is no ordinary path, such as pipes.
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        ours += QFile::symLinkTarget(fds.filePath(fd)) + u'\n';
    QVERIFY2(ours.contains(QString::fromUtf8(dbPath) + u'\n'), qPrintable(ours));
    QVERIFY(ours.contains(QString::fromUtf8(dbPath) + u"-wal\n"_s));
    QVERIFY(ours.contains(log.fileName() + u'\n'));

    const QString out = path(u"fds.out"_s);
    qputenv("ZEM_OUT", out.toLocal8Bit());
    Shell::execute(m_real, nullptr, path(u"app/fds"_s), QString(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kWaitMs);

    // Finalised only after the program has reported, so the files were open during the launch. The
    // statement goes first, since sqlite3_close() refuses while one is left.
    sqlite3_finalize(reading);
    sqlite3_close(db);
    const QString listing = readFile(out);
    // The listing must contain something known before a missing name means anything; an empty one
    // would pass the two checks below.
    QVERIFY2(listing.contains(u"/proc/"_s), qPrintable(listing));
    QVERIFY2(!listing.contains(u"held.zem"_s), qPrintable(listing));
    QVERIFY2(!listing.contains(log.fileName()), qPrintable(listing));
}

void TestShell::realBackendOpensUrlsAndDocumentsWithOpener_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isLocal");

    // The quotes, the & and the already encoded %22 must reach the opener unchanged, neither
    // decoded nor encoded a second time.
    QTest::newRow("URL") << u"https://example.com/a?q='x'&r=%22"_s << u"https://example.com/a?q='x'&r=%22"_s << false;
    QTest::newRow("document with # and %41") << path(u"a#b%41.txt"_s) << path(u"a#b%41.txt"_s) << true;
    QTest::newRow("folder with a space") << path(u"folder two"_s) << path(u"folder two"_s) << true;
}

void TestShell::realBackendOpensUrlsAndDocumentsWithOpener()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(bool, isLocal);
    // Drops what earlier tests may have logged, or the wait below could end on an old entry.
    takeOpened();

    Shell::execute(m_real, nullptr, target, QString(), 1);

    // The script appends its lines in steps, so the test waits for the closing "--" and not just
    // for the file.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(path(u"opened.log"_s)).endsWith(u"--\n"_s), kWaitMs);
    const QStringList opened = takeOpened();
    // One argument and the closing line: the opener was called once, with the target as a single
    // word.
    QCOMPARE(opened.size(), 2);
    // Qt's own services hand on a file: URL, the fallback a path; both must name the same file.
    QString got = opened.first();
    if (isLocal && got.startsWith(u"file:"_s))
        got = QUrl(got, QUrl::StrictMode).toLocalFile();
    QCOMPARE(got, expected);
}

void TestShell::realBackendWithoutOpenerFails()
{
    // The app folder holds no xdg-open, and the backend is created only after PATH has changed.
    // cleanup() restores PATH.
    qputenv("PATH", path(u"app"_s).toLocal8Bit());
    ProcessShellBackend backend;
    QString error;
    QVERIFY(!backend.start(opening(LaunchPlan::Kind::OpenUrl, QUrl(u"https://example.com/"_s)), &error));
    QVERIFY2(error.contains(u"xdg-open"_s), qPrintable(error));
}

void TestShell::realBackendRefusesSchemesNothingOpens()
{
    takeOpened();
    QString error;
    // start() is called directly, without Shell::execute(), so the reason is compared as the
    // backend gives it, before it becomes part of a message.
    QVERIFY(!m_real.start(zem::planLaunch(u"zemnothing:somewhere"_s, QString(), 1), &error));
    QCOMPARE(error, u"no program is set up to open \"zemnothing:\" addresses"_s);
    // The refusal comes from the question for a handler, so the opener must not have run.
    QVERIFY(takeOpened().isEmpty());

    // A scheme with a handler goes on to the opener.
    QVERIFY2(m_real.start(zem::planLaunch(u"zemknown:somewhere"_s, QString(), 1), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(path(u"opened.log"_s)).endsWith(u"--\n"_s), kWaitMs);
    QCOMPARE(takeOpened(), (QStringList{u"zemknown:somewhere"_s, u"--"_s}));
}

void TestShell::realBackendReportsFailedExec()
{
    // It looks like a program and may be run, yet exec cannot start it.
    const QString target = path(u"app/badinterp"_s);
    // Makes sure that the failure below comes from starting the program and not from planning.
    QCOMPARE(int(zem::planLaunch(target, QString(), 1).kind), int(LaunchPlan::Kind::StartProgram));
    Shell::execute(m_real, nullptr, target, QString(), 1);
    // Taken without waiting, so a failed exec has to be known by the time execute() returns. The
    // message speaks of a missing file although the target exists: it is the interpreter that is
    // missing.
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Cannot start \"%1\": No such file or directory."_s.arg(target));
}

// What was started and then fails: at once, a message naming the target and the cause; after the
// early window, an Errlog entry only.
void TestShell::realBackendReportsWhatEndsInFailure_data()
{
    QTest::addColumn<QString>("target"); // a URL, or the name of a program under app/ with this script:
    QTest::addColumn<QByteArray>("script");
    // A window of 60000 ms makes a quick failure count as "at once" even on a slow machine. With
    // 50 ms, the script that sleeps 0.3 seconds fails after the window has closed.
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<QString>("message"); // %1: the target
    QTest::addColumn<QString>("logged");  // after the date and time

    QTest::newRow("a program that fails at once")
        << u"fails"_s << QByteArray("#!/bin/sh\nexit 3\n") << 60000
        << u"Cannot start \"%1\": it ended at once with exit status 3."_s << QString();
    // $$ is the script's own process number, so it ends itself by a signal and has no exit status
    // to report.
    QTest::newRow("a program killed at once")
        << u"killed"_s << QByteArray("#!/bin/sh\nkill -KILL $$\n") << 60000
        << u"Cannot start \"%1\": it ended at once with signal 9 (SIGKILL)."_s << QString();
    QTest::newRow("a program that fails later") << u"later"_s << QByteArray("#!/bin/sh\nsleep 0.3\nexit 2\n") << 50
                                                << QString() << u"Program %1 ended with exit status 2..."_s;
    // The xdg-open script ends with status 3 for this host and with 4 for the next row's. The two
    // must lead to different messages, since a missing handler is not the same as a failed action.
    QTest::newRow("no program opens the address")
        << u"https://zem-no-method.invalid/"_s << QByteArray() << 60000
        << u"No program is set up to open %1 (xdg-open: no method available)"_s << QString();
    QTest::newRow("the opener fails") << u"https://zem-fails.invalid/"_s << QByteArray() << 60000
                                      << u"Cannot open \"%1\": xdg-open: the action failed."_s << QString();
}

void TestShell::realBackendReportsWhatEndsInFailure()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, script);
    QFETCH(int, windowMs);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    // Rows with a script give a bare name, which becomes a full path here and is written as a
    // program. The %1 in the expected text is then that full path.
    if (!script.isEmpty()) {
        target = path(u"app/"_s + target);
        QVERIFY(writeFile(target, script, true));
    }
    const QString log = path(u"Errlog"_s);
    // The existence of the log is itself a result below, so one left by an earlier row would
    // mislead both branches.
    QFile::remove(log);
    ErrorLog::setProgramFolderForTests(m_dir.path());
    ProcessShellBackend backend{std::chrono::milliseconds(windowMs)};

    Shell::execute(backend, nullptr, target, QString(), 1);

    if (!message.isEmpty()) {
        QList<MessageBox::Record> boxes;
        // Each poll empties the records, so they are gathered in boxes. Otherwise the poll that
        // finds the message would also lose it.
        QTRY_VERIFY_WITH_TIMEOUT(!(boxes += MessageBox::takeRecords()).isEmpty(), kWaitMs);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message.arg(target));
        // A failure shown to the user is not logged as well.
        QVERIFY(!QFile::exists(log));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), kWaitMs);
        const QString entry = readFile(log);
        // The entry starts with the date and time, so only its end is compared, including the CR
        // LF that closes the line.
        QVERIFY2(entry.endsWith(u": "_s + logged.arg(target) + u"\r\n"_s), qPrintable(entry));
        // Lets a box that is still queued appear before the check that there is none.
        QCoreApplication::processEvents();
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }
    ErrorLog::setProgramFolderForTests(QString());
}

void TestShell::realBackendKeepsTheBytesOfNames()
{
    // A folder, a program and a document whose names hold bytes that are not UTF-8.
    const QByteArray folder = QFile::encodeName(path(u"app"_s)) + "/na\xefve\xff";
    // Made with the system call, because Qt's file functions would encode the name anew and change
    // its bytes.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray program = folder + "/pr\xf6g";
    // The script writes the path it was started by, its arguments and its folder, so both the
    // program's and the folder's names can be compared.
    QVERIFY(writeNativeFile(program,
                            "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$@\"; pwd; } > \"$ZEM_OUT.tmp\"\n"
                            "mv \"$ZEM_OUT.tmp\" \"$ZEM_OUT\"\n",
                            0755));
    const QByteArray document = folder + "/d\xe9j\xe0.txt";
    QVERIFY(writeNativeFile(document, "text\n", 0644));

    const QString out = path(u"native.out"_s);
    qputenv("ZEM_OUT", out.toLocal8Bit());
    // decodeNativePath() gives a QString from which the original bytes can be recovered, so the
    // odd bytes pass through planning unharmed.
    Shell::execute(m_real, nullptr, decodeNativePath(program), u"plain"_s, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kWaitMs);
    // Three lines are expected: the program's path, the argument plain and the working folder.
    // They are compared as bytes, since reading them as UTF-8 would replace the ones under test.
    QCOMPARE(readNativeFile(QFile::encodeName(out)), program + "\nplain\n" + folder + "\n");
    QVERIFY(MessageBox::takeRecords().isEmpty());

    takeOpened();
    Shell::execute(m_real, nullptr, decodeNativePath(document), QString(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(path(u"opened.log"_s)).endsWith(u"--\n"_s), kWaitMs);
    QCOMPARE(readNativeFile(QFile::encodeName(path(u"opened.log"_s))), document + "\n--\n");
    QFile::remove(path(u"opened.log"_s));
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // QTemporaryDir would not find these names to remove them.
    ::unlink(program.constData());
    ::unlink(document.constData());
    ::rmdir(folder.constData());
}

// A launch path stored with bytes that are not UTF-8 reads back with U+FFFD in their place; the one
// file whose name reads that way is the one meant.
void TestShell::namesReadWithTheirBytesLostFindTheirFile()
{
    const QByteArray program = QFile::encodeName(path(u"app"_s)) + "/l\xe9ger";
    QVERIFY(writeNativeFile(program, "#!/bin/sh\nexit 0\n", 0755));
    // fromUtf8() turns the byte e9 into U+FFFD, so the target no longer matches the name on disk.
    // Planning has to find the file, whose real bytes are compared below.
    const LaunchPlan plan = zem::planLaunch(QString::fromUtf8(program), u"-x"_s, 1);
    ::unlink(program.constData());
    // The checks follow the removal, so a failing one does not leave the file behind.
    QCOMPARE(int(plan.kind), int(LaunchPlan::Kind::StartProgram));
    QCOMPARE(encodeNativePath(plan.program), program);
    QCOMPARE(plan.arguments, QStringList{u"-x"_s});
}

// The Qt Test header finds the widgets module in use and makes a QApplication, which the message
// boxes need.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
