/*
 * Runs the Jet parser in a forked child and brings its tables back to the parent through a pipe.
 * In the child, runChild hands each table and row from readTables to a FrameWriter and closes with
 * an end frame. In the parent, IsolatedTables::next takes one frame at a time from readFrame and
 * turns it into a Piece. Any failure goes through fail, which reaps the child and keeps the
 * reason, so later calls give the same answer. readTablesIsolated drives next until the end and
 * gathers the pieces into a Database.
 */
#include "scene/jet/JetIsolation.h"

#include "scene/jet/JetHeader.h"

#include <QBuffer>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QtEndian>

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

// Must be set before an IsolatedTables is built: the child sees the copy that fork made.
void (*g_childHook)() = nullptr;

constexpr quint32 kMagic = 0x5a4a4554; // "ZJET"

// The order of the fields here is the wire format; operator>> must read them in the same order.
QDataStream& operator<<(QDataStream& s, const Value& v)
{
    return s << quint8(v.kind) << v.integer << v.text << v.bytes;
}

// Bad has to stay the highest kind, since a larger number is taken for corrupt data. The kind is
// stored even then, so callers must check the stream's status before using the value.
QDataStream& operator>>(QDataStream& s, Value& v)
{
    quint8 kind = 0;
    s >> kind >> v.integer >> v.text >> v.bytes;
    if (kind > quint8(Value::Kind::Bad))
        s.setStatus(QDataStream::ReadCorruptData);
    v.kind = Value::Kind(kind);
    return s;
}

// One write to a pipe may take just part of the data, so it goes on from what was accepted; an
// interrupted write is tried again.
bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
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

// The child's answer is a series of frames, each its length (four bytes, host order) and a QDataStream
// payload: a table's name and columns ('T'), one row of its values ('R'), and last the outcome ('E').
enum Frame : quint8 { kTable = 'T', kRow = 'R', kEnd = 'E' };

// Collects frames and writes them out in blocks of some size, so that the parent reads as the
// child goes and neither holds the whole answer.
class FrameWriter {
public:
    explicit FrameWriter(int fd) : m_fd(fd) {}

    // Appends one frame to the block. The length is known only once the payload is written, so
    // four zero bytes hold its place and are patched afterwards. A frame starting at 100 with 30
    // bytes of payload ends at 134, and 134 - 100 - 4 = 30. Frames stay in the block until it
    // reaches 64 KiB, so the last one needs a flush().
    template<typename Write> bool frame(Frame kind, Write&& write)
    {
        const qsizetype at = m_block.size();
        m_block.append(4, '\0');
        {
            QBuffer buffer(&m_block);
            buffer.open(QIODevice::WriteOnly | QIODevice::Append);
            QDataStream s(&buffer);
            s << quint8(kind);
            write(s);
        }
        const quint32 length = quint32(m_block.size() - at - 4);
        std::memcpy(m_block.data() + at, &length, 4);
        return m_block.size() < kBlockBytes || flush();
    }
    bool flush()
    {
        const bool ok = writeAll(m_fd, m_block);
        m_block.clear();
        return ok;
    }

private:
    static constexpr qsizetype kBlockBytes = 64 * 1024;
    int m_fd;
    QByteArray m_block;
};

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

// Runs in the child and never returns. A failed write makes the sink return false, which stops
// readTables, and the exit status becomes 1. A file that cannot be parsed is a normal outcome: it
// goes into the end frame as ok = false with its error, and the status stays 0.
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
    FrameWriter out(fd);
    bool written = true;
    const TableSink sink{[&](const Table& columns) {
                             return written = out.frame(kTable, [&](QDataStream& s) {
                                 s << columns.name << quint32(columns.columns.size());
                                 for (const Column& c : columns.columns)
                                     s << c.name << qint32(c.type) << qint32(c.size);
                             });
                         },
                         [&](std::vector<Value>& row) {
                             return written = out.frame(kRow, [&](QDataStream& s) {
                                 for (const Value& v : row)
                                     s << v;
                             });
                         }};
    QString error;
    const bool ok = readTables(file, tableNames, sink, &error);
    written = written && out.frame(kEnd, [&](QDataStream& s) { s << kMagic << ok << error; }) && out.flush();
    // _exit: the parent's atexit handlers and static objects are not the child's to run.
    _exit(written ? 0 : 1);
}

} // namespace

void setChildHookForTests(void (*hook)())
{
    g_childHook = hook;
}

// Starts the child at once, and the deadline counts from here for the whole answer. A 1 MiB file
// allows 9 MiB of answer. When no child can be started, the reason waits in m_failure for the
// first next().
IsolatedTables::IsolatedTables(const QByteArray& file, const QStringList& tableNames, int timeoutMs)
    : m_deadline(timeoutMs), m_limit(qint64(file.size()) * 8 + 1024 * 1024)
{
    // The answer can never be much larger than the file: text grows at most threefold in UTF-8 (m_limit).
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_failure = u"no reader process could be started (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_pid = ::fork();
    if (m_pid < 0) {
        // Kept because close() may change errno.
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        m_failure = u"no reader process could be started (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(err)));
        return;
    }
    // Each process closes the end it does not use. If the parent kept the write end, its read
    // would never report the end of the data after the child dies.
    if (m_pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], file, tableNames);
    }
    ::close(fds[1]);
    m_fd = fds[0];
}

IsolatedTables::~IsolatedTables()
{
    finish(true);
}

