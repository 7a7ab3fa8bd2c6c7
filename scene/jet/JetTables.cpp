// The one place that talks to libmdb. Everything the library is handed has been checked first where
// a check is possible: libmdb trusts the file's own numbers in several places.
#include "scene/jet/JetTables.h"

#include "scene/jet/JetHeader.h"

// Must come before mdbtools.h: that header includes glib.h inside extern "C", which glib's C++
// parts refuse.
#include <glib.h>

#include <mdbtools.h>

#include <QSet>

#include <iconv.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace zem::jet {

// Position of the first column with this name, ignoring case, or -1. The same position holds the
// column's value in each row.
int Table::columnIndex(QStringView columnName) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// The pointer leads into tables, so it lasts only while that vector is not changed; nullptr when
// no name matches.
const Table* Database::table(QStringView tableName) const
{
    for (const Table& t : tables) {
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

namespace {

// Text columns are converted into buffers of this size. The library's default is small enough to
// cut long values silently.
constexpr size_t kBindSize = 64 * 1024;
// Counts for each table on its own, the catalogue included: row 100001 makes the read fail.
constexpr qint64 kMaxRows = 100000;
constexpr quint32 kMaxValueBytes = 64u * 1024 * 1024;
constexpr int kMaxIndexes = 256;
// The catalogue lists where the other tables are, so its own definition page has to be known
// beforehand.
constexpr int kCatalogPage = 2;
// Keeps the low 13 bits of a row's start, enough for any offset in a 4096-byte page, and drops the
// flags above them.
constexpr int kRowOffsetMask = 0x1fff;

struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

// A table definition refers to its handle and its catalogue entry, so it must be freed before
// either goes.
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

// Reads byte by byte, so the result depends neither on the host's byte order nor on alignment: 78
// 56 34 12 gives 0x12345678.
quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const unsigned char* p)
{
    return quint16(p[0] | p[1] << 8);
}

// Gives the iconv name for a code page. Unlisted numbers fall back to Western, so the result is
// never null.
const char* jet3Charset(unsigned codePage)
{
    switch (codePage) {
    case 874:
        return "WINDOWS-874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 1250:
        return "WINDOWS-1250";
    case 1251:
        return "WINDOWS-1251";
    case 1253:
        return "WINDOWS-1253";
    case 1254:
        return "WINDOWS-1254";
    case 1255:
        return "WINDOWS-1255";
    case 1256:
        return "WINDOWS-1256";
    case 1257:
        return "WINDOWS-1257";
    case 1258:
        return "WINDOWS-1258";
    default:
        return "WINDOWS-1252";
    }
}

// The library picks its converters from environment variables; set them from the file instead, so
// Jet 4 text (UCS-2) and Jet 3 text (the file's code page, Western for scene files) always come out
// as UTF-8.
bool setTextConversion(MdbHandle* mdb, int version, QString* error)
{
    mdb_iconv_close(mdb);
    const char* source = version == 4 ? "UCS-2LE" : jet3Charset(mdb->f->code_page);
    mdb->iconv_in = iconv_open("UTF-8", source);
    mdb->iconv_out = iconv_open(source, "UTF-8");
    // A Jet 3 code page that this system's iconv does not know falls back to Western. Whichever of
    // the two did open is closed first, so that it does not leak.
    if (version == 3 && (mdb->iconv_in == iconv_t(-1) || mdb->iconv_out == iconv_t(-1))) {
        if (mdb->iconv_in != iconv_t(-1))
            iconv_close(mdb->iconv_in);
        if (mdb->iconv_out != iconv_t(-1))
            iconv_close(mdb->iconv_out);
        mdb->iconv_in = iconv_open("UTF-8", "WINDOWS-1252");
        mdb->iconv_out = iconv_open("WINDOWS-1252", "UTF-8");
    }
    if (mdb->iconv_in == iconv_t(-1) || mdb->iconv_out == iconv_t(-1)) {
        *error = u"the system cannot convert its text"_s;
        return false;
    }
    return true;
}

// Reads tables through one library handle. The handle has a single current page, pg_buf, and a
// field's start is an offset into it, so a value has to be copied out while its row's page is
// still loaded. readCatalog finds the tables, and readTable uses openTable to check a definition
// before it fetches rows.
class Reader {
public:
    Reader(MdbHandle* mdb, const JetHeader& header, qint64 fileSize)
        : m_mdb(mdb), m_header(header), m_fileSize(fileSize)
    {
    }

    struct CatalogEntry {
        QString name;
        int type = 0;
        quint32 page = 0;
    };

    bool readCatalog(std::vector<CatalogEntry>* entries, QString* error);
    // With onlyColumns, the other columns read as Null.
    // With a sink, out gets the columns only and each row goes to the sink.
    bool readTable(const CatalogEntry& entry, Table* out, QString* error, MdbTableDef* given = nullptr,
                   const QStringList* onlyColumns = nullptr, const TableSink* sink = nullptr);

private:
    TablePtr openTable(MdbCatalogEntry* entry, QString* error);
    bool checkUsageMap(const MdbTableDef* table, QString* error) const;
    Value longValue(MdbColumn* column, const MdbField& field, bool isText);
    Value fixedInteger(const MdbColumn* column, const MdbField& field) const;

    MdbHandle* m_mdb;
    JetHeader m_header;
    qint64 m_fileSize;
};

// Checks a definition before and after the library parses it, and returns null with *error set if
// anything is off. The entry must outlive the returned table, which points back to it.
TablePtr Reader::openTable(MdbCatalogEntry* entry, QString* error)
{
    const MdbFormatConstants* fmt = m_mdb->fmt;
    // Pages count from 0 and page 0 is the file's header, so a definition lies between 1 and
    // pageCount - 1.
    if (entry->table_pg < 1 || qint64(entry->table_pg) >= m_header.pageCount) {
        *error = u"table %1 points outside the file"_s.arg(QString::fromUtf8(entry->object_name));
        return nullptr;
    }
    // The library sizes arrays from these numbers without checking them.
    if (mdb_read_pg(m_mdb, entry->table_pg) != fmt->pg_size || m_mdb->pg_buf[0] != MDB_PAGE_TABLE) {
        *error = u"the definition of table %1 is missing"_s.arg(QString::fromUtf8(entry->object_name));
        return nullptr;
    }
    // The offsets come from the library's format table because they differ between Jet 3 and Jet
    // 4.
    const int columns = le16(m_mdb->pg_buf + fmt->tab_num_cols_offset);
    const quint32 indexes = le32(m_mdb->pg_buf + fmt->tab_num_idxs_offset);
    const quint32 realIndexes = le32(m_mdb->pg_buf + fmt->tab_num_ridxs_offset);
    if (columns > MDB_MAX_COLS || indexes > kMaxIndexes || realIndexes > kMaxIndexes) {
        *error = u"the definition of table %1 is damaged"_s.arg(QString::fromUtf8(entry->object_name));
        return nullptr;
    }

    TablePtr table(mdb_read_table(entry));
    if (!table || table->num_cols > MDB_MAX_COLS) {
        *error = u"the definition of table %1 cannot be read"_s.arg(QString::fromUtf8(entry->object_name));
        return nullptr;
    }
    // Has to pass before any row is fetched, as fetching follows this map.
    if (!checkUsageMap(table.get(), error))
        return nullptr;
    GPtrArray* cols = mdb_read_columns(table.get());
    if (!cols || cols->len != table->num_cols) {
        *error = u"the columns of table %1 cannot be read"_s.arg(QString::fromUtf8(entry->object_name));
        return nullptr;
    }
    // A fixed column must end within a page: on 4096-byte pages, offset 4090 with size 8 reaches
    // 4098 and is refused.
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(cols, i));
        if (col->is_fixed &&
            (col->fixed_offset < 0 || col->col_size < 0 || col->fixed_offset + col->col_size > fmt->pg_size)) {
            *error = u"the columns of table %1 are damaged"_s.arg(QString::fromUtf8(entry->object_name));
            return nullptr;
        }
    }
    return table;
}

