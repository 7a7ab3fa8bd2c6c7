/*
 * Checks how DesktopEntry splits an Exec line into words and how it reads a whole .desktop file,
 * each against a table of rows. The Exec rows work on strings alone; the reading rows first put
 * their content into one temporary directory, together with a small script that stands for an
 * installed program. The language must be set before the first read, since an expected name
 * depends on it. A good entry also makes a round trip: its parameter string, split again with
 * splitCommandArguments, must give the command's own words. Refused input must give no result and
 * a message that fits the cause.
 */
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/LaunchPlan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace zem;

class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void execArguments_data();
    void execArguments();
    void read_data();
    void read();
    void refusals_data();
    void refusals();

private:
    static bool writeScript(const QString& path);
    QString write(const QString& name, const QByteArray& content);
    // Shared by all rows and removed with the test object, so files from one row are still there
    // in the next.
    QTemporaryDir m_dir;
};

// Qt Test runs this slot before the others, so the variables are in place before any entry is
// read.
void TestDesktopEntry::initTestCase()
{
    // The user's language picks the Name; GIO reads it once, at its first look-up.
    qputenv("LANGUAGE", "de");
    qputenv("LC_ALL", "C.UTF-8");
    QVERIFY(m_dir.isValid());
}

// Gives the full path, or an empty string when the file cannot be opened or written whole.
// Truncating lets each row use the same file name again; the file is closed on return, before
// anyone reads it.
QString TestDesktopEntry::write(const QString& name, const QByteArray& content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return {};
    return path;
}

// The 10 is the length of the script line in bytes. Without the owner's execute bit the file would
// not count as a program, and entries naming it would be refused.
bool TestDesktopEntry::writeScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("#!/bin/sh\n") != 10)
        return false;
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

void TestDesktopEntry::execArguments_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected"); // empty: refused

    QTest::newRow("url code") << u"firefox %u"_s << QStringList{u"firefox"_s};
    QTest::newRow("file list code after an option")
        << u"vlc --started-from-file %U"_s << QStringList{u"vlc"_s, u"--started-from-file"_s};
    QTest::newRow("every removed code") << u"app %f %F %u %U %i %c %k %d %D %n %N %v %m end"_s
                                        << QStringList{u"app"_s, u"end"_s};
    // Only the code goes, not the word around it: "--file=%f" leaves "--file=".
    QTest::newRow("code inside a word") << u"app --file=%f"_s << QStringList{u"app"_s, u"--file="_s};
    // "%%d" becomes "%d", and that result must not be taken for the removed code %d in turn.
    QTest::newRow("percent sign") << u"printf 100%% %%d"_s << QStringList{u"printf"_s, u"100%"_s, u"%d"_s};
    QTest::newRow("lone percent at the end") << u"app 5%"_s << QStringList{u"app"_s, u"5%"_s};
    QTest::newRow("quoted program with a space")
        << u"\"/opt/My App/run\" --x"_s << QStringList{u"/opt/My App/run"_s, u"--x"_s};
    // Inside double quotes a backslash goes only before a quote, a dollar sign, a backtick or
    // another backslash; before the n it stays, so the last word ends in a backslash and an n.
    QTest::newRow("escapes inside double quotes") << uR"(sh -c "echo \"\$HOME\" \\ \`date\` \n")"_s
                                                  << QStringList{u"sh"_s, u"-c"_s, uR"(echo "$HOME" \ `date` \n)"_s};
    QTest::newRow("single quotes as a shell reads them")
        << u"sh -c 'echo \"a b\"'"_s << QStringList{u"sh"_s, u"-c"_s, u"echo \"a b\""_s};
    // Written-out empty quotes are an argument, but quotes left empty by a removed code, as in the
    // next row, are not.
    QTest::newRow("explicit empty argument stays") << u"app \"\" x"_s << QStringList{u"app"_s, QString(), u"x"_s};
    QTest::newRow("quoted code goes") << u"app \"%f\""_s << QStringList{u"app"_s};
    QTest::newRow("runs of blanks") << u"  env  A=1\tapp   %F "_s << QStringList{u"env"_s, u"A=1"_s, u"app"_s};
    QTest::newRow("backslash outside quotes") << uR"(app a\ b)"_s << QStringList{u"app"_s, u"a b"_s};
    QTest::newRow("unclosed quote") << u"app \"oops"_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("only codes") << u"%f %U"_s << QStringList{};
    // Splitting gives two words here, so a check for an empty list would not be enough: the first
    // word itself must not be empty.
    QTest::newRow("empty program") << u"\"\" --x"_s << QStringList{};
}

// An empty expected list means refusal, which needs both no result and a message. The early return
// keeps the empty optional from being dereferenced below.
void TestDesktopEntry::execArguments()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    QString error;
    const std::optional<QStringList> arguments = DesktopEntry::execArguments(exec, &error);
    if (expected.isEmpty()) {
        QVERIFY(!arguments);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(arguments, qPrintable(error));
    QCOMPARE(*arguments, expected);
}

