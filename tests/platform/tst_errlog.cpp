/*
 * Checks where the error log is written and the exact bytes of its entries. The log belongs beside
 * the program; when it cannot be a writable regular file there, it goes to a state folder, and
 * when that fails too, one message on stderr replaces it. Every test row gets a fresh temporary
 * folder as its program folder. For the permission cases a copy of this same executable runs as a
 * child, where main hands over to helperMain, and the test judges the files, stdout and stderr it
 * leaves behind.
 */
#include "platform/log/ErrorLog.h"
#include "scene/DateTimeFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using zem::ErrorLog;

namespace {

// Serves as both user and group number, so the folders handed over belong to exactly the user the
// child runs as.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened reads as empty, so checks that a place holds no log accept a
// missing file as well as an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entry's date and time is one of the seconds between before and after.
bool isEntry(const QByteArray& line, const QDateTime& before, const QDateTime& after, const QString& rest)
{
    // The start is cut to the full second so that stepping by seconds cannot pass over one. With
    // before at 10:00:00.900 and after at 10:00:01.100 it tries 10:00:00 and 10:00:01; uncut, the
    // second step would be 10:00:01.900, past the end, and an entry stamped 10:00:01 would be
    // missed.
    for (QDateTime t = before.addMSecs(-before.time().msec()); t <= after; t = t.addSecs(1)) {
        // The expected text goes through the program's own formatter with the system locale, so
        // the test does not depend on the machine's date format.
        const QString expected = zem::FormatDateTime(t, QString(), zem::DateTimeLocale::system()) + u": "_s + rest;
        if (line == expected.toUtf8())
            return true;
    }
    return false;
}

// Gives the permission bits, or -1 when the path cannot be examined, a value that equals no mode.
int folderMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs in a child as a user who cannot write the read-only folders (root could write anywhere).
int helperMain(int argc, char** argv)
{
    // Needs the program's own name, the switch, the program folder, and the two texts for the
    // entry.
    if (argc < 5)
        return 2;
    QCoreApplication app(argc, argv);
    ErrorLog::setProgramFolderForTests(QString::fromLocal8Bit(argv[2]));
    // The path is printed before anything is written, so the parent can check that the announced
    // place is the one the entries end up in.
    std::printf("%s\n", ErrorLog::currentPath().toLocal8Bit().constData());
    // Several entries, as a scene with several missing pictures gives.
    for (int i = 0; i < 3; ++i)
        ErrorLog::append(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    return 0;
}

} // namespace

class TestErrorLog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the value deletes the previous row's folder with its content, so no log
        // carries over.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        ErrorLog::setProgramFolderForTests(m_dir->path());
    }
    void cleanup() { ErrorLog::setProgramFolderForTests(QString()); }

    void entriesAreAppendedInTheirFormat()
    {
        const QString log = m_dir->filePath(u"Errlog"_s);
        QFile seed(log);
        QVERIFY(seed.open(QIODevice::WriteOnly));
        // An earlier line shows that entries are added after existing content and do not replace
        // it.
        seed.write("earlier entry\r\n");
        seed.close();
        QCOMPARE(ErrorLog::currentPath(), log);

        const QDateTime before = QDateTime::currentDateTime();
        ErrorLog::append(u"Background picture "_s, u"/pictures/sky.bmp"_s);
        // The entry is the two texts joined, followed by "not found..." with no space between. An
        // empty name therefore reads "Picture not found...", while a real one gives "sky.bmpnot
        // found...".
        ErrorLog::append(u"Picture "_s, QString());
        ErrorLog::append(u"Picture "_s, u"C:\\Bilder\\Grüße.gif"_s);
        const QDateTime after = QDateTime::currentDateTime();

        const QList<QByteArray> lines = readAll(log).split('\n');
        // The seeded line, three entries, and an empty piece after the last line break make five.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QByteArray("earlier entry\r"));
        // The split took the line break away, and isEntry compares whole lines, so it is put back.
        QVERIFY2(isEntry(lines[1] + '\n', before, after, u"Background picture /pictures/sky.bmpnot found...\r\n"_s),
                 lines[1].constData());
        QVERIFY2(isEntry(lines[2] + '\n', before, after, u"Picture not found...\r\n"_s), lines[2].constData());
        QVERIFY2(isEntry(lines[3] + '\n', before, after, u"Picture C:\\Bilder\\Grüße.gifnot found...\r\n"_s),
                 lines[3].constData());
        QCOMPARE(lines[4], QByteArray());
    }

    void stateFolder_data()
    {
        QTest::addColumn<QByteArray>("xdgStateHome");
        QTest::addColumn<QString>("expected");
        // The slash at the end must not be doubled in the result.
        QTest::newRow("set") << QByteArray("/var/tmp/state/") << u"/var/tmp/state/ZEMDSK"_s;
        QTest::newRow("relative is ignored") << QByteArray("state") << u"/home/someone/.local/state/ZEMDSK"_s;
        QTest::newRow("empty") << QByteArray("") << u"/home/someone/.local/state/ZEMDSK"_s;
    }
    void stateFolder()
    {
        QFETCH(QByteArray, xdgStateHome);
        QFETCH(QString, expected);
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedState = qgetenv("XDG_STATE_HOME");
        qputenv("HOME", "/home/someone");
        qputenv("XDG_STATE_HOME", xdgStateHome);
        const QString folder = ErrorLog::stateFolderPath();
        // Restored before the comparison, because a failed QCOMPARE leaves the function at once
        // and later tests would see the changed variables.
        qputenv("HOME", savedHome);
        qputenv("XDG_STATE_HOME", savedState);
        QCOMPARE(folder, expected);
    }

    // Something other than a file named Errlog beside the program: no waiting, no failure.
    void notARegularFileBesideTheProgram_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("fifo") << true;
        QTest::newRow("folder") << false;
    }
    void notARegularFileBesideTheProgram()
    {
        QFETCH(bool, fifo);
        const QString beside = m_dir->filePath(u"Errlog"_s);
        // A plain open of a FIFO for writing waits until someone reads from it. Nobody does here,
        // so a log that opened it that way would hang the test.
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(beside).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(beside));
        // This folder is not created here, so the entry can arrive only if the log creates the
        // folders it needs.
        const QString stateHome = m_dir->filePath(u"state"_s);
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
        const QString current = ErrorLog::currentPath();
        ErrorLog::append(u"Picture "_s, u"a.gif"_s);
        qputenv("XDG_STATE_HOME", saved);

        const QString fallback = stateHome + u"/ZEMDSK/Errlog"_s;
        QCOMPARE(current, fallback);
        QVERIFY(readAll(fallback).endsWith(": Picture a.gifnot found...\r\n"));
    }

    void readOnlyPlaces_data()
    {
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<bool>("logReadOnly");
        QTest::addColumn<QString>("stateHome"); // "abs", "relative", "unset", "unwritable" or "file"
        QTest::addColumn<QString>("expected");  // "program", "state", "home" or "nowhere"
        QTest::newRow("writable program folder") << true << false << u"abs"_s << u"program"_s;
        QTest::newRow("read-only program folder") << false << false << u"abs"_s << u"state"_s;
        // The folder itself is writable here; the read-only file alone must be enough to send the
        // log to the state folder.
        QTest::newRow("read-only log file") << true << true << u"abs"_s << u"state"_s;
        QTest::newRow("relative XDG_STATE_HOME") << false << false << u"relative"_s << u"home"_s;
        QTest::newRow("no XDG_STATE_HOME") << false << false << u"unset"_s << u"home"_s;
        QTest::newRow("nowhere writable") << false << false << u"unwritable"_s << u"nowhere"_s;
        QTest::newRow("XDG_STATE_HOME names a file") << false << false << u"file"_s << u"nowhere"_s;
    }
    void readOnlyPlaces()
    {
        QFETCH(bool, programFolderWritable);
        QFETCH(bool, logReadOnly);
        QFETCH(QString, stateHome);
        QFETCH(QString, expected);

        // Everything the helper touches must be reachable for it.
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        const QString program = m_dir->filePath(u"bin"_s);
        const QString home = m_dir->filePath(u"home"_s);
        const QString state = m_dir->filePath(u"state"_s);
        const QString locked = m_dir->filePath(u"locked"_s);
        for (const QString& folder : {program, home, state, locked})
            QVERIFY(QDir().mkdir(folder));
        QVERIFY(giveToHelper(home) && giveToHelper(state));
        // A folder that is not handed over stays with the user running the test.
        if (programFolderWritable)
            QVERIFY(giveToHelper(program));
        if (logReadOnly) {
            QFile log(program + u"/Errlog"_s);
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.close();
            // The owner's read bit is for a helper running as ourselves, the bit for others for
            // one running as nobody. Neither may write.
            QVERIFY(log.setPermissions(QFile::ReadOwner | QFile::ReadOther));
        }
        // Without write bits even the owner cannot create files in it, which matters when the
        // helper runs as ourselves. The bits of the locked folders are given back once the helper
        // has ended, so that the temporary folder can be removed.
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0555) == 0);
        if (!programFolderWritable)
            QVERIFY(::chmod(QFile::encodeName(program).constData(), 0555) == 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        // A value inherited from the surroundings would spoil the row that expects the variable to
        // be unset.
        env.remove(u"XDG_STATE_HOME"_s);
        if (stateHome == u"abs")
            env.insert(u"XDG_STATE_HOME"_s, state);
        else if (stateHome == u"relative")
            env.insert(u"XDG_STATE_HOME"_s, u"state"_s);
        else if (stateHome == u"unwritable")
            env.insert(u"XDG_STATE_HOME"_s, locked + u"/state"_s);
        else if (stateHome == u"file")
            env.insert(u"XDG_STATE_HOME"_s, home + u"/a-file"_s);
        // The home folder stays writable in this row, so expecting no log at all also shows that a
        // failing absolute XDG_STATE_HOME is not replaced by the folder under home.
        if (stateHome == u"file") {
            QFile file(home + u"/a-file"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (stateHome == u"unwritable")
            QVERIFY(::chmod(QFile::encodeName(home).constData(), 0555) == 0);

        // A copy of this program in the temporary folder, because the build folder may be one that
        // nobody cannot enter (a checkout under /root on CI).
        const QString self = m_dir->filePath(u"tst_errlog_helper"_s);
        if (!QFile::exists(self))
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), self));
        QVERIFY(::chmod(QFile::encodeName(self).constData(), 0755) == 0);

        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.setWorkingDirectory(home);
        // The order must match helperMain, which reads the folder from argv[2] and the two texts
        // from argv[3] and argv[4].
        const QStringList args{u"--append-as-helper"_s, program, u"Picture "_s, u"/p/q.bmp"_s};
        if (::geteuid() == 0) {
            // Root is not bound by permission bits, so user, group and supplementary groups are
            // all dropped before the copy starts.
            helper.start(u"setpriv"_s, QStringList{u"--reuid=%1"_s.arg(kNobody), u"--regid=%1"_s.arg(kNobody),
                                                   u"--clear-groups"_s, self} +
                                           args);
        } else {
            helper.start(self, args);
        }
        QVERIFY(helper.waitForFinished(60000));
        const QByteArray out = helper.readAllStandardOutput();
        const QByteArray err = helper.readAllStandardError();
        ::chmod(QFile::encodeName(program).constData(), 0755);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        ::chmod(QFile::encodeName(home).constData(), 0755);
        // 126 and 127 are the usual codes for a command that cannot be run or is not found. They
        // speak of the machine and not of the log, so the row is skipped.
        if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() == 126 || helper.exitCode() == 127)
            QSKIP(qPrintable(u"the test program cannot run as another user: "_s +
                             QString::fromLocal8Bit(helper.readAllStandardError())));
        QCOMPARE(helper.exitCode(), 0);

        const QMap<QString, QString> places{{u"program"_s, program + u"/Errlog"_s},
                                            {u"state"_s, state + u"/ZEMDSK/Errlog"_s},
                                            {u"home"_s, home + u"/.local/state/ZEMDSK/Errlog"_s}};
        // Only the expected place may hold entries. "nowhere" is not a key of the map, so in that
        // case all three places must be empty.
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            const QByteArray content = readAll(it.value());
            if (it.key() == expected) {
                QVERIFY2(content.endsWith(": Picture /p/q.bmpnot found...\r\n"), qPrintable(it.value()));
                // The helper appends three entries, and all of them must land in the same file.
                QCOMPARE(content.count('\n'), 3);
                QCOMPARE(out.trimmed(), QFile::encodeName(it.value()));
            } else {
                QVERIFY2(content.isEmpty(), qPrintable(it.value()));
            }
        }
        if (expected == u"state")
            QCOMPARE(folderMode(state + u"/ZEMDSK"_s), 0700);
        // Folders created on the way, such as .local, must be closed to other users too, not just
        // the last one.
        if (expected == u"home") {
            QCOMPARE(folderMode(home + u"/.local"_s), 0700);
            QCOMPARE(folderMode(home + u"/.local/state/ZEMDSK"_s), 0700);
        }
        if (expected == u"nowhere")
            QVERIFY(!QFile::exists(locked + u"/state"_s));
        // A log that cannot be written is said once on stderr, however many entries are lost; a log
        // that could be written says nothing.
        if (expected == u"nowhere") {
            // Three entries were lost, but one line is expected.
            QCOMPARE(err.count('\n'), 1);
            QVERIFY2(err.contains("the error log cannot be written, so drawing failures are not logged"),
                     err.constData());
            QVERIFY2(err.contains(QFile::encodeName(program + u"/Errlog"_s)), err.constData());
        } else {
            QVERIFY2(err.isEmpty(), err.constData());
        }
    }

private:
    // The helper runs as nobody when we are root; otherwise as ourselves.
    static bool giveToHelper(const QString& folder)
    {
        if (::geteuid() != 0)
            return true;
        return ::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0;
    }

    // Optional so that init() can build a new folder for each row; QTemporaryDir removes its
    // folder when destroyed.
    std::optional<QTemporaryDir> m_dir;
};

int main(int argc, char** argv)
{
    // Checked before QtTest sees the arguments, because it would refuse a switch it does not know.
    // This is why the file has its own main instead of a QTEST macro.
    if (argc > 1 && qstrcmp(argv[1], "--append-as-helper") == 0)
        return helperMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestErrorLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errlog.moc"
