/*
 * Builds a small Jet 3 or Jet 4 database in memory and returns it as one byte array. The file is a
 * list of equally sized pages whose index is their page number: 0 is the header, 1 holds the page
 * maps, 2 defines the catalog, and the later ones are added as needed. A Writer first reserves a
 * definition page for each table, because the catalog rows name those pages. It then packs and
 * stores the rows, adds the page maps, and writes each definition last, when the row count and map
 * positions are known. Input that cannot be laid out throws std::runtime_error.
 */
#include "tests/scene/jet/JetFixtureWriter.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace jetfix {

namespace {

// These numbers hold because write() creates the first three pages before any other.
constexpr int kMapPage = 1;
constexpr int kCatalogPage = 2;
constexpr quint32 kTablesContainer = 0x0f000001; // ParentId of every table in the table of contents

// Overwrites two existing bytes, low byte first: 0x0409 becomes 09 04. The put functions need the
// bytes to be there already, while the append functions make the array longer.
void put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

void append16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void append32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// Marked noreturn so that callers need no return value or else branch after it.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// Gives one byte for each UTF-16 unit. The euro sign U+20AC is entry 0 of the table and becomes
// 0x80; the trade mark sign U+2122 is entry 25 and becomes 0x99. A character the code page lacks
// becomes a question mark, so the length still matches the text.
QByteArray cp1252(const QString& s)
{
    // The 0x80-0x9F block of the Western code page; the rest maps to Latin-1.
    static const char16_t high[32] = {0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                      0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
                                      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                      0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};
    QByteArray out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xa0 && u <= 0xff)) {
            out.append(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (high[i] == u && u != 0)
                found = i;
        }
        out.append(found >= 0 ? char(0x80 + found) : '?');
    }
    return out;
}

