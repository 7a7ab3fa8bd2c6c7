/*
 * Tests the shutdown dialog and the backend that carries its requests to logind over D-Bus. Dialog
 * tests click the real buttons while m_power, a RecordingPowerBackend, notes the requests and
 * answers with a preset result. Backend tests send calls to m_manager and m_session, which are
 * registered on a private dbus-daemon and log what reaches them. If that daemon is absent or does
 * not start, m_address stays empty and the tests that need it skip themselves. The recorders are
 * reset before each test, while the bus and its connections last for the whole run.
 */
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/ShutdownDialog.h"
#include "platform/power/LogindPowerBackend.h"
#include "tests/support/RecordingPowerBackend.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

// Lets a request be a column of the data tables, which QTest handles by metatype.
Q_DECLARE_METATYPE(zem::PowerBackend::Request)

namespace {

// Stand-ins for logind's manager and session objects. They live only on a private bus that this test
// starts, so nothing here can reach the machine's real logind.
class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // The calls received, in order of arrival, each as the method name and its argument.
    QStringList calls;
    // Makes the calls that go through answer fail. GetSessionByPID does not look at it and has its
    // own switch in knowsPid.
    bool refuse = false;
    bool knowsPid = true;

public slots:
    // Slots are exported under their own names, so name and parameter types form the D-Bus method
    // and must match what the client calls. A bool prints as a number, so true is logged as
    // "PowerOff 1".
    void PowerOff(bool interactive) { answer(u"PowerOff %1"_s.arg(interactive)); }
    void Reboot(bool interactive) { answer(u"Reboot %1"_s.arg(interactive)); }
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        calls << u"GetSessionByPID %1"_s.arg(pid);
        // sendErrorReply sends the error at once and marks the call as answered, so the path
        // returned below is not sent as a second reply.
        if (!knowsPid)
            sendErrorReply(u"org.freedesktop.login1.NoSessionForPID"_s, u"PID does not belong to any session"_s);
        // Must be the path under which m_session is registered, or the client's next call would
        // find no object.
        return QDBusObjectPath(u"/org/freedesktop/login1/session/_37"_s);
    }
    void TerminateSession(const QString& id) { answer(u"TerminateSession %1"_s.arg(id)); }

private:
    void answer(const QString& call)
    {
        // Logged before the refusal, so a refused call still shows up in the list.
        calls << call;
        if (refuse)
            sendErrorReply(u"org.freedesktop.DBus.Error.AccessDenied"_s, u"Interactive authentication required."_s);
    }
};

// Logs the object path along with the call, which proves that the client used the path it got from
// GetSessionByPID. The list belongs to the caller and must outlive this object.
class FakeSession : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    explicit FakeSession(QStringList* calls) : m_calls(calls) {}

public slots:
    void Terminate() { *m_calls << message().path() + u" Terminate"_s; }

private:
    QStringList* m_calls;
};

