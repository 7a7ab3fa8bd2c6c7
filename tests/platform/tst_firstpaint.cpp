// The first-paint report the benchmarks read from ZEMDSK and their floor program.
#include "platform/app/FirstPaintReport.h"

#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

class TestFirstPaint : public QObject {
    Q_OBJECT
private slots:
    void reportsOnceAndClosesTheDescriptor();
};

void TestFirstPaint::reportsOnceAndClosesTheDescriptor()
{
    int fds[2];
    QCOMPARE(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    qputenv("ZEM_BENCH_FIRST_PAINT_FD", QByteArray::number(fds[1]));
    zem::reportFirstPaintWhenAsked();
    // Programs started later must not see a descriptor number that is no longer theirs.
    QVERIFY(!qEnvironmentVariableIsSet("ZEM_BENCH_FIRST_PAINT_FD"));

    QWidget first;
    first.resize(80, 60);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QWidget second;
    second.resize(80, 60);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    first.repaint();

    // The writer closes its end after the one line, so end of file comes after everything it wrote.
    QByteArray got;
    bool closed = false;
    const auto poll = [&] {
        char buffer[64];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            got.append(buffer, n);
        closed = n == 0;
        return closed;
    };
    QTRY_VERIFY(poll());
    QCOMPARE(got, QByteArray("painted\n"));
    ::close(fds[0]);
}

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