// The map tells which pages hold the table's rows. The library reads it without bounds.
bool Reader::checkUsageMap(const MdbTableDef* table, QString* error) const
{
    const unsigned char* map = table->usage_map;
    const size_t size = table->map_sz;
    // At least five bytes: the map's type and one 32-bit number.
    bool sound = map && size >= 5 && size <= size_t(m_mdb->fmt->pg_size) && (map[0] == 0 || map[0] == 1);
    // A map of type 1 is a list of page numbers after the type byte, with 0 for an unused slot. A
    // map of 69 bytes holds (69 - 1) / 4 = 17 of them; bytes left over at the end are ignored.
    if (sound && map[0] == 1) {
        for (size_t at = 1; at + 4 <= size; at += 4) {
            const quint32 page = le32(map + at);
            if (page != 0 && qint64(page) >= m_header.pageCount)
                sound = false;
        }
    }
    if (!sound)
        *error = u"the page map of table %1 is damaged"_s.arg(QString::fromUtf8(table->name));
    return sound;
}

// Lists the file's objects by reading MSysObjects like an ordinary table. Its entry is made up by
// hand, because no catalogue exists yet to look it up in.
bool Reader::readCatalog(std::vector<CatalogEntry>* entries, QString* error)
{
    // Read the catalogue ourselves: the library's own reader also parses every object's properties
    // into fixed buffers, which the scene never needs.
    MdbCatalogEntry catalog;
    // Fields that are not set below must read as zero, not as leftover stack bytes.
    std::memset(&catalog, 0, sizeof(catalog));
    catalog.mdb = m_mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = kCatalogPage;
    std::strcpy(catalog.object_name, "MSysObjects");

    TablePtr table = openTable(&catalog, error);
    if (!table) {
        *error = u"its table of contents cannot be read (%1)"_s.arg(*error);
        return false;
    }
    Table raw;
    // Supplies just the name: the definition is already open, so its page stays 0 and is not used.
    CatalogEntry self;
    self.name = u"MSysObjects"_s;
    // The other columns are skipped as Null, so their long values are never followed.
    const QStringList needed{u"Id"_s, u"Name"_s, u"Type"_s};
    if (!readTable(self, &raw, error, table.get(), &needed))
        return false;
    const int idColumn = raw.columnIndex(u"Id");
    const int nameColumn = raw.columnIndex(u"Name");
    const int typeColumn = raw.columnIndex(u"Type");
    if (idColumn < 0 || nameColumn < 0 || typeColumn < 0) {
        *error = u"its table of contents lacks a column"_s;
        return false;
    }
    for (const auto& row : raw.rows) {
        const Value& id = row[idColumn];
        const Value& name = row[nameColumn];
        const Value& type = row[typeColumn];
        // An entry without a usable id, name or type is passed over, and the rest of the catalogue
        // still counts. For the others, an id of 0x0f000012 gives page 0x12 = 18, and a type of
        // 129 gives 129 & 127 = 1.
        if (id.kind != Value::Kind::Integer || name.kind != Value::Kind::Text || type.kind != Value::Kind::Integer)
            continue;
        // The low three bytes of an object's id are its definition page; the type's high bits are flags.
        entries->push_back({name.text, int(type.integer & 0x7f), quint32(id.integer) & 0x00ffffffu});
    }
    return true;
}

