/*
 * Checks fileExists against real entries in a temporary folder, and endProgram both through a
 * handler and for real. A real end takes the whole process with it, so the test starts its own
 * executable again with a switch. There main runs endInsideModalLoop instead of the tests, and the
 * parent compares the child's exit code and stdout. initTestCase must run first, because the data
 * rows name the entries it makes.
 */
#include "platform/app/ProgramControl.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The real end, from a modal loop that runs before the main loop has started. Nothing queued after
// the call may run, and what was written to stdout must not be lost.
int endInsideModalLoop(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    // Queued before exec, so it fires inside the dialog's own loop; app.exec is not called here.
    QTimer::singleShot(0, &dialog, [] {
        std::printf("ending");
        // Already waiting when endProgram is called, so its text shows up if the event loop turns
        // even once more.
        QTimer::singleShot(0, [] { std::printf(" and an event ran after the end"); });
        zem::endProgram(7);
        std::printf(" and endProgram returned");
    });
    dialog.exec();
    std::printf(" and the dialog returned");
    // Differs from the 7 above, so the exit code alone tells a return through here from the real
    // end.
    return 3;
}

} // namespace

class TestProgramControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        touch(u"scene.zem"_s);
        touch(u".hidden.zem"_s);
        touch(u"spaced"_s);
        QVERIFY(QDir().mkdir(m_dir.filePath(u"folder"_s)));
        QVERIFY(QFile::link(m_dir.filePath(u"scene.zem"_s), m_dir.filePath(u"link.zem"_s)));
        QVERIFY(QFile::link(m_dir.filePath(u"folder"_s), m_dir.filePath(u"link-to-folder"_s)));
        // Nothing creates "gone", so this link has no target.
        QVERIFY(QFile::link(m_dir.filePath(u"gone"_s), m_dir.filePath(u"dangling"_s)));
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(u"fifo"_s)).constData(), 0600), 0);
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << m_dir.filePath(u"scene.zem"_s) << true;
        QTest::newRow("dot file") << m_dir.filePath(u".hidden.zem"_s) << true;
        QTest::newRow("link to a file") << m_dir.filePath(u"link.zem"_s) << true;
        QTest::newRow("folder") << m_dir.filePath(u"folder"_s) << false;
        QTest::newRow("link to a folder") << m_dir.filePath(u"link-to-folder"_s) << false;
        QTest::newRow("dangling link") << m_dir.filePath(u"dangling"_s) << false;
        QTest::newRow("fifo") << m_dir.filePath(u"fifo"_s) << false;
        QTest::newRow("device") << u"/dev/null"_s << false;
        QTest::newRow("missing") << m_dir.filePath(u"missing.zem"_s) << false;
        QTest::newRow("empty") << QString() << false;
        // The file is called "spaced"; trimming the path before the lookup would wrongly find it.
        QTest::newRow("trailing space") << m_dir.filePath(u"spaced "_s) << false;
        QTest::newRow("in quotes") << u"\"%1\""_s.arg(m_dir.filePath(u"scene.zem"_s)) << false;
    }
    void fileExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QCOMPARE(zem::fileExists(path), exists);
    }

    void endProgramGoesToTheHandler()
    {
        QList<int> codes;
        zem::setEndProgramHandler([&](int code) { codes.append(code); });
        zem::endProgram();
        zem::endProgram(4);
        // The handler holds a reference to the local codes, so it must be gone before this method
        // returns.
        zem::setEndProgramHandler({});
        QCOMPARE(codes, (QList<int>{0, 4}));
    }

    void endProgramEndsAtOnce()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child builds a QApplication, which with this plugin needs no display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--end-inside-modal-loop"_s});
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 7);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("ending"));
    }

private:
    void touch(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
};

int main(int argc, char** argv)
{
    // Comes before the QCoreApplication below, since a process can have just one application
    // object and the child makes a QApplication.
    if (argc > 1 && qstrcmp(argv[1], "--end-inside-modal-loop") == 0)
        return endInsideModalLoop(argc, argv);
    QCoreApplication app(argc, argv);
    TestProgramControl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programcontrol.moc"
