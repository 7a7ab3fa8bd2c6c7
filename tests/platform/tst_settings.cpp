/*
 * Checks that settings, stored paths and display options kept per scene file come back as they
 * were saved, and that a store which cannot be used is reported without stopping the program.
 * Tests that run in this process save through the settings functions and, where the stored form
 * matters, read the .conf file directly. Behaviour that depends on environment variables or shows
 * on stderr needs a fresh process, so those tests start this same executable again with a special
 * argument, and main() then runs a few calls instead of the tests. The configuration files are
 * shared by the tests, so a test that expects a key to be absent uses a name that no other test
 * writes.
 */
#include "platform/settings/DisplaySettings.h"
#include "platform/settings/Settings.h"
#include "platform/settings/UserFolders.h"
#include "scene/NativePath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void valuesComeBackUnchanged_data()
    {
        // The rows hold characters with a meaning of their own in the INI files QSettings writes:
        // a comma separates list items, a semicolon starts a comment, a backslash escapes and a
        // leading @ marks a stored variant. Outer blanks are easily trimmed away.
        QTest::addColumn<QString>("value");
        QTest::newRow("path") << u"/home/user/scenes/main.zem"_s;
        QTest::newRow("trailing spaces") << u"/home/user/main.zem  "_s;
        QTest::newRow("only spaces") << u"   "_s;
        QTest::newRow("leading spaces") << u"  /a.zem"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << u"/home/user/a, b.zem"_s;
        QTest::newRow("semicolon and hash") << u"/x;y #z.zem"_s;
        QTest::newRow("quotes") << u"\"/home/user/quoted.zem\""_s;
        QTest::newRow("backslashes") << u"C:\\Scenes\\main.zem"_s;
        QTest::newRow("at sign first") << u"@Variant(x)"_s;
        QTest::newRow("equals sign") << u"/a=b.zem"_s;
        QTest::newRow("not ASCII") << u"/home/jürgen/Szene ✓.zem"_s;
    }
    void valuesComeBackUnchanged()
    {
        QFETCH(QString, value);
        zem::saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, value);
        // The default differs from each row, so a lost value shows. This matters above all for the
        // empty row: a stored empty text must come back empty and not as "absent".
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"absent"_s), value);
    }

    void storedInTheApplicationsFile()
    {
        zem::saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"/s.zem"_s);
        // The same key in a second group, to show that groups do not overwrite each other.
        zem::saveSetting(u"ZEMDSK"_s, u"Other"_s, u"DefaultScene"_s, u"/other.zem"_s);
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMDSK.conf"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Matches only when DefaultScene is the first key under [Defaults] and its value is
        // written without quotes.
        QVERIFY2(content.contains("[Defaults]\nDefaultScene=/s.zem\n"), content.constData());
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s), u"/s.zem"_s);
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Other"_s, u"DefaultScene"_s), u"/other.zem"_s);
    }

    void absentGivesTheDefault()
    {
        // No test writes to ZEMTEST, so both the key and the group are missing. Without a given
        // default the answer is an empty string.
        QCOMPARE(zem::getSetting(u"ZEMTEST"_s, u"Defaults"_s, u"Missing"_s, u"fallback"_s), u"fallback"_s);
        QCOMPARE(zem::getSetting(u"ZEMTEST"_s, u"Defaults"_s, u"Missing"_s), QString());
        QCOMPARE(zem::getSetting(u"ZEMTEST"_s, u"Nowhere"_s, u"DefaultScene"_s, u"x"_s), u"x"_s);
    }

    // A path whose name is not UTF-8 comes back with its bytes; any other path is stored as text.
    void pathSettingsKeepTheirBytes()
    {
        // The bytes e8 and ff are not valid UTF-8 here, while c3 a9 is a proper é. Mixing them
        // shows that the path is kept byte for byte and not repaired in part.
        const QString odd = zem::decodeNativePath(QByteArray("/sc\xe8nes/caf\xc3\xa9 \xff.zem"));
        QVERIFY(zem::savePathSetting(u"ZEMPATH"_s, u"Defaults"_s, u"DefaultScene"_s, odd));
        QCOMPARE(zem::encodeNativePath(zem::getPathSetting(u"ZEMPATH"_s, u"Defaults"_s, u"DefaultScene"_s)),
                 QByteArray("/sc\xe8nes/caf\xc3\xa9 \xff.zem"));
        QVERIFY(zem::savePathSetting(u"ZEMPATH"_s, u"Defaults"_s, u"Plain"_s, u"/caf\u00e9.zem"_s));
        // Read with the plain getter on purpose: a path that is valid text must be stored in the
        // same form that saveSetting() uses.
        QCOMPARE(zem::getSetting(u"ZEMPATH"_s, u"Defaults"_s, u"Plain"_s), u"/caf\u00e9.zem"_s);
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMPATH.conf"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Plain=/caf\xc3\xa9.zem\n"));
    }

    // A settings file that cannot be read or written is said once each on stderr, however often it is
    // used. A configuration folder under a plain file cannot be made, not even by root.
    void unusableSettingsAreSaidOnce()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"file/config"_s));
        // What has already been said is remembered per process, so the check needs a new process,
        // whose stderr can also be captured.
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {u"--use-settings"_s});
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitCode(), 0);
        const QByteArray err = helper.readAllStandardError();
        // The helper reads and saves three times, so a single line proves the message is not
        // repeated. A file that is merely missing is no reading error, so only saving is reported.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.contains("the settings cannot be saved in"), err.constData());
        QVERIFY2(err.contains(QFile::encodeName(dir.filePath(u"file/config/ZEMDSK.conf"_s))), err.constData());

        // A file that is there but cannot be read: its name is a folder.
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkpath(u"ZEMDSK.conf"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, other.path());
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {u"--use-settings"_s});
        QVERIFY(helper.waitForFinished(60000));
        const QByteArray both = helper.readAllStandardError();
        // One line for reading and one for saving, since a folder of that name stands in the way
        // of both.
        QCOMPARE(both.count('\n'), 2);
        QVERIFY2(both.contains("cannot be read, so this run goes without them"), both.constData());

        // Named pipes, at the file and at the lock file Qt writes it under: never opened, since that
        // would wait for a writer for good (the helper's deadline fails the test instead).
        QTemporaryDir pipes;
        const QByteArray conf = QFile::encodeName(pipes.filePath(u"ZEMDSK.conf"_s));
        for (const QByteArray& fifo : {conf, conf + ".lock"}) {
            QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
            env.insert(u"XDG_CONFIG_HOME"_s, pipes.path());
            helper.setProcessEnvironment(env);
            helper.start(QCoreApplication::applicationFilePath(), {u"--use-settings"_s});
            // A helper blocked on opening a pipe would never end, so this wait runs out and fails
            // the test.
            QVERIFY(helper.waitForFinished(20000));
            QCOMPARE(helper.exitCode(), 0);
            const QByteArray said = helper.readAllStandardError();
            QVERIFY2(said.contains(fifo + "\" is a named pipe, not a file"), said.constData());
            // A pipe in place of the settings file hinders reading and saving, hence two lines.
            // One in place of the lock file hinders saving alone, hence one.
            QCOMPARE(said.count('\n'), fifo == conf ? 2 : 1);
            struct stat info {};
            // lstat() confirms that the pipe is still there as a pipe and was not replaced by a
            // regular file.
            QVERIFY(::lstat(fifo.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
            // Removed so that the second round meets only the pipe at the lock file.
            QVERIFY(::unlink(fifo.constData()) == 0);
        }
    }

    void homeFolderFromThePasswordDatabase_data()
    {
        QTest::addColumn<QString>("home"); // "-" for unset
        QTest::addColumn<bool>("fromDatabase");
        // Three of the rows leave HOME without an absolute path, and for those the password
        // database decides. An absolute HOME is kept, whether or not that folder exists.
        QTest::newRow("unset") << u"-"_s << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("relative") << u"somewhere"_s << true;
        QTest::newRow("absolute stays") << u"/var/tmp/zem-home"_s << false;
    }
    void homeFolderFromThePasswordDatabase()
    {
        QFETCH(QString, home);
        QFETCH(bool, fromDatabase);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"HOME"_s);
        // The marker "-" leaves HOME removed. An empty string is inserted as it is, because set
        // but empty is a case of its own.
        if (home != u"-")
            env.insert(u"HOME"_s, home);
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {u"--home"_s});
        QVERIFY(helper.waitForFinished(60000));
        const passwd* entry = ::getpwuid(::getuid());
        QVERIFY(entry);
        // trimmed() takes off the newline that main() prints after the folder.
        QCOMPARE(QString::fromLocal8Bit(helper.readAllStandardOutput().trimmed()),
                 fromDatabase ? QString::fromLocal8Bit(entry->pw_dir) : home);
    }

    // A file written by hand, with a comma that the store would have quoted.
    void handEditedValue()
    {
        // Written past the settings functions, because saving through them would quote the comma.
        // Read as an INI list, the value would fall into two parts; it has to come back as one
        // string, with the blank after the comma.
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMHAND.conf"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Defaults]\nDefaultScene=/home/user/a, b.zem\n");
        file.close();
        QCOMPARE(zem::getSetting(u"ZEMHAND"_s, u"Defaults"_s, u"DefaultScene"_s), u"/home/user/a, b.zem"_s);
    }

    // Each path has one key, made only of characters that a settings file keeps as they are.
    void displayKeys_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        // A character that is not kept becomes an underscore and its two hex digits, so each slash
        // turns into _2F.
        QTest::newRow("plain") << u"/gone/a.zem"_s << u"_2Fgone_2Fa.zem"_s;
        // The underscore is encoded too, as _5F. Otherwise a real underscore in a name could be
        // mistaken for the start of a code.
        QTest::newRow("blank and underscore") << u"/gone/my scene_1.zem"_s << u"_2Fgone_2Fmy_20scene_5F1.zem"_s;
        // Cleaning turns /gone//x/../a.zem into /gone/a.zem, so the key equals that of the first
        // row, although none of these folders need exist.
        QTest::newRow("cleaned") << u"/gone//x/../a.zem"_s << u"_2Fgone_2Fa.zem"_s;
        // Codes stand for bytes and not for characters: ü is c3 bc in UTF-8 and gives _C3_BC.
        QTest::newRow("not ASCII, as UTF-8") << u"/gone/ü.zem"_s << u"_2Fgone_2F_C3_BC.zem"_s;
        QTest::newRow("a byte that is not UTF-8")
            << zem::decodeNativePath("/gone/\xff\xfe.zem") << u"_2Fgone_2F_FF_FE.zem"_s;
        QTest::newRow("slashes, backslashes, equals, percent")
            << u"/gone/a\\b=%c.zem"_s << u"_2Fgone_2Fa_5Cb_3D_25c.zem"_s;
    }
    void displayKeys()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QCOMPARE(zem::displaySettingsKey(path), key);
    }

    void displayKeyFollowsLinksAndRelativePaths()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"real.zem"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(file.fileName(), dir.filePath(u"link.zem"_s)));
        const QString key = zem::displaySettingsKey(file.fileName());
        // The temporary folder has a different name in each run, so only the end of the key can be
        // fixed.
        QVERIFY(key.endsWith(u"_2Freal.zem"_s));
        QCOMPARE(zem::displaySettingsKey(dir.filePath(u"link.zem"_s)), key);
        QCOMPARE(zem::displaySettingsKey(dir.filePath(u"sub/../real.zem"_s)), key);
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString relative = zem::displaySettingsKey(u"real.zem"_s);
        // The current folder belongs to the whole process. It is restored before the comparison,
        // since a failing QCOMPARE leaves the function at once.
        QDir::setCurrent(before);
        QCOMPARE(relative, key);
    }

    void displayOptionsPerFile()
    {
        QCOMPARE(zem::readDisplayOptions(u"/gone/never.zem"_s), zem::DisplayOptions());
        // The two files get opposite values, so options stored under the wrong file would show.
        zem::saveDisplayOptions(u"/gone/a.zem"_s, {true, false, true});
        zem::saveDisplayOptions(u"/gone/b.zem"_s, {false, true, false});
        QCOMPARE(zem::readDisplayOptions(u"/gone/a.zem"_s), (zem::DisplayOptions{true, false, true}));
        QCOMPARE(zem::readDisplayOptions(u"/gone/b.zem"_s), (zem::DisplayOptions{false, true, false}));
        // Saving the defaults has to replace the earlier values of a.zem; leaving the file
        // untouched would bring back true, false, true.
        zem::saveDisplayOptions(u"/gone/a.zem"_s, {});
        QCOMPARE(zem::readDisplayOptions(u"/gone/a.zem"_s), zem::DisplayOptions());
        // Beside the default scene, which stays.
        zem::saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"/s.zem"_s);
        zem::saveDisplayOptions(u"/gone/c.zem"_s, {true, true, true});
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s), u"/s.zem"_s);
    }
};

int main(int argc, char** argv)
{
    // Helper modes are handled before qExec(), which would take these arguments for options of its
    // own.
    if (argc == 2 && qstrcmp(argv[1], "--use-settings") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"ZEMDSK"_s);
        // Repeated so that a message given at each use would show up as several lines.
        for (int i = 0; i < 3; ++i) {
            zem::getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s);
            zem::saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"/a.zem"_s);
        }
        return 0;
    }
    // HOME is settled and printed without creating an application object.
    if (argc == 2 && qstrcmp(argv[1], "--home") == 0) {
        zem::settleHomeFolder();
        std::printf("%s\n", qgetenv("HOME").constData());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings.moc"