// Requires the stored size to be exactly that of the column's type; the caller has already checked
// that the field lies inside its row. Byte is unsigned, the others are signed: FF FF in an Integer
// column is -1.
Value Reader::fixedInteger(const MdbColumn* column, const MdbField& field) const
{
    const unsigned char* p = m_mdb->pg_buf + field.start;
    switch (column->col_type) {
    case MDB_BYTE:
        if (field.siz == 1)
            return Value::ofInteger(p[0]);
        break;
    case MDB_INT:
        if (field.siz == 2)
            return Value::ofInteger(qint16(le16(p)));
        break;
    case MDB_LONGINT:
        if (field.siz == 4)
            return Value::ofInteger(qint32(le32(p)));
        break;
    default:
        break;
    }
    return Value::bad(u"the value has the wrong size"_s);
}

// Memo and Long Binary values: a 12-byte header in the row, and the data either right after it, in
// one row of a long-value page, or in a chain of such rows.
Value Reader::longValue(MdbColumn* column, const MdbField& field, bool isText)
{
    // No bytes at all, without the null mark, is an empty value and not Null.
    if (field.siz == 0)
        return isText ? Value::ofText(QString()) : Value::ofBytes(QByteArray());
    if (field.siz < MDB_MEMO_OVERHEAD)
        return Value::bad(u"the value's header is cut short"_s);

    unsigned char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, m_mdb->pg_buf + field.start, sizeof(header));
    // The first word holds two things: the top two bits say where the data is, the lower 30 how
    // long it is. 0x80000005 means five bytes right after the header, so the field must be 12 + 5
    // = 17 bytes long.
    const quint32 word = le32(header);
    const quint32 length = word & 0x3fffffffu;
    const quint32 storage = word & 0xc0000000u;
    // Refused before anything is gathered; a value cannot be longer than the file that holds it.
    if (length > kMaxValueBytes || qint64(length) > m_fileSize)
        return Value::bad(u"the value claims %1 bytes"_s.arg(length));

    QByteArray data;
    if (storage == 0x80000000u) {
        if (quint32(field.siz - MDB_MEMO_OVERHEAD) != length)
            return Value::bad(u"the value's length does not match its header"_s);
        data = QByteArray(reinterpret_cast<const char*>(m_mdb->pg_buf + field.start + MDB_MEMO_OVERHEAD), int(length));
    } else if (storage == 0x40000000u || storage == 0) {
        // The low byte is the row within the page and the upper three are the page: 0x00012305 is
        // row 5 of page 0x123 = 291.
        const quint32 page = le32(header + 4) >> 8;
        if (page == 0 || qint64(page) >= m_header.pageCount)
            return Value::bad(u"the value points outside the file"_s);
        // One long-value row is at most a page; the library copies it into the bound buffer unchecked.
        std::vector<char> chunk(size_t(m_mdb->fmt->pg_size) + 64);
        // The library writes each piece to the column's bound pointer, so that is lent to the
        // chunk. It must be put back on every way out, because the chunk dies with this block.
        void* const saved = column->bind_ptr;
        column->bind_ptr = chunk.data();
        size_t got = mdb_ole_read(m_mdb, column, header, chunk.size());
        data.append(chunk.data(), qsizetype(got));
        if (storage == 0) {
            // Follows the chain until the next row is 0. A row seen before would go round for
            // ever, so it ends the value as Bad. At exactly the claimed length the loop goes on
            // once more: either the chain ends there, or a further piece makes the value too long
            // and the check below refuses it.
            QSet<quint32> visited;
            while (got > 0 && quint32(data.size()) <= length) {
                if (column->cur_blob_pg_row == 0)
                    break;
                if (visited.contains(column->cur_blob_pg_row)) {
                    column->bind_ptr = saved;
                    return Value::bad(u"the value's pages form a loop"_s);
                }
                visited.insert(column->cur_blob_pg_row);
                got = mdb_ole_read_next(m_mdb, column, header);
                data.append(chunk.data(), qsizetype(got));
            }
        }
        column->bind_ptr = saved;
        if (quint32(data.size()) != length)
            return Value::bad(u"the value holds %1 of its %2 bytes"_s.arg(data.size()).arg(length));
    } else {
        return Value::bad(u"the value is stored in an unknown way"_s);
    }

    if (!isText)
        return Value::ofBytes(data);
    // Jet 4 text may be in the compressed form; the library undoes it while converting.
    std::vector<char> text(size_t(data.size()) * 3 + 16);
    const int n = mdb_unicode2ascii(m_mdb, data.constData(), size_t(data.size()), text.data(), text.size());
    // A negative length would make fromUtf8 look for a terminating zero instead, so it is clamped
    // to 0.
    return Value::ofText(QString::fromUtf8(text.data(), qMax(n, 0)));
}