// A radio button answers only on its indicator and text, not across its whole width.
void choose(ShutdownDialog& dialog, PowerBackend::Request request)
{
    QRadioButton* button = dialog.choice(request);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The hook is a free function with no object behind it, so it leaves what it saw in these globals.
// The count is not reset anywhere, and the one test that uses it expects exactly 1.
QWidget* g_hookOwner = nullptr;
int g_hookCalls = 0;

void recordingHook(QWidget* owner)
{
    g_hookOwner = owner;
    ++g_hookCalls;
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hookReplacesDialog();
    void offersThreeChoicesShutDownFirst();
    void okAsksForTheChosenAction_data();
    void okAsksForTheChosenAction();
    void modalDialogReturnsAfterOk();
    void refusalIsReportedAndDialogStays();
    void cancelAsksNothing();

    void logindWithoutBusReportsIt();
    void logindCallsManager_data();
    void logindCallsManager();
    void logindLogsOffOwnSession();
    void logindLogOffFallsBackToSessionId();
    void logindRefusalCarriesDbusError();

private:
    bool privateBusReady();

    RecordingPowerBackend m_power;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    // Set only once the daemon's socket exists; empty means there is no private bus.
    QString m_address;
    FakeManager m_manager;
    // Declared before m_session, which keeps a pointer to it, so that it is destroyed after it.
    QStringList m_sessionCalls;
    FakeSession m_session{&m_sessionCalls};
};

void TestShutdown::initTestCase()
{
    QVERIFY(m_dir.isValid());

    // A machine without dbus-daemon is no failure: returning here leaves m_address empty, and the
    // dialog tests still run.
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (daemon.isEmpty())
        return;
    const QString socket = m_dir.filePath(u"bus"_s);
    QFile config(m_dir.filePath(u"bus.conf"_s));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The bus listens on a socket inside the temporary folder. Its policy lets a client own any
    // name, which registering org.freedesktop.login1 below depends on.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:path=" +
                 socket.toUtf8() +
                 "</listen><auth>EXTERNAL</auth>"
                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    m_daemon.setProgram(daemon);
    // --nofork keeps the daemon as our direct child; if it went into the background, terminate
    // would no longer reach it.
    m_daemon.setArguments({u"--nofork"_s, u"--nopidfile"_s, u"--config-file="_s + config.fileName()});
    // Its own pipes, not ours: a daemon outliving a crashed test must not hold the runner's output open.
    m_daemon.start();
    if (!m_daemon.waitForStarted())
        return;
    // waitForStarted tells only that the process runs. The socket appears a little later, and
    // connecting before that would fail.
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(socket), m_daemon.readAllStandardError().constData(), 60000);
    m_address = u"unix:path="_s + socket;

    QDBusConnection server = QDBusConnection::connectToBus(m_address, u"fake-logind"_s);
    QVERIFY(server.isConnected());
    // The objects are registered before the service name, so a client that can see the name also
    // finds them.
    QVERIFY(server.registerObject(u"/org/freedesktop/login1"_s, &m_manager, QDBusConnection::ExportAllSlots));
    QVERIFY(
        server.registerObject(u"/org/freedesktop/login1/session/_37"_s, &m_session, QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(u"org.freedesktop.login1"_s));
}

// m_power, the manager and the session log are shared by all tests, so each starts with empty
// lists, successful answers and a known PID.
void TestShutdown::init()
{
    MessageBox::setTestMode(true);
    m_power.takeRequests();
    m_power.setResult(true);
    m_manager.calls.clear();
    m_manager.refuse = false;
    m_manager.knowsPid = true;
    m_sessionCalls.clear();
}

void TestShutdown::cleanup()
{
    MessageBox::setTestMode(false);
}

// The named connections are dropped while the daemon still runs. It then has ten seconds to end by
// itself before it is killed.
void TestShutdown::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(u"fake-logind"_s);
    QDBusConnection::disconnectFromBus(u"client"_s);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
    }
}

bool TestShutdown::privateBusReady()
{
    return !m_address.isEmpty();
}

void TestShutdown::hookReplacesDialog()
{
    QWidget owner;
    setShutdownDialogHook(&recordingHook);
    showShutdownDialog(&owner, m_power);
    // Removed before the checks: a failing one returns early, and the hook would then swallow the
    // dialog in later tests.
    setShutdownDialogHook(nullptr);
    QCOMPARE(g_hookCalls, 1);
    QCOMPARE(g_hookOwner, &owner);
    // With a hook set, nothing is asked of the backend; what happens next is up to the hook.
    QVERIFY(m_power.requests().isEmpty());
}

