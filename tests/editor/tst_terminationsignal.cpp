// SIGTERM ends the editor: through its event loop when that runs, also once every descriptor is
// taken, and by the signal itself when the GUI thread is held up. Each case runs
// this program as a child that installs the handler and then behaves as the case says.
#include "editor/TerminationSignal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int runChild(int argc, char** argv, const QByteArray& how)
{
    QCoreApplication app(argc, argv);
    zem::onTerminationSignal(&app, [&app] { app.exit(7); });
    if (how == "descriptors-gone") {
        // Every descriptor there is, taken: nothing the signal's way needs may be a new one.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        while (::open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
        }
    }
    std::puts("ready");
    std::fflush(stdout);
    if (how == "held-up") {
        for (;;)
            QThread::sleep(1); // a GUI thread that never returns to its loop
    }
    return app.exec();
}

} // namespace

class TestTerminationSignal : public QObject {
    Q_OBJECT
private slots:
    void sigtermEndsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<bool>("throughTheLoop");
        QTest::newRow("the event loop runs") << QByteArray("loop") << true;
        QTest::newRow("the GUI thread is held up") << QByteArray("held-up") << false;
        QTest::newRow("descriptors ran out") << QByteArray("descriptors-gone") << true;
    }
    void sigtermEndsTheProgram()
    {
        QFETCH(QByteArray, how);
        QFETCH(bool, throughTheLoop);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, QString::fromLatin1(how)});
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        child.terminate();
        // Generous: what is checked is that it ends at all, and how.
        QVERIFY(child.waitForFinished(30000));
        if (throughTheLoop) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 7);
        } else {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        }
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    TestTerminationSignal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminationsignal.moc"
