/*
 * Talks to sway over its Unix socket, with a new connection for each request. request sends a
 * header and payload built by message, reads back a header and then as many bytes as it announces,
 * and parses them as JSON; runCommand puts a command through it and sorts the reply into an
 * Outcome. Sending and receiving share one time limit, and a failure comes back as an empty result
 * with its reason in error, if the caller gave one.
 */
#include "platform/window/SwayIpc.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr char kMagic[] = "i3-ipc";
// Leaves out the terminating zero of kMagic, which is not sent.
constexpr qsizetype kMagicSize = 6;
// The magic is followed by two 32-bit numbers, the payload's length and the message type: 14 bytes
// in all.
constexpr qsizetype kHeaderSize = kMagicSize + 8;
constexpr uint32_t kMaxReply = 64u << 20;

// Closes the socket when the request is done.
class Socket {
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Waits until the socket is ready for events, or the time left runs out.
bool waitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs)
{
    for (;;) {
        // Worked out afresh each round, so a wait interrupted by a signal goes on only for the
        // time left.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, int(left));
        // An error or a hang-up also counts as ready; the read or send that follows reports it.
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

// Reads on over short reads until size bytes are in. A peer that closes early is a failure, while
// a size of zero succeeds without reading.
bool readExactly(int fd, char* into, qsizetype size, const QElapsedTimer& clock, int timeoutMs)
{
    qsizetype done = 0;
    while (done < size) {
        if (!waitFor(fd, POLLIN, clock, timeoutMs))
            return false;
        const ssize_t n = ::read(fd, into + done, size_t(size - done));
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (n > 0)
            done += n;
    }
    return true;
}

} // namespace

SwayIpc::SwayIpc(QByteArray socketPath, int timeoutMs) : m_socketPath(std::move(socketPath)), m_timeoutMs(timeoutMs) {}

QByteArray SwayIpc::message(Type type, const QByteArray& payload)
{
    QByteArray bytes(kMagic, kMagicSize);
    // Both numbers go out in the machine's own byte order. A payload of 4 bytes makes a message of
    // 18.
    const uint32_t header[2] = {uint32_t(payload.size()), uint32_t(type)};
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    bytes.append(payload);
    return bytes;
}

std::optional<QJsonDocument> SwayIpc::request(Type type, const QByteArray& payload, QString* error) const
{
    const auto fail = [error](const QString& why) -> std::optional<QJsonDocument> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that filled sun_path would leave no room for its terminating zero, which comes from
    // the zeroed address.
    if (m_socketPath.isEmpty() || size_t(m_socketPath.size()) >= sizeof address.sun_path)
        return fail(u"the sway socket's name is unusable"_s);
    std::memcpy(address.sun_path, m_socketPath.constData(), size_t(m_socketPath.size()));
    const Socket socket;
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(u"cannot reach sway at %1: %2"_s.arg(QString::fromLocal8Bit(m_socketPath),
                                                         QString::fromLocal8Bit(std::strerror(errno))));
    // Started once connected and never restarted: with a limit of 500 ms, 200 spent on sending
    // leave 300 for the whole answer.
    QElapsedTimer clock;
    clock.start();
    const QByteArray out = message(type, payload);
    qsizetype sent = 0;
    while (sent < out.size()) {
        if (!waitFor(socket.fd(), POLLOUT, clock, m_timeoutMs))
            return fail(u"sway does not take the request"_s);
        // Without MSG_NOSIGNAL, a connection closed by sway would raise SIGPIPE, which by default
        // ends the process. send may take only a part, so the loop goes on from sent.
        const ssize_t n = ::send(socket.fd(), out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return fail(u"sway does not take the request"_s);
        if (n > 0)
            sent += n;
    }
    char header[kHeaderSize];
    if (!readExactly(socket.fd(), header, kHeaderSize, clock, m_timeoutMs) ||
        std::memcmp(header, kMagic, kMagicSize) != 0)
        return fail(u"sway gave no answer"_s);
    uint32_t sizes[2];
    // Copied out because the numbers start at offset 6, where a uint32_t may not be aligned.
    std::memcpy(sizes, header + kMagicSize, sizeof sizes);
    // The length is checked before anything is allocated for it, so a garbled header cannot ask
    // for up to 4 GiB.
    if (sizes[0] > kMaxReply || sizes[1] != uint32_t(type))
        return fail(u"sway's answer is not one to this request"_s);
    QByteArray reply(qsizetype(sizes[0]), Qt::Uninitialized);
    if (!readExactly(socket.fd(), reply.data(), reply.size(), clock, m_timeoutMs))
        return fail(u"sway's answer was cut short"_s);
    QJsonParseError parsed{};
    QJsonDocument document = QJsonDocument::fromJson(reply, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return fail(u"sway's answer is not JSON: %1"_s.arg(parsed.errorString()));
    return document;
}

// Unreachable also covers an answer that is not a list, or is an empty one. Otherwise the first
// outcome that failed decides: a success followed by a failure is Refused, although the first part
// has been carried out.
SwayIpc::Outcome SwayIpc::runCommand(const QString& command, QString* error) const
{
    const std::optional<QJsonDocument> reply = request(Type::RunCommand, command.toUtf8(), error);
    if (!reply)
        return Outcome::Unreachable;
    if (!reply->isArray() || reply->array().isEmpty()) {
        if (error)
            *error = u"sway's answer to a command is not a list of outcomes"_s;
        return Outcome::Unreachable;
    }
    for (const QJsonValue& outcome : reply->array()) {
        // An entry that is no object, or has no boolean success, reads as false and so counts as
        // refused.
        if (!outcome.toObject().value(u"success"_s).toBool()) {
            if (error)
                *error = outcome.toObject().value(u"error"_s).toString(u"sway refused the command"_s);
            return Outcome::Refused;
        }
    }
    return Outcome::Done;
}

} // namespace zem