void TestShutdown::offersThreeChoicesShutDownFirst()
{
    ShutdownDialog dialog(m_power);
    QCOMPARE(dialog.windowTitle(), u"Shut Down"_s);
    QCOMPARE(dialog.choice(PowerBackend::Request::PowerOff)->text(), u"&Shut down"_s);
    QCOMPARE(dialog.choice(PowerBackend::Request::Reboot)->text(), u"&Restart"_s);
    QCOMPARE(dialog.choice(PowerBackend::Request::LogOff)->text(), u"&Log off"_s);
    // Shut down is preselected, so OK without any other click asks for PowerOff.
    QVERIFY(dialog.choice(PowerBackend::Request::PowerOff)->isChecked());
    QCOMPARE(dialog.selectedRequest(), PowerBackend::Request::PowerOff);
    QCOMPARE(dialog.okButton()->text(), u"OK"_s);
    QVERIFY(dialog.okButton()->isDefault());
    QCOMPARE(dialog.findChild<QPushButton*>(u"cancel"_s)->text(), u"Cancel"_s);
    QVERIFY(dialog.isModal());
}

void TestShutdown::okAsksForTheChosenAction_data()
{
    QTest::addColumn<PowerBackend::Request>("request");
    QTest::newRow("shut down") << PowerBackend::Request::PowerOff;
    QTest::newRow("restart") << PowerBackend::Request::Reboot;
    QTest::newRow("log off") << PowerBackend::Request::LogOff;
}

void TestShutdown::okAsksForTheChosenAction()
{
    QFETCH(PowerBackend::Request, request);
    ShutdownDialog dialog(m_power);
    dialog.show();
    choose(dialog, request);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    // Exactly one request, the chosen one. Only after the backend has agreed does the dialog close
    // as accepted.
    QCOMPARE(m_power.takeRequests(), QList<PowerBackend::Request>{request});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestShutdown::modalDialogReturnsAfterOk()
{
    bool driven = false;
    // Queued first because showShutdownDialog blocks until the dialog closes; the timer fires
    // inside the dialog's own event loop. If another widget is on top, driven stays false.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<ShutdownDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        driven = true;
        // Return presses the default button, OK, with the preselected choice.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    showShutdownDialog(nullptr, m_power);
    QVERIFY(driven);
    QCOMPARE(m_power.takeRequests(), QList<PowerBackend::Request>{PowerBackend::Request::PowerOff});
}

// After a refusal the dialog must stay usable: it reports the backend's text under its own
// sentence, remains open and keeps OK enabled.
void TestShutdown::refusalIsReportedAndDialogStays()
{
    m_power.setResult(false, u"Access denied (org.freedesktop.DBus.Error.AccessDenied)"_s);
    ShutdownDialog dialog(m_power);
    dialog.show();
    choose(dialog, PowerBackend::Request::Reboot);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text,
             u"The computer could not be restarted.\n\nAccess denied (org.freedesktop.DBus.Error.AccessDenied)"_s);
    QCOMPARE(boxes[0].buttons, MsgButtons::Ok);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.okButton()->isEnabled());

    // Another choice can still be made.
    m_power.setResult(true);
    choose(dialog, PowerBackend::Request::LogOff);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // The refused Reboot is in the list too, since the recorder notes a request whatever it
    // answers.
    QCOMPARE(m_power.takeRequests(),
             (QList<PowerBackend::Request>{PowerBackend::Request::Reboot, PowerBackend::Request::LogOff}));
    QVERIFY(!dialog.isVisible());
}

// Cancel and Escape are separate ways out, so each gets a fresh dialog; neither may send a
// request.
void TestShutdown::cancelAsksNothing()
{
    ShutdownDialog dialog(m_power);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    ShutdownDialog second(m_power);
    second.show();
    QTest::keyClick(&second, Qt::Key_Escape);
    QVERIFY(!second.isVisible());
    QVERIFY(m_power.requests().isEmpty());
}

void TestShutdown::logindWithoutBusReportsIt()
{
    // A bus address with nothing behind it: the backend can never send anything.
    QDBusConnection nowhere =
        QDBusConnection::connectToBus(u"unix:path="_s + m_dir.filePath(u"no-such-socket"_s), u"nowhere"_s);
    QVERIFY(!nowhere.isConnected());
    LogindPowerBackend logind(nowhere);
    QString error;
    QVERIFY(!logind.request(PowerBackend::Request::PowerOff, &error));
    QVERIFY2(error.startsWith(u"The system bus is not available"_s), qPrintable(error));
    // Connections are kept by name for the whole process, so this one is removed by hand.
    QDBusConnection::disconnectFromBus(u"nowhere"_s);
}