// Reads one table in three steps: bind the columns, announce them to the sink, then fetch row
// after row. With given, the caller has opened the table and keeps it; otherwise it is opened here
// from entry.page.
bool Reader::readTable(const CatalogEntry& entry, Table* out, QString* error, MdbTableDef* given,
                       const QStringList* onlyColumns, const TableSink* sink)
{
    // Declared before owned and therefore destroyed after it, because the definition points to
    // this entry.
    MdbCatalogEntry catalogEntry;
    TablePtr owned;
    MdbTableDef* table = given;
    if (!table) {
        std::memset(&catalogEntry, 0, sizeof(catalogEntry));
        catalogEntry.mdb = m_mdb;
        catalogEntry.object_type = MDB_TABLE;
        catalogEntry.table_pg = entry.page;
        // Cut to fit the library's fixed name field; out->name below keeps the full name.
        const QByteArray name = entry.name.toUtf8().left(MDB_MAX_OBJ_NAME);
        std::memcpy(catalogEntry.object_name, name.constData(), size_t(name.size()));
        owned = openTable(&catalogEntry, error);
        if (!owned)
            return false;
        table = owned.get();
    }

    out->name = entry.name;
    const unsigned count = table->num_cols;
    std::vector<MdbColumn*> columns(count);
    // Sized once up front: the library keeps pointers into buffers and lengths while rows are
    // fetched, so neither may grow or be reassigned after binding.
    std::vector<std::vector<char>> buffers(count);
    std::vector<int> lengths(count, 0);
    std::vector<bool> skipped(count, false);
    for (unsigned i = 0; i < count; ++i) {
        columns[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const QString name = QString::fromUtf8(columns[i]->name);
        // Skipped columns are listed too, so positions in columns and in each row keep matching.
        out->columns.push_back({name, columns[i]->col_type, columns[i]->col_size});
        skipped[i] = onlyColumns && !onlyColumns->contains(name, Qt::CaseInsensitive);
        // Long values are read below, never by the library's own conversion.
        if (skipped[i] || columns[i]->col_type == MDB_MEMO || columns[i]->col_type == MDB_OLE)
            continue;
        // Must not be smaller than the bind size set in readTables, which is how much the library
        // may write here.
        buffers[i].assign(kBindSize + 16, '\0');
        // The library numbers columns from 1.
        mdb_bind_column(table, int(i) + 1, buffers[i].data(), &lengths[i]);
    }

    // The buffers die with this frame; the library must not keep pointers into them.
    const auto unbind = [&] {
        for (unsigned i = 0; i < count; ++i) {
            columns[i]->bind_ptr = nullptr;
            columns[i]->len_ptr = nullptr;
        }
    };
    // A sink that returns false ends the read without *error being set; the reason is the sink's
    // own.
    if (sink && !sink->table(*out)) {
        unbind();
        return false;
    }
    mdb_rewind_table(table);
    qint64 rows = 0;
    while (mdb_fetch_row(table)) {
        if (++rows > kMaxRows) {
            *error = u"table %1 has too many rows"_s.arg(entry.name);
            return false;
        }
        // The library tells Null from empty text only while cracking the row, so crack it again.
        int start = 0;
        size_t size = 0;
        MdbField fields[MDB_MAX_COLS];
        // After a fetch, cur_row is already one past the row just read, hence the - 1, and 0 would
        // mean that there is none. Cracking fills fields with the offset, size and null mark of
        // each column.
        if (table->cur_row == 0 || mdb_find_row(m_mdb, int(table->cur_row) - 1, &start, &size) != 0 ||
            mdb_crack_row(table, start & kRowOffsetMask, size, fields) < 0) {
            *error = u"a row of table %1 cannot be read"_s.arg(entry.name);
            return false;
        }
        const int rowStart = start & kRowOffsetMask;
        const qint64 rowEnd = qint64(rowStart) + qint64(size);

        std::vector<Value> values;
        values.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            MdbColumn* col = columns[i];
            const MdbField& field = fields[i];
            if (skipped[i]) {
                values.push_back(Value::null());
                continue;
            }
            // Comes before the Null check, because for a Boolean the null mark is the value
            // itself. A Boolean column therefore never gives Null.
            if (col->col_type == MDB_BOOL) {
                // A Boolean is its bit in the row's null mask: set means True.
                values.push_back(Value::ofInteger(field.is_null ? 0 : -1));
                continue;
            }
            if (field.is_null) {
                values.push_back(Value::null());
                continue;
            }
            // Row 3000 to 3100: a field at 3090 with size 20 would end at 3110 and is Bad. The sum
            // is taken in 64 bits so that it cannot overflow.
            if (field.start < rowStart || field.siz < 0 || qint64(field.start) + field.siz > rowEnd) {
                values.push_back(Value::bad(u"the value lies outside its row"_s));
                continue;
            }
            switch (col->col_type) {
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
                values.push_back(fixedInteger(col, field));
                break;
            case MDB_MEMO:
                values.push_back(longValue(col, field, true));
                break;
            case MDB_OLE:
                values.push_back(longValue(col, field, false));
                break;
            // Copied, because the next page read overwrites pg_buf.
            case MDB_BINARY:
                values.push_back(
                    Value::ofBytes(QByteArray(reinterpret_cast<const char*>(m_mdb->pg_buf + field.start), field.siz)));
                break;
            // The remaining types arrive as the text that the library put in the bound buffer
            // during the fetch. The length it reported is held within that buffer.
            default:
                values.push_back(
                    Value::ofText(QString::fromUtf8(buffers[i].data(), qBound(0, lengths[i], int(kBindSize)))));
                break;
            }
        }
        // The sink gets the row as a reference it may empty; nothing here uses the values
        // afterwards.
        if (!sink) {
            out->rows.push_back(std::move(values));
        } else if (!sink->row(values)) {
            unbind();
            return false;
        }
    }
    unbind();
    return true;
}

} // namespace