void TestDesktopEntry::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("launchPath");
    QTest::addColumn<QString>("launchParameters");
    QTest::addColumn<QStringList>("iconNames");

    // Two layers of escapes: the file holds two backslashes before each inner quote, the key-file
    // rules make them one, and the Exec rules then leave the bare quote. In the parameter string
    // each inner quote is written as three.
    QTest::newRow("localised name, themed icon, codes removed")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
                      "Icon=accessories-text-editor\nExec=sh -c \"exec cat \\\\\"$0\\\\\"\" %F\n")
        << u"Texteditor"_s << u"sh"_s << u"-c \"exec cat \"\"\"$0\"\"\"\""_s
        << QStringList{u"accessories-text-editor"_s};
    QTest::newRow("terminal entry goes through the terminal emulator")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Top\nTerminal=true\nExec=top -d 5\n") << u"Top"_s
        << u"x-terminal-emulator"_s << u"-e top -d 5"_s << QStringList{};
    QTest::newRow("key-file escapes and a spaced program")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Spaced\nExec=\"@DIR@/my\\sapp/run\" --title \"A B\"\n")
        << u"Spaced"_s << u"@DIR@/my app/run"_s << u"--title \"A B\""_s << QStringList{};
    // Empty arguments must be written as a pair of quotes, or they would be lost when the
    // parameters are split again.
    QTest::newRow("empty arguments stay")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Empty\nExec=\"@DIR@/my\\sapp/run\" \"\" -x \"\"\n")
        << u"Empty"_s << u"@DIR@/my app/run"_s << u"\"\" -x \"\""_s << QStringList{};
}

void TestDesktopEntry::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, launchPath);
    // GIO takes only entries whose program is installed.
    QVERIFY(QDir(m_dir.path()).mkpath(u"my app"_s));
    QVERIFY(writeScript(m_dir.filePath(u"my app/run"_s)));
    // The directory is known only at run time, so @DIR@ stands for it in the rows. It is replaced
    // in the content and the launch path, not in the parameters.
    content.replace("@DIR@", m_dir.path().toUtf8());
    launchPath.replace(u"@DIR@"_s, m_dir.path());
    QFETCH(QString, launchParameters);
    QFETCH(QStringList, iconNames);
    const QString path = write(u"entry.desktop"_s, content);
    QString error;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path, &error);
    QVERIFY2(entry, qPrintable(error));
    QCOMPARE(entry->name(), name);
    QCOMPARE(entry->launchPath(), launchPath);
    QCOMPARE(entry->launchParameters(), launchParameters);
    // The runtime splits the parameters back into the command's own words.
    const QStringList words = entry->terminal() ? entry->command() : entry->command().mid(1);
    // Normally the program is the launch path, so the parameters are the command without its first
    // word. In a terminal the emulator is launched instead: "top -d 5" must come back as -e, top,
    // -d, 5.
    QCOMPARE(splitCommandArguments(entry->launchParameters()),
             (entry->terminal() ? QStringList{u"-e"_s} : QStringList()) + words);
    // Further icon names are allowed beside the expected ones; a row that expects none allows none
    // at all.
    for (const QString& icon : iconNames)
        QVERIFY2(entry->iconNames().contains(icon), qPrintable(entry->iconNames().join(u',')));
    if (iconNames.isEmpty())
        QVERIFY(entry->iconNames().isEmpty());
}

void TestDesktopEntry::refusals_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("phrase");

    QTest::newRow("missing file") << QByteArray() << u"cannot be read"_s;
    // Named like an entry, but a FIFO: read without waiting for a writer (the test would hang).
    QTest::newRow("a FIFO") << QByteArray("fifo") << u"cannot be read: it is a named pipe, not a file."_s;
    QTest::newRow("far too large") << QByteArray("large") << u"larger than a desktop entry can be"_s;
    QTest::newRow("not a key file") << QByteArray("\x01\x02garbage\n[[[\n") << u"not a well-formed"_s;
    QTest::newRow("no desktop entry group")
        << QByteArray("[Something]\nName=x\nExec=true\n") << u"no [Desktop Entry] group"_s;
    QTest::newRow("a link, not an application")
        << QByteArray("[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/\n") << u"type \"Link\""_s;
    QTest::newRow("program not installed")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-program-here %u\n")
        << u"\"no-such-program-here\" is not installed"_s;
    QTest::newRow("unclosed quote in Exec")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Bad\nExec=app \"open\n") << u"quote"_s;
    QTest::newRow("Exec of field codes only")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Bad\nExec=%U\n") << u"no program"_s;
}

// The contents "fifo" and "large" are markers that swap in another path; empty content picks a
// path where no file is ever written.
void TestDesktopEntry::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, phrase);
    QString path = content.isEmpty() ? m_dir.filePath(u"absent.desktop"_s) : write(u"bad.desktop"_s, content);
    if (content == "fifo") {
        path = m_dir.filePath(u"fifo.desktop"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (content == "large") {
        // Complete but for its size: the comment alone is 2 MiB, so nothing else can cause the
        // refusal.
        QByteArray big("[Desktop Entry]\nType=Application\nName=Big\nExec=true\nComment=");
        big += QByteArray(2 * 1024 * 1024, 'x') + '\n';
        path = write(u"big.desktop"_s, big);
    }
    QString error;
    QVERIFY(!DesktopEntry::read(path, &error));
    QVERIFY2(error.contains(phrase), qPrintable(error));
    // Every refusal must name the file, also when the trouble lies in the Exec line.
    QVERIFY2(error.contains(path), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