void TestShutdown::logindCallsManager_data()
{
    QTest::addColumn<PowerBackend::Request>("request");
    QTest::addColumn<QString>("call");
    // Interactive, so that polkit may ask for a password.
    QTest::newRow("shut down") << PowerBackend::Request::PowerOff << u"PowerOff 1"_s;
    QTest::newRow("restart") << PowerBackend::Request::Reboot << u"Reboot 1"_s;
}

void TestShutdown::logindCallsManager()
{
    if (!privateBusReady())
        QSKIP("dbus-daemon is not available for a private bus");
    QFETCH(PowerBackend::Request, request);
    QFETCH(QString, call);
    // The first call with the name "client" connects; later tests using that name get the same
    // connection back, and cleanupTestCase closes it.
    LogindPowerBackend logind(QDBusConnection::connectToBus(m_address, u"client"_s));
    QString error;
    QVERIFY2(logind.request(request, &error), qPrintable(error));
    QCOMPARE(m_manager.calls, QStringList{call});
}

// Logging off takes two steps: the manager is asked which session our own PID belongs to, then
// Terminate is called on the object it returned. TerminateSession must not appear among the
// manager's calls.
void TestShutdown::logindLogsOffOwnSession()
{
    if (!privateBusReady())
        QSKIP("dbus-daemon is not available for a private bus");
    LogindPowerBackend logind(QDBusConnection::connectToBus(m_address, u"client"_s));
    QString error;
    QVERIFY2(logind.request(PowerBackend::Request::LogOff, &error), qPrintable(error));
    QCOMPARE(m_manager.calls, QStringList{u"GetSessionByPID %1"_s.arg(::getpid())});
    QCOMPARE(m_sessionCalls, QStringList{u"/org/freedesktop/login1/session/_37 Terminate"_s});
}

void TestShutdown::logindLogOffFallsBackToSessionId()
{
    if (!privateBusReady())
        QSKIP("dbus-daemon is not available for a private bus");
    // The PID lookup now fails, so the backend has to take the session's id from XDG_SESSION_ID
    // and hand it to TerminateSession.
    m_manager.knowsPid = false;
    const QByteArray saved = qgetenv("XDG_SESSION_ID");
    LogindPowerBackend logind(QDBusConnection::connectToBus(m_address, u"client"_s));
    QString error;

    qputenv("XDG_SESSION_ID", "c42");
    QVERIFY2(logind.request(PowerBackend::Request::LogOff, &error), qPrintable(error));
    QCOMPARE(m_manager.calls, (QStringList{u"GetSessionByPID %1"_s.arg(::getpid()), u"TerminateSession c42"_s}));

    // With the variable gone too, no session can be named, and the error reported is the one from
    // the PID lookup.
    qunsetenv("XDG_SESSION_ID");
    QVERIFY(!logind.request(PowerBackend::Request::LogOff, &error));
    QVERIFY2(error.contains(u"PID does not belong to any session"_s), qPrintable(error));
    QVERIFY(m_sessionCalls.isEmpty());
    // A null array means that the variable was not set before, so it stays unset; an empty value
    // would be put back.
    if (!saved.isNull())
        qputenv("XDG_SESSION_ID", saved);
}

void TestShutdown::logindRefusalCarriesDbusError()
{
    if (!privateBusReady())
        QSKIP("dbus-daemon is not available for a private bus");
    m_manager.refuse = true;
    LogindPowerBackend logind(QDBusConnection::connectToBus(m_address, u"client"_s));
    QString error;
    QVERIFY(!logind.request(PowerBackend::Request::PowerOff, &error));
    // The D-Bus message comes first and the error's name follows in brackets, so both reach the
    // user.
    QCOMPARE(error, u"Interactive authentication required. (org.freedesktop.DBus.Error.AccessDenied)"_s);
}

// Creates the QApplication that the dialogs need and runs the slots above.
QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