// Closes the pipe and reaps the child, leaving its exit status in m_status. Setting m_fd and m_pid
// to -1 makes a second call harmless, which fail() and the destructor count on.
void IsolatedTables::finish(bool kill)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_pid <= 0)
        return;
    // The pid is still the child's here, because it has not been waited for yet.
    if (kill)
        ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

IsolatedTables::Piece IsolatedTables::fail(const QString& reason, QString* error)
{
    finish(true);
    m_failure = reason;
    *error = reason;
    return Piece::Failed;
}

// Reads until the buffer holds a whole frame, then copies its payload out and moves m_at past it.
// A 10-byte payload needs 14 unread bytes.
bool IsolatedTables::readFrame(QByteArray* payload, QString* reason)
{
    const auto have = [this](qsizetype n) { return m_buffer.size() - m_at >= n; };
    while (!have(4) || !have(4 + qsizetype(qFromUnaligned<quint32>(m_buffer.constData() + m_at)))) {
        // Consumed bytes are dropped only once they make up half of the buffer, so the rest is not
        // moved for each small frame.
        if (m_at > 0 && m_at >= m_buffer.size() / 2) {
            m_buffer.remove(0, m_at);
            m_at = 0;
        }
        pollfd p{m_fd, POLLIN, 0};
        // Waits at most a second at a time, then looks at the deadline again.
        const int ready = ::poll(&p, 1, int(qMin<qint64>(m_deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (m_deadline.hasExpired()) {
                *reason = u"reading it took too long; the file is probably damaged"_s;
                return false;
            }
            continue;
        }
        char chunk[65536];
        const ssize_t n = ::read(m_fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        m_read += qMax<ssize_t>(n, 0);
        // End of data before a whole frame means the child stopped early.
        if (n <= 0 || m_read > m_limit) {
            *reason = u"it is damaged and cannot be read"_s;
            return false;
        }
        m_buffer.append(chunk, n);
    }
    const quint32 length = qFromUnaligned<quint32>(m_buffer.constData() + m_at);
    *payload = m_buffer.mid(m_at + 4, length);
    m_at += 4 + length;
    return true;
}

IsolatedTables::Piece IsolatedTables::next(Table* table, std::vector<Value>* row, QString* error)
{
    if (!m_failure.isEmpty()) {
        *error = m_failure;
        return Piece::Failed;
    }
    if (m_fd < 0)
        return fail(u"the reader gave no usable answer"_s, error);
    QByteArray payload;
    QString reason;
    if (!readFrame(&payload, &reason))
        return fail(reason, error);
    QDataStream s(payload);
    quint8 kind = 0;
    s >> kind;
    if (kind == kTable) {
        // Counts are checked against what is left, so a short answer cannot make us allocate wildly.
        quint32 columns = 0;
        *table = Table();
        s >> table->name >> columns;
        // A column takes at least 12 bytes in the payload, so a count above the payload's size
        // cannot be true.
        if (columns > quint32(payload.size()))
            return fail(u"the reader gave no usable answer"_s, error);
        for (quint32 c = 0; c < columns && s.status() == QDataStream::Ok; ++c) {
            Column col;
            qint32 type = 0, size = 0;
            s >> col.name >> type >> size;
            col.type = type;
            col.size = size;
            table->columns.push_back(col);
        }
        m_columns = table->columns.size();
        if (s.status() != QDataStream::Ok)
            return fail(u"the reader gave no usable answer"_s, error);
        return Piece::Table;
    }
    if (kind == kRow) {
        // A row frame carries no count; the last table frame gave it.
        row->assign(m_columns, Value());
        for (Value& v : *row)
            s >> v;
        if (s.status() != QDataStream::Ok)
            return fail(u"the reader gave no usable answer"_s, error);
        return Piece::Row;
    }
    quint32 magic = 0;
    bool ok = false;
    QString childError;
    s >> magic >> ok >> childError;
    if (kind != kEnd || s.status() != QDataStream::Ok || magic != kMagic)
        return fail(u"the reader gave no usable answer"_s, error);
    // The exit status exists only after the wait, so this comes before the checks. An end frame
    // from a child that then failed is not accepted.
    finish(false);
    if (!WIFEXITED(m_status) || WEXITSTATUS(m_status) != 0)
        return fail(u"it is damaged and cannot be read"_s, error);
    if (!ok)
        return fail(childError, error);
    m_failure = u"the reader gave no usable answer"_s; // nothing comes after the end
    return Piece::End;
}

// Builds the result in a local Database, so *out is left alone unless the end is reached.
bool readTablesIsolated(const QByteArray& file, const QStringList& tableNames, Database* out, QString* error,
                        int timeoutMs)
{
    IsolatedTables tables(file, tableNames, timeoutMs);
    Database db;
    QString unused;
    // The end frame carries no version, so it is taken from the header here. A bad header gives 0,
    // and the child reports the error.
    db.version = inspectJetHeader(file, &unused).value_or(JetHeader{}).version;
    Table table;
    std::vector<Value> row;
    for (;;) {
        switch (tables.next(&table, &row, error)) {
        case IsolatedTables::Piece::Table:
            db.tables.push_back(table);
            break;
        case IsolatedTables::Piece::Row:
            if (db.tables.empty()) {
                *error = u"the reader gave no usable answer"_s;
                return false;
            }
            db.tables.back().rows.push_back(std::move(row));
            break;
        case IsolatedTables::Piece::End:
            *out = std::move(db);
            return true;
        case IsolatedTables::Piece::Failed:
            return false;
        }
    }
}

} // namespace zem::jet
