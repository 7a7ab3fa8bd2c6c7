/*
 * Parses a Jet database in a forked child, so that a crash or endless loop in the parser ends that
 * process and not the caller. The child runs readTables(), packs the tables or an error text into
 * one byte stream and writes it to a pipe. The parent gathers the stream under a time and a size
 * limit, reaps the child, and unpacks the answer only if the child exited with status 0. encode()
 * and decode() must therefore change together.
 */
#include "scene/jet/JetIsolation.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem::jet {

namespace {

void (*g_childHook)() = nullptr;

constexpr quint32 kMagic = 0x5a4a4554; // "ZJET"

// No stream version is set: both ends are the same program, so they share the default format.
QDataStream& operator<<(QDataStream& s, const Value& v)
{
    return s << quint8(v.kind) << v.integer << v.text << v.bytes;
}

QDataStream& operator>>(QDataStream& s, Value& v)
{
    quint8 kind = 0;
    s >> kind >> v.integer >> v.text >> v.bytes;
    // Bad has to stay the highest kind: a larger number is taken as corrupt data, which stops
    // decode().
    if (kind > quint8(Value::Kind::Bad))
        s.setStatus(QDataStream::ReadCorruptData);
    v.kind = Value::Kind(kind);
    return s;
}

QByteArray encode(bool ok, const Database& db, const QString& error)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << kMagic << ok << error << qint32(db.version) << quint32(db.tables.size());
    for (const Table& t : db.tables) {
        s << t.name << quint32(t.columns.size());
        for (const Column& c : t.columns)
            s << c.name << qint32(c.type) << qint32(c.size);
        s << quint32(t.rows.size());
        // Cells carry no count of their own; decode() reads as many per row as the table has
        // columns, so each row must hold exactly that many.
        for (const auto& row : t.rows) {
            for (const Value& v : row)
                s << v;
        }
    }
    return out;
}

// Fills *db as it goes, so after false it may hold some tables; readTablesIsolated() passes a
// local one.
bool decode(const QByteArray& in, Database* db, QString* error)
{
    QDataStream s(in);
    quint32 magic = 0;
    bool ok = false;
    QString childError;
    qint32 version = 0;
    quint32 tables = 0;
    s >> magic >> ok >> childError >> version >> tables;
    if (s.status() != QDataStream::Ok || magic != kMagic) {
        *error = u"the reader gave no usable answer"_s;
        return false;
    }
    if (!ok) {
        *error = childError;
        return false;
    }
    db->version = version;
    // Counts are checked against what is left, so a short answer cannot make us allocate wildly.
    for (quint32 i = 0; i < tables && s.status() == QDataStream::Ok; ++i) {
        Table t;
        quint32 columns = 0;
        s >> t.name >> columns;
        // A column takes more than one byte, so a count above the size of the whole answer must be
        // wrong. Breaking leaves this table out, and the table count checked at the end then
        // fails.
        if (columns > quint32(in.size()))
            break;
        for (quint32 c = 0; c < columns && s.status() == QDataStream::Ok; ++c) {
            Column col;
            qint32 type = 0, size = 0;
            s >> col.name >> type >> size;
            col.type = type;
            col.size = size;
            t.columns.push_back(col);
        }
        quint32 rows = 0;
        s >> rows;
        if (rows > quint32(in.size()))
            break;
        for (quint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
            std::vector<Value> row(t.columns.size());
            for (Value& v : row)
                s >> v;
            t.rows.push_back(std::move(row));
        }
        db->tables.push_back(std::move(t));
    }
    if (s.status() != QDataStream::Ok || db->tables.size() != tables) {
        *error = u"the reader gave no usable answer"_s;
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    // A pipe may take only part of the data, so writing goes on from done; a signal (EINTR) is no
    // failure.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

[[noreturn]] void runChild(int fd, const QByteArray& file, const QStringList& tableNames)
{
    // The library warns on stderr about every oddity it meets; the answer says what matters. Sanitizer
    // builds keep stderr for the sanitizers' reports.
    if (!kSanitized) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    if (g_childHook)
        g_childHook();
    Database db;
    QString error;
    // A refusal by readTables() is also a complete answer: it is sent with its text and the child
    // exits with 0. Status 1 means the answer could not be written.
    const bool ok = readTables(file, tableNames, &db, &error);
    // _exit: the parent's atexit handlers and static objects are not the child's to run.
    _exit(writeAll(fd, encode(ok, db, error)) ? 0 : 1);
}

} // namespace

void setChildHookForTests(void (*hook)())
{
    g_childHook = hook;
}

bool readTablesIsolated(const QByteArray& file, const QStringList& tableNames, Database* out, QString* error,
                        int timeoutMs)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = u"no reader process could be started (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        // Kept before close() can overwrite errno.
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        *error = u"no reader process could be started (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], file, tableNames);
    }
    ::close(fds[1]);

    // The answer can never be much larger than the file: text grows at most threefold in UTF-8.
    const qint64 limit = qint64(file.size()) * 8 + 1024 * 1024;
    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    bool timedOut = false;
    bool tooLong = false;
    char buffer[65536];
    // Ends at end of file, which needs every write end closed, the parent's own included. The pipe
    // has to be drained before waitpid(): a child blocked on a full pipe would never exit.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most a second at a time: with 2500 ms and a silent child, about 1000, 1000 and
        // 500, after which the deadline has expired.
        const int ready = ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (deadline.hasExpired()) {
                timedOut = true;
                break;
            }
            continue;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
        // Checked after each read, so the answer can pass the limit by at most one buffer. A file
        // of 1 MiB allows 9 MiB.
        if (answer.size() > limit) {
            tooLong = true;
            break;
        }
    }
    ::close(fds[0]);
    if (timedOut || tooLong)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    // Tested before the exit status, because a child killed for being late also fails WIFEXITED
    // and would be reported as damaged.
    if (timedOut) {
        *error = u"reading it took too long; the file is probably damaged"_s;
        return false;
    }
    if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = u"it is damaged and cannot be read"_s;
        return false;
    }
    // Decoded into a local first, so *out is changed only on success.
    Database db;
    if (!decode(answer, &db, error))
        return false;
    *out = std::move(db);
    return true;
}

} // namespace zem::jet