// Changes the given range in place. The key stream starts afresh on each call and is combined by
// XOR, so the same call with the same key undoes it. The key must not be empty, because its size
// is used as a divisor.
void rc4(const QByteArray& key, QByteArray& data, int from, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[from + n] = char(static_cast<unsigned char>(data[from + n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

// Boolean counts as fixed although it takes no room in the row: fixedSize() gives 0 for it, and
// its value is stored as a bit of the mask.
bool isFixed(Type t)
{
    return t == Type::Boolean || t == Type::Byte || t == Type::Integer || t == Type::Long;
}

int fixedSize(Type t)
{
    switch (t) {
    case Type::Byte:
        return 1;
    case Type::Integer:
        return 2;
    case Type::Long:
        return 4;
    default:
        return 0;
    }
}

// Says where each column's value goes in a row. Both vectors have one entry per column, so they
// can be indexed by column number whatever the type.
struct Layout {
    std::vector<int> fixedOffset; // per column
    std::vector<int> varIndex;    // per column; -1 for fixed columns
    int fixedBytes = 0;
    int varCount = 0;
};

Layout layoutOf(const Table& t)
{
    Layout l;
    for (const Column& c : t.columns) {
        if (isFixed(c.type)) {
            l.fixedOffset.push_back(l.fixedBytes);
            // In the Global table below, SceneTop, SceneLeft, SceneWidth and SceneHeight get
            // offsets 0, 2, 4 and 6 and NewKey gets 8, which makes 12 fixed bytes. The Boolean
            // before them moves nothing.
            l.fixedBytes += fixedSize(c.type);
            l.varIndex.push_back(-1);
        } else {
            // Only a placeholder that keeps the vector in step with the columns.
            l.fixedOffset.push_back(0);
            l.varIndex.push_back(l.varCount++);
        }
    }
    return l;
}

// Holds the growing page list for one file. newPage() may move the list's elements, so a reference
// to a page is good only until the next call of it.
class Writer {
public:
    explicit Writer(const Options& o)
        : m_options(o), m_jet3(o.version == 3), m_pageSize(pageSize(o.version)), m_rowCountOffset(m_jet3 ? 8 : 12)
    {
        if (o.version != 3 && o.version != 4)
            fail(u"version must be 3 or 4"_s);
    }

    QByteArray write(const std::vector<Table>& tables);

private:
    int newPage()
    {
        // Pages start as zeros, so a field that is not written later reads as 0.
        m_pages.push_back(QByteArray(m_pageSize, '\0'));
        return int(m_pages.size()) - 1;
    }
    QByteArray encodeText(const QString& s) const;
    QByteArray longValue(const Cell& cell, bool text);
    QByteArray packRow(const Table& t, const Layout& l, const std::vector<Cell>& row);
    void startDataPage(int page, quint32 owner);
    // Adds a row to a data page; the row's number on the page, or -1 when it does not fit.
    int addRow(int page, const QByteArray& row);
    std::vector<int> storeRows(const Table& t, int tdefPage);
    quint32 addUsageMap(const std::vector<int>& pages);
    void writeDefinition(int page, const Table& t, int rows, quint32 usedMap, quint32 freeMap, bool system);
    void writeHeader();

    Options m_options;
    // The constructor computes the row count offset from this member, and members are initialised
    // in the order they are declared, so it has to stay ahead of m_rowCountOffset.
    bool m_jet3;
    int m_pageSize;
    int m_rowCountOffset;
    std::vector<QByteArray> m_pages;
};

// In Jet 4, text is either two bytes per character or, when compressed, the marker FF FE and one
// byte per character. "AB" gives 41 00 42 00 or FF FE 41 42. Compression applies to the whole
// string, so one character outside 1 to 0xFF turns it off. Empty text gives no bytes and no
// marker.
QByteArray Writer::encodeText(const QString& s) const
{
    if (m_jet3)
        return cp1252(s);
    bool compressible = m_options.compressText && !s.isEmpty();
    for (QChar c : s) {
        if (c.unicode() == 0 || c.unicode() > 0xff)
            compressible = false;
    }
    QByteArray out;
    if (compressible) {
        out.append("\xff\xfe");
        for (QChar c : s)
            out.append(char(c.unicode()));
        return out;
    }
    for (QChar c : s)
        append16(out, c.unicode());
    return out;
}

// Returns what goes into the row for a memo or binary value: a 12-byte header, followed by the
// data itself only for in-row placement. The top bits of the first number tell the cases apart:
// 0x80000000 for in the row, 0x40000000 for one page, neither for a chain of pages.
QByteArray Writer::longValue(const Cell& cell, bool text)
{
    const QByteArray data = text ? encodeText(cell.text) : cell.bytes;
    // The largest row an empty page can take. The 4 added bytes are the row count and one entry of
    // the row table.
    const int rowRoom = m_pageSize - (m_rowCountOffset + 4);
    Placement placement = cell.placement;
    // Chooses by encoded size: 64 bytes still stay in the row, 65 get a page of their own, and
    // more than rowRoom is split up. A placement named by the cell is used as it stands.
    if (placement == Placement::Auto)
        placement = data.size() <= 64        ? Placement::InRow
                    : data.size() <= rowRoom ? Placement::OnePage
                                             : Placement::ManyPages;
    QByteArray header;
    switch (placement) {
    case Placement::InRow:
        append32(header, quint32(data.size()) | 0x80000000u);
        append32(header, 0);
        append32(header, 0);
        return header + data;
    case Placement::OnePage: {
        if (data.size() > rowRoom)
            fail(u"value too long for one page"_s);
        const int page = newPage();
        startDataPage(page, 0);
        // Replaces the owner field that startDataPage() has just set, so the order of the two
        // steps matters.
        m_pages[size_t(page)].replace(4, 4, "LVAL");
        const int row = addRow(page, data);
        append32(header, quint32(data.size()) | 0x40000000u);
        // A row pointer has the page number in the upper 24 bits and the row number in the lowest
        // byte: page 5, row 0 is 0x500.
        append32(header, quint32(page) << 8 | quint32(row));
        append32(header, 0);
        return header;
    }
    case Placement::ManyPages:
    case Placement::Auto: {
        // At least two pages, each row holding the next row's pointer and a piece of the value.
        const int room = rowRoom - 4;
        // Both divisions round up, so no piece is larger than the room. The minimum of two makes a
        // real chain even for a short value: 10 bytes become two pieces of 5.
        const int pieces = qMax(2, (int(data.size()) + room - 1) / room);
        const int piece = (int(data.size()) + pieces - 1) / pieces;
        std::vector<int> pages;
        // All pages are created before any row is written, because each row begins with the number
        // of the page after it.
        for (int i = 0; i < pieces; ++i) {
            pages.push_back(newPage());
            startDataPage(pages.back(), 0);
            m_pages[size_t(pages.back())].replace(4, 4, "LVAL");
        }
        for (int i = 0; i < pieces; ++i) {
            QByteArray row;
            // Each page holds a single row, so the row number in the pointer is 0. A pointer of 0
            // ends the chain.
            append32(row, i + 1 < pieces ? quint32(pages[size_t(i) + 1]) << 8 : 0);
            row.append(data.mid(qsizetype(i) * piece, piece));
            addRow(pages[size_t(i)], row);
        }
        append32(header, quint32(data.size()));
        append32(header, quint32(pages.front()) << 8);
        append32(header, 0);
        return header;
    }
    }
    return header;
}

// Lays out one row as column count, fixed values, variable values, the offsets of the variable
// values, and the mask. Cells are matched to columns by position. Long values may add pages of
// their own on the way, before the row itself has been stored anywhere.
QByteArray Writer::packRow(const Table& t, const Layout& l, const std::vector<Cell>& cells)
{
    const int columns = int(t.columns.size());
    if (int(cells.size()) != columns)
        fail(u"row of table %1 has the wrong number of cells"_s.arg(t.name));
    QByteArray row;
    if (m_jet3)
        row.append(char(columns));
    else
        append16(row, quint32(columns));
    const int fixedStart = int(row.size());
    // The room for fixed values is reserved in full. A null cell leaves zeros there, and only its
    // mask bit tells it from a real 0.
    row.append(QByteArray(l.fixedBytes, '\0'));

    // One bit per column, set when the value is present, rounded up to whole bytes: 9 columns need
    // 2.
    QByteArray mask((columns + 7) / 8, '\0');
    std::vector<QByteArray> varData(size_t(l.varCount));
    for (int i = 0; i < columns; ++i) {
        const Column& col = t.columns[size_t(i)];
        const Cell& cell = cells[size_t(i)];
        bool present = cell.kind != Cell::Kind::Null;
        // Null and 0 both leave the bit clear, so a null Boolean reads back as false.
        if (col.type == Type::Boolean) {
            // A Boolean is only its bit in the mask.
            present = cell.kind == Cell::Kind::Integer && cell.integer != 0;
        } else if (present && isFixed(col.type)) {
            if (cell.kind != Cell::Kind::Integer)
                fail(u"column %1 needs a number"_s.arg(col.name));
            const int at = fixedStart + l.fixedOffset[size_t(i)];
            // Stores the low bytes of the number, lowest first. An Integer of -1 becomes FF FF.
            for (int b = 0; b < fixedSize(col.type); ++b)
                row[at + b] = char((quint64(cell.integer) >> (8 * b)) & 0xff);
        } else if (present) {
            QByteArray& out = varData[size_t(l.varIndex[size_t(i)])];
            if (col.type == Type::Text) {
                // The limit counts characters and not bytes, so it is the same for each encoding.
                if (cell.kind != Cell::Kind::Text || cell.text.size() > col.size)
                    fail(u"column %1 needs text of at most %2 characters"_s.arg(col.name).arg(col.size));
                out = encodeText(cell.text);
            } else if (col.type == Type::Memo) {
                if (cell.kind != Cell::Kind::Text)
                    fail(u"column %1 needs text"_s.arg(col.name));
                out = longValue(cell, true);
            } else {
                if (cell.kind != Cell::Kind::Bytes)
                    fail(u"column %1 needs bytes"_s.arg(col.name));
                out = longValue(cell, false);
            }
        }
        if (present)
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
    }
    // A row without variable columns has neither an offset table nor a variable column count.
    if (l.varCount == 0)
        return row + mask;

    std::vector<int> offsets;
    for (const QByteArray& data : varData) {
        // Offsets are counted from the start of the row. A null or empty value adds no bytes, so
        // the next column has the same offset.
        offsets.push_back(int(row.size()));
        row.append(data);
    }
    const int eod = int(row.size());
    offsets.push_back(eod);
    if (!m_jet3) {
        // The offsets are written backwards, with the end of the data first. For values starting
        // at 2 and 5 and ending at 9, the numbers are 9, 5, 2 and then the count 2.
        append16(row, quint32(eod));
        for (int v = l.varCount - 1; v >= 0; --v)
            append16(row, quint32(offsets[size_t(v)]));
        append16(row, quint32(l.varCount));
        return row + mask;
    }

    // Jet 3 keeps one byte per offset; a jump table names, for each 256-byte block the offsets
    // reach, the first offset in it. Readers work out the table's size from the row's length, so a
    // spare 0xFF entry is added when the row's length would suggest one more block.
    const int blocks = eod / 256;
    // The end offset, one byte per variable column, the count and the mask; the jump table comes
    // on top of this.
    const int tail = 1 + l.varCount + 1 + int(mask.size());
    int jumps = blocks;
    // With data ending at 254 and a tail of 5, the data reaches no further block, but 258 / 256
    // suggests one, so a spare entry is added. With data ending at 300 the estimate 305 / 256 = 1
    // already agrees.
    if ((eod + tail + jumps - 1) / 256 != jumps)
        ++jumps;
    // The spare entry makes the row a byte longer, so the estimate is checked again before
    // anything is written.
    if ((eod + tail + jumps - 1) / 256 != jumps)
        fail(u"cannot lay out a Jet 3 row of %1 bytes"_s.arg(eod + tail + jumps));
    // Only the low byte is kept: an end at 300 is stored as 44, and the jump table supplies the
    // missing 256.
    row.append(char(eod & 0xff));
    for (int v = l.varCount - 1; v >= 0; --v)
        row.append(char(offsets[size_t(v)] & 0xff));
    if (jumps > blocks)
        row.append('\xff');
    for (int b = blocks; b >= 1; --b) {
        int first = 0;
        // The loop needs no bound of its own, because the last offset is the end of the data,
        // which is at least blocks * 256. With offsets 10, 200, 280 and end 300, the entry for
        // block 1 is 2.
        while (offsets[size_t(first)] < b * 256)
            ++first;
        row.append(char(first));
    }
    row.append(char(l.varCount));
    return row + mask;
}

// Has to run before the first addRow() on a page, which reads the row count and relies on the
// page's layout.
void Writer::startDataPage(int page, quint32 owner)
{
    QByteArray& p = m_pages[size_t(page)];
    p[0] = 0x01;
    p[1] = 0x01;
    put32(p, 4, owner);
    put16(p, m_rowCountOffset, 0);
    put16(p, 2, quint32(m_pageSize - m_rowCountOffset - 2));
}

// Rows fill the page from its end downwards while the table of their offsets grows upwards from
// the header. A refused row leaves the page unchanged, so the caller can try another page.
int Writer::addRow(int page, const QByteArray& row)
{
    QByteArray& p = m_pages[size_t(page)];
    const int rows = int(quint8(p[m_rowCountOffset]) | quint8(p[m_rowCountOffset + 1]) << 8);
    int lowest = m_pageSize;
    for (int r = 0; r < rows; ++r) {
        const int at = m_rowCountOffset + 2 + 2 * r;
        // Only the low 13 bits of an entry are the row's offset.
        lowest = qMin(lowest, int(quint8(p[at]) | quint8(p[at + 1]) << 8) & 0x1fff);
    }
    const int start = lowest - int(row.size());
    // Includes the entry the new row will need. In a 4096-byte Jet 4 page, a first row of 100
    // bytes starts at 3996, the table ends at 16, and 3980 bytes stay free.
    const int tableEnd = m_rowCountOffset + 2 + 2 * (rows + 1);
    if (start < tableEnd)
        return -1;
    p.replace(start, row.size(), row);
    put16(p, m_rowCountOffset + 2 + 2 * rows, quint32(start));
    put16(p, m_rowCountOffset, quint32(rows + 1));
    put16(p, 2, quint32(start - tableEnd));
    return rows;
}

// Returns the pages used, in order, for the table's page map; a table without rows gives an empty
// list. The pages need not be consecutive, since long values take pages in between.
std::vector<int> Writer::storeRows(const Table& t, int tdefPage)
{
    const Layout l = layoutOf(t);
    std::vector<int> pages;
    for (const auto& cells : t.rows) {
        const QByteArray row = packRow(t, l, cells);
        // addRow() does the storing inside the condition. Only the last page is tried, so a gap
        // left on an earlier page stays unused.
        if (pages.empty() || addRow(pages.back(), row) < 0) {
            pages.push_back(newPage());
            startDataPage(pages.back(), quint32(tdefPage));
            if (addRow(pages.back(), row) < 0)
                fail(u"a row of table %1 does not fit a page"_s.arg(t.name));
        }
    }
    return pages;
}

// Page maps live as rows of page 1: a type byte 0, the first page number, then one bit per page.
quint32 Writer::addUsageMap(const std::vector<int>& pages)
{
    // The smallest map in bytes: 128 bytes cover 1024 pages and 64 bytes cover 512. A higher page
    // number makes the map longer.
    const int minimum = m_jet3 ? 128 : 64;
    int highest = 0;
    for (int p : pages)
        highest = qMax(highest, p);
    QByteArray map(5 + qMax(minimum, highest / 8 + 1), '\0');
    // The first 5 bytes are the type and the first page number, both zero here, so page 11 is bit
    // 3 of byte 6.
    for (int p : pages)
        map[5 + p / 8] = char(map[5 + p / 8] | (1 << (p % 8)));
    // Needs page 1 to have been started as a data page. Each table puts two maps there, one for
    // its used pages and one for pages with free space.
    const int row = addRow(kMapPage, map);
    if (row < 0)
        fail(u"too many tables for the page map page"_s);
    return quint32(kMapPage) << 8 | quint32(row);
}

// Fills a page that was reserved earlier. Both versions hold the same facts, but at different
// positions: first the table's fields, then one entry per column, then the column names.
void Writer::writeDefinition(int page, const Table& t, int rows, quint32 usedMap, quint32 freeMap, bool system)
{
    const Layout l = layoutOf(t);
    QByteArray& p = m_pages[size_t(page)];
    p[0] = 0x02;
    p[1] = 0x01;
    const int columns = int(t.columns.size());
    int at = 0;
    if (m_jet3) {
        p[2] = 'V';
        p[3] = 'C';
        put32(p, 12, quint32(rows));
        p[20] = system ? 0x53 : 0x4e;
        put16(p, 21, quint32(columns));
        put16(p, 23, quint32(l.varCount));
        put16(p, 25, quint32(columns));
        put32(p, 35, usedMap);
        put32(p, 39, freeMap);
        at = 43;
    } else {
        put32(p, 16, quint32(rows));
        p[40] = system ? 0x53 : 0x4e;
        put16(p, 41, quint32(columns));
        put16(p, 43, quint32(l.varCount));
        put16(p, 45, quint32(columns));
        put32(p, 55, usedMap);
        put32(p, 59, freeMap);
        at = 63;
    }
    int varBefore = 0;
    for (int i = 0; i < columns; ++i) {
        const Column& c = t.columns[size_t(i)];
        const bool fixed = isFixed(c.type);
        const bool text = c.type == Type::Text || c.type == Type::Memo;
        // Boolean is given a length of 1 here although it takes no bytes in the row.
        int length = fixed ? qMax(1, fixedSize(c.type)) : 0;
        // The length is in bytes, so a text column of 20 characters has 20 in Jet 3 and 40 in Jet
        // 4.
        if (c.type == Type::Text)
            length = m_jet3 ? c.size : c.size * 2;
        // A fixed column records how many variable columns come before it; a variable column
        // records its own number among them.
        const int varNumber = fixed ? varBefore : l.varIndex[size_t(i)];
        if (m_jet3) {
            p[at] = char(c.type);
            put16(p, at + 1, quint32(i));
            put16(p, at + 3, quint32(varNumber));
            put16(p, at + 5, quint32(i));
            if (text) {
                put16(p, at + 9, 0x0409);
                put16(p, at + 11, 1252);
            }
            p[at + 13] = char(fixed ? 0x03 : 0x02);
            put16(p, at + 14, quint32(l.fixedOffset[size_t(i)]));
            put16(p, at + 16, quint32(length));
            at += 18;
        } else {
            p[at] = char(c.type);
            put16(p, at + 5, quint32(i));
            put16(p, at + 7, quint32(varNumber));
            put16(p, at + 9, quint32(i));
            if (text)
                put16(p, at + 11, 0x0409);
            p[at + 15] = char(fixed ? 0x03 : 0x02);
            p[at + 16] = char(text && m_options.compressText ? 0x01 : 0x00);
            put16(p, at + 21, quint32(l.fixedOffset[size_t(i)]));
            put16(p, at + 23, quint32(length));
            at += 25;
        }
        if (!fixed)
            ++varBefore;
    }
    // The names follow in the same order as the entries above, each with its length in bytes in
    // front. In Jet 4, "Id" is 04 00 49 00 64 00.
    for (const Column& c : t.columns) {
        if (m_jet3) {
            const QByteArray name = cp1252(c.name);
            p[at] = char(name.size());
            p.replace(at + 1, name.size(), name);
            at += 1 + int(name.size());
        } else {
            put16(p, at, quint32(c.name.size() * 2));
            at += 2;
            for (QChar ch : c.name) {
                put16(p, at, ch.unicode());
                at += 2;
            }
        }
    }
    put16(p, at, 0xffff); // end of the (empty) list of long-value column maps
    at += 2;
    if (at > m_pageSize)
        fail(u"definition of table %1 does not fit a page"_s.arg(t.name));
    // The stored length leaves out the first 8 bytes of the page.
    put32(p, 8, quint32(at - 8));
    if (!m_jet3)
        put16(p, 2, quint32(m_pageSize - at));
}

void Writer::writeHeader()
{
    QByteArray& p = m_pages[0];
    p[1] = 0x01;
    // The size is given explicitly so that the closing zero byte is copied too.
    p.replace(4, 16, QByteArrayView("Standard Jet DB\0", 16));
    // This field lies before the encrypted range, so a reader can tell the version before
    // decrypting anything.
    put32(p, 0x14, m_jet3 ? 0 : 1);
    // Western code page and US English sort order; a zero key means the pages are not encrypted.
    put16(p, 0x3c, 1252);
    put32(p, 0x3e, 0);
    put16(p, m_jet3 ? 0x3a : 0x6e, 0x0409);
    // Has to be the last step, because the code page, sort order and key fields written above lie
    // inside the encrypted range. It covers 126 bytes in Jet 3 and 128 in Jet 4.
    rc4(QByteArray("\xc7\xda\x39\x6b", 4), p, 0x18, m_jet3 ? 126 : 128);
}

QByteArray Writer::write(const std::vector<Table>& tables)
{
    for (int i = 0; i < 3; ++i)
        newPage();
    startDataPage(kMapPage, 0);

    Table catalog{u"MSysObjects"_s,
                  {{u"Id"_s, Type::Long, 0},
                   {u"ParentId"_s, Type::Long, 0},
                   {u"Name"_s, Type::Text, 255},
                   {u"Type"_s, Type::Integer, 0},
                   {u"Flags"_s, Type::Long, 0},
                   {u"LvProp"_s, Type::LongBinary, 0}},
                  {}};
    std::vector<int> definitions;
    // The definition pages are reserved one after another from page 3 on. A table's page number is
    // also its Id in the catalog.
    for (const Table& t : tables) {
        definitions.push_back(newPage());
        catalog.rows.push_back({Cell::number(definitions.back()), Cell::number(kTablesContainer), Cell::string(t.name),
                                Cell::number(1), Cell::number(0), Cell::null()});
    }
    const std::vector<int> catalogPages = storeRows(catalog, kCatalogPage);
    // Kept in a variable of its own so that the used map is added before the free map. As
    // arguments of one call, their order would not be fixed.
    const quint32 catalogMap = addUsageMap(catalogPages);
    writeDefinition(kCatalogPage, catalog, int(catalog.rows.size()), catalogMap, addUsageMap({}), true);
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::vector<int> pages = storeRows(tables[i], definitions[i]);
        // An empty free map follows in the next call, so no page is offered as having room for
        // more rows.
        const quint32 used = addUsageMap(pages);
        writeDefinition(definitions[i], tables[i], int(tables[i].rows.size()), used, addUsageMap({}), false);
    }
    writeHeader();

    QByteArray file;
    // Joined in index order, which puts page n at byte n times the page size, as the stored page
    // numbers expect.
    for (const QByteArray& page : m_pages)
        file.append(page);
    return file;
}

} // namespace

// Uses a new Writer for each call, so no pages carry over from one file to the next.
QByteArray writeJet(const std::vector<Table>& tables, const Options& options)
{
    return Writer(options).write(tables);
}

// Gives the columns without rows. Added rows need one cell per column in exactly this order, since
// packRow() goes by position. The size matters only for Text columns and is 0 for the others.
Table sceneGlobalTable()
{
    return {u"Global"_s,
            {{u"SceneInfo"_s, Type::Memo, 0},
             {u"BGEmbedded"_s, Type::Boolean, 0},
             {u"BGPic"_s, Type::LongBinary, 0},
             {u"SceneTop"_s, Type::Integer, 0},
             {u"SceneLeft"_s, Type::Integer, 0},
             {u"SceneWidth"_s, Type::Integer, 0},
             {u"SceneHeight"_s, Type::Integer, 0},
             {u"BGColor"_s, Type::Text, 20},
             {u"BGPath"_s, Type::Text, 255},
             {u"NewKey"_s, Type::Long, 0}},
            {}};
}

// Like the Global table, this has columns and no rows. Its 25 columns need a 4-byte mask, and its
// fixed values take 18 bytes: seven Integers and one Long.
Table sceneItemsTable()
{
    // These helpers only shorten the list below; the size is asked for just where it has a
    // meaning.
    const auto text = [](const char* name, int size) { return Column{QString::fromLatin1(name), Type::Text, size}; };
    const auto integer = [](const char* name) { return Column{QString::fromLatin1(name), Type::Integer, 0}; };
    const auto flag = [](const char* name) { return Column{QString::fromLatin1(name), Type::Boolean, 0}; };
    const auto blob = [](const char* name) { return Column{QString::fromLatin1(name), Type::LongBinary, 0}; };
    return {
        u"Items"_s,
        {integer("ItmTop"),         integer("ItmLeft"),         integer("ItmWidth"),          integer("ItmHeight"),
         {u"Key"_s, Type::Long, 0}, text("ItmTooltip", 255),    integer("ItmType"),           integer("ItmAction"),
         flag("ItmPicEmbedded"),    blob("ItmPicture"),         text("ItmPath", 255),         text("ItmString", 255),
         flag("ItmHPicEmbedded"),   blob("ItmHPicture"),        text("ItmHPath", 255),        flag("ItmLPicEmbedded"),
         blob("ItmLPicture"),       text("ItmLPath", 255),      text("ItmTextColor", 20),     text("ItmHTextColor", 20),
         text("ItmFont", 255),      text("ItmLaunchPath", 255), text("ItmLaunchParams", 255), integer("ItmLaunchStyle"),
         text("ItmPassword", 50)},
        {}};
}

} // namespace jetfix
