// Sway's IPC as the scene windows use it: the protocol's bytes, its answers, and the window layer
// that tells sway where each window stands and whether it shows on every workspace.
#include "platform/window/SwayIpc.h"
#include "platform/window/SwayWindowLayer.h"
#include "tests/support/RecordingWindowLayer.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Listens on a Unix socket like sway: one request per connection, answered from a queue (a reply
// whose payload is the text queued; with nothing queued, success).
class FakeSway {
public:
    // The socket is bound and listening before the constructor returns, so a client may connect at
    // once; the thread starts last because serve() polls m_fd.
    explicit FakeSway(const QString& path) : m_path(path.toLocal8Bit())
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed first, because memcpy brings no terminating NUL along. The path must be shorter
        // than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeSway()
    {
        // Stop, join, then close: serve() still polls m_fd until the join returns.
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    // Replies leave in the order queued, one per request. With raw set, the bytes go out without a
    // message header.
    void answer(const QByteArray& reply, bool raw = false)
    {
        const std::lock_guard lock(m_mutex);
        m_replies.append({reply, raw});
    }
    QList<QByteArray> requests()
    {
        // The copy is made under the lock, since the serving thread may append at the same moment.
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    void setSilent(bool silent) { m_silent = silent; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // Waiting 20 ms at a time lets the loop look at m_stop again; a blocking accept would
            // leave the destructor's join hanging when no client comes.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char header[14];
            // A stream socket may hand the 14 bytes over in pieces, so MSG_WAITALL collects them.
            // They are 6 bytes of "i3-ipc", then payload length and message type as 32-bit numbers
            // in the machine's byte order.
            if (::recv(client, header, sizeof header, MSG_WAITALL) == sizeof header) {
                uint32_t sizes[2];
                std::memcpy(sizes, header + 6, sizeof sizes);
                QByteArray payload(qsizetype(sizes[0]), Qt::Uninitialized);
                // A request such as GetTree has no payload, and then there is nothing more to
                // receive.
                if (sizes[0] == 0 || ::recv(client, payload.data(), sizes[0], MSG_WAITALL) == ssize_t(sizes[0])) {
                    QByteArray request = QByteArray(header, sizeof header) + payload;
                    std::pair<QByteArray, bool> reply{"[{\"success\": true}]", false};
                    {
                        const std::lock_guard lock(m_mutex);
                        // Recorded before the reply is sent, so a test that has its answer finds
                        // the request in requests() without waiting.
                        m_requests.append(request);
                        if (!m_replies.isEmpty())
                            reply = m_replies.takeFirst();
                    }
                    if (!m_silent) {
                        // A framed reply carries the type number of the request it answers.
                        const QByteArray out =
                            reply.second ? reply.first : SwayIpc::message(SwayIpc::Type(sizes[1]), reply.first);
                        ::send(client, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
                    }
                }
            }
            // The connection stays open without a word for 300 ms, well past the 100 that
            // answersThatSayNo() gives its SwayIpc. Closing at once would test a hang-up, not a
            // wait that runs out.
            if (m_silent)
                ::usleep(300000);
            ::close(client);
        }
    }

    QByteArray m_path;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic_bool m_stop = false;
    std::atomic_bool m_silent = false;
    // Guards m_replies and m_requests, which the test's thread and the serving thread both use.
    std::mutex m_mutex;
    QList<std::pair<QByteArray, bool>> m_replies;
    QList<QByteArray> m_requests;
};

QByteArray commandOf(const QByteArray& request)
{
    return request.mid(14);
}

} // namespace

class tst_Sway : public QObject {
    Q_OBJECT
private slots:
    void requestsSpeakTheProtocol();
    void answersThatSayNo_data();
    void answersThatSayNo();
    void layerTellsWhereEachWindowStandsOnceShown();
};

void tst_Sway::requestsSpeakTheProtocol()
{
    QTemporaryDir dir;
    FakeSway sway(dir.filePath(u"ipc.sock"_s));
    const SwayIpc ipc(dir.filePath(u"ipc.sock"_s).toLocal8Bit());
    QString error;
    QCOMPARE(ipc.runCommand(u"[id=42] sticky enable"_s, &error), SwayIpc::Outcome::Done);
    const QList<QByteArray> requests = sway.requests();
    QCOMPARE(requests.size(), 1);
    const QByteArray payload("[id=42] sticky enable");
    QByteArray expected("i3-ipc");
    // Length 21, then type 0 for a command.
    const uint32_t header[2] = {uint32_t(payload.size()), 0};
    expected.append(reinterpret_cast<const char*>(header), sizeof header);
    QCOMPARE(requests[0], expected + payload);

    sway.answer(R"({"nodes": [], "type": "root"})");
    const std::optional<QJsonDocument> tree = ipc.request(SwayIpc::Type::GetTree, {}, &error);
    QVERIFY2(tree && tree->isObject(), qPrintable(error));
    // The type follows 6 bytes of magic and 4 of length. GetTree is 4, low byte first; the
    // explicit size keeps the NULs, at which a plain C string would end.
    QCOMPARE(sway.requests()[1].mid(10, 4), QByteArray("\x04\0\0\0", 4));
}

void tst_Sway::answersThatSayNo_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: no server at all
    QTest::addColumn<bool>("raw");         // sent as it is, not as a message
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("refused"); // sway answered, and said no