// Collects everything into a Database by way of the sink version below. A table's columns always
// come before its rows, so back() is the table a row belongs to. *out is changed only on success.
bool readTables(const QByteArray& file, const QStringList& tableNames, Database* out, QString* error)
{
    Database db;
    const TableSink collect{[&db](const Table& columns) {
                                db.tables.push_back(columns);
                                return true;
                            },
                            [&db](std::vector<Value>& row) {
                                db.tables.back().rows.push_back(std::move(row));
                                return true;
                            }};
    if (!readTables(file, tableNames, collect, error))
        return false;
    QString unused;
    // The header has a value here, since the call above fails without one.
    db.version = inspectJetHeader(file, &unused)->version;
    *out = std::move(db);
    return true;
}

// Sends the wanted tables to the sink in the order of tableNames, which JetScene::openStreamed
// depends on. A name the catalogue lacks is passed over without an error, so callers must notice a
// table that never arrives. The bytes in file must stay unchanged until this returns, because the
// library reads from them directly.
bool readTables(const QByteArray& file, const QStringList& tableNames, const TableSink& sink, QString* error)
{
    QString reason;
    const std::optional<JetHeader> header = inspectJetHeader(file, &reason);
    if (!header) {
        *error = reason;
        return false;
    }
    // The library reads through a stream over the bytes and never writes to them.
    Handle mdb(mdb_open_buffer(const_cast<char*>(file.constData()), size_t(file.size()), MDB_NOFLAGS));
    // The library has to agree with the header check on version and page size, because the page
    // count used for the bounds checks rests on them.
    if (!mdb || mdb->f->jet_version != (header->version == 3 ? MDB_VER_JET3 : MDB_VER_JET4) ||
        mdb->fmt->pg_size != header->pageSize) {
        *error = u"its header cannot be read"_s;
        return false;
    }
    if (!setTextConversion(mdb.get(), header->version, error))
        return false;
    // Applies to columns bound later, so it comes before the catalogue is read.
    mdb_set_bind_size(mdb.get(), kBindSize);

    Reader reader(mdb.get(), *header, file.size());
    std::vector<Reader::CatalogEntry> catalog;
    if (!reader.readCatalog(&catalog, error))
        return false;

    for (const QString& wanted : tableNames) {
        for (const auto& entry : catalog) {
            if (entry.type != MDB_TABLE || entry.name.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            Table table;
            if (!reader.readTable(entry, &table, error, nullptr, nullptr, &sink))
                return false;
            // Only the first entry with a matching name is read.
            break;
        }
    }
    return true;
}

} // namespace zem::jet
