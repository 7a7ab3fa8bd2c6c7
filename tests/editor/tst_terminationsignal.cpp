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
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int runChild(int argc, char** argv, const QByteArray& how)
{
    QCoreApplication app(argc, argv);
    zem::onTerminationSignal(&app, [&app] { app.exit(7); });
    std::vector<int> taken;
    if (how == "descriptors-gone") {
        // Every descriptor there is, taken: nothing the signal's way needs may be a new one.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
             fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
            taken.push_back(fd);
    }
    std::puts("ready");
    std::fflush(stdout);
    if (how == "held-up") {
        for (;;)
            QThread::sleep(1); // a GUI thread that never returns to its loop
    }
    const int code = app.exec();
    // Given back before the program ends: the sanitizers' checks at the end need some.
    for (int fd : taken)
        ::close(fd);
    return code;
}

} // namespace

class TestTerminationSignal : public QObject {
    Q_OBJECT
private slots:
    void sigtermEndsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QString>("ending"); // "loop" or "signal"
        QTest::newRow("the event loop runs") << QByteArray("loop") << u"loop"_s;
        QTest::newRow("the GUI thread is held up") << QByteArray("held-up") << u"signal"_s;
        QTest::newRow("descriptors ran out") << QByteArray("descriptors-gone") << u"loop"_s;
    }
    void sigtermEndsTheProgram()
    {
        QFETCH(QByteArray, how);
        QFETCH(QString, ending);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, QString::fromLatin1(how)});
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        child.terminate();
        // Generous: what is checked is that it ends at all, and how.
        QVERIFY(child.waitForFinished(30000));
        const bool byTheLoop = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 7;
        const bool bySignal = child.exitStatus() == QProcess::CrashExit;
        QVERIFY2(ending == u"loop"_s     ? byTheLoop
                 : ending == u"signal"_s ? bySignal
                                         : byTheLoop || bySignal,
                 qPrintable(u"status %1, code %2"_s.arg(int(child.exitStatus())).arg(child.exitCode())));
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