    // One failure among several results is enough to make the whole answer a refusal, and its text
    // is the one passed on.
    QTest::newRow("refused") << QByteArray(R"([{"success": true}, {"success": false, "error": "No matching node."}])")
                             << false << false << u"No matching node."_s << true;
    QTest::newRow("no sway") << QByteArray() << false << false << u"cannot reach sway"_s << false;
    QTest::newRow("not sway") << QByteArray("HTTP/1.0 400 Bad Request\r\n\r\n") << true << false
                              << u"sway gave no answer"_s << false;
    QTest::newRow("not JSON") << QByteArray("[{oops") << false << false << u"not JSON"_s << false;
    // The "-" is never sent; it is there because an empty reply would mean that no server is
    // started.
    QTest::newRow("no answer in time") << QByteArray("-") << false << true << u"sway gave no answer"_s << false;
}

void tst_Sway::answersThatSayNo()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, raw);
    QFETCH(bool, silent);
    QFETCH(QString, error);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    std::unique_ptr<FakeSway> sway;
    if (!reply.isEmpty()) {
        // Declared after dir, so the server is gone before its folder is removed.
        sway = std::make_unique<FakeSway>(dir.filePath(u"ipc.sock"_s));
        sway->answer(reply, raw);
        sway->setSilent(silent);
    }
    const SwayIpc ipc(dir.filePath(u"ipc.sock"_s).toLocal8Bit(), 100);
    QString said;
    QCOMPARE(ipc.runCommand(u"[id=1] sticky enable"_s, &said),
             refused ? SwayIpc::Outcome::Refused : SwayIpc::Outcome::Unreachable);
    QVERIFY2(said.contains(error), qPrintable(said));
}

void tst_Sway::layerTellsWhereEachWindowStandsOnceShown()
{
    QTemporaryDir dir;
    FakeSway sway(dir.filePath(u"ipc.sock"_s));
    auto recording = std::make_unique<test::RecordingWindowLayer>();
    // Taken before the move: the unique_ptr changes hands but the object stays where it is, so the
    // reference holds as long as layer lives.
    test::RecordingWindowLayer& inner = *recording;
    SwayWindowLayer layer(std::move(recording), SwayIpc(dir.filePath(u"ipc.sock"_s).toLocal8Bit()), {10, 5});
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.resize(50, 40);

    // Nothing is said before the window shows.
    layer.setPosition(&window, QPoint(100, 200));
    layer.setAllWorkspaces(&window, true);
    // The inner layer hears of the change at once, even while sway is told nothing.
    QCOMPARE(inner.allWorkspaces.value(&window), true);
    QVERIFY(sway.requests().isEmpty());

    // Sway does not know it at first: once more in a moment.
    sway.answer(R"([{"success": false, "error": "No matching node."}])");
    window.show();
    const QByteArray expected =
        u"[id=%1] floating enable, move absolute position 100 200, sticky enable"_s.arg(window.winId()).toUtf8();
    // The first command meets the queued refusal and the second the default success. The retry
    // needs the event loop, which QTRY_COMPARE keeps running.
    QTRY_COMPARE(sway.requests().size(), 2);
    QCOMPARE(commandOf(sway.requests()[0]), expected);
    QCOMPARE(commandOf(sway.requests()[1]), expected);

    // Changes to a shown window are told at once.
    layer.setAllWorkspaces(&window, false);
    // Compared without waiting, so the command must have been sent before setAllWorkspaces()
    // returns. It repeats the position although that did not change.
    QCOMPARE(sway.requests().size(), 3);
    QCOMPARE(commandOf(sway.requests()[2]),
             u"[id=%1] floating enable, move absolute position 100 200, sticky disable"_s.arg(window.winId()).toUtf8());
}

// QWidget needs a QApplication, which QTEST_MAIN creates when the test is built with Qt Widgets.
QTEST_MAIN(tst_Sway)
#include "tst_sway.moc"
