/*
 * Turns a Jet file into the scene's Global and Items records. The file is read whole, its header
 * is checked, and a child process parses the tables; locateColumns then finds the schema's fields
 * among the columns, and mapRow fills a record through withField and Taker. open() gathers all the
 * rows and leaves the mapping to fromDatabase, which sorts the items by key. openStreamed() maps
 * the Global row and stops where Items begins, so that visitItems can later pull the item rows
 * straight from the child, once. Values that do not fit their field become Null and are noted in
 * the record's malformed set.
 */
#include "scene/jet/JetScene.h"

#include "scene/SceneSchema.h"
#include "scene/jet/JetHeader.h"
#include "scene/jet/JetIsolation.h"
#include "scene/jet/JetTables.h"
#include "scene/jet/StoredPicture.h"

#include "scene/SceneFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Scene files are small; anything near this is not one, and reading it whole would only cost memory.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

using jet::ColumnType;
using jet::Value;

// The reason goes in the middle of a sentence, so it should start in lower case and have no full
// stop.
QString cannotRead(const QString& path, const QString& reason)
{
    return u"\"%1\" cannot be read as a scene file: %2."_s.arg(path, reason);
}

// Reads the whole regular file. The open does not block on a FIFO or device, and the type is checked
// on the opened descriptor, so the file cannot be swapped between check and read.
Result<QByteArray> readWholeFile(const ScenePath& path)
{
    const QString& text = path.text();
    const int fd = ::open(path.native().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Failure{u"\"%1\" cannot be opened: %2."_s.arg(text, QString::fromLocal8Bit(std::strerror(errno))),
                       errno == ENOENT ? FailureCause::Missing : FailureCause::Other};
    // From here on errors are assigned rather than returned, so that all paths reach the one
    // close().
    Result<QByteArray> result = QByteArray();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        result = Failure{u"\"%1\" cannot be read: %2."_s.arg(text, QString::fromLocal8Bit(std::strerror(errno)))};
    } else if (!S_ISREG(st.st_mode)) {
        result = Failure{u"\"%1\" is not a regular file."_s.arg(text), FailureCause::NotAScene};
    } else if (st.st_size > kMaxFileBytes) {
        result = Failure{cannotRead(text, u"it is far too large"_s), FailureCause::NotAScene};
    } else {
        // A reference into result: once a Failure has been assigned it refers to nothing, so the
        // loop must break without using it.
        QByteArray& out = *result;
        out.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result =
                    Failure{u"\"%1\" cannot be read: %2."_s.arg(text, QString::fromLocal8Bit(std::strerror(errno)))};
                break;
            }
            if (n == 0) {
                // Trims the zero bytes that resize() left after the last byte read.
                out.resize(done); // it shrank while being read; the header checks judge what is left
                break;
            }
            done += n;
        }
    }
    ::close(fd);
    return result;
}

// Says whether a column's type may feed a field at all. Integer widths are interchangeable here
// because Taker checks each value against the field's range: a Long column may fill an Integer
// field as long as its numbers fit. Text and Memo stand in for each other in the same way.
bool acceptsColumn(FieldType field, int jetType)
{
    switch (field) {
    case FieldType::Boolean:
        return jetType == int(ColumnType::Boolean) || jetType == int(ColumnType::Byte) ||
               jetType == int(ColumnType::Integer) || jetType == int(ColumnType::Long);
    case FieldType::Integer:
    case FieldType::Long:
        return jetType == int(ColumnType::Byte) || jetType == int(ColumnType::Integer) ||
               jetType == int(ColumnType::Long);
    case FieldType::Text:
    case FieldType::Memo:
        return jetType == int(ColumnType::Text) || jetType == int(ColumnType::Memo);
    case FieldType::LongBinary:
        return jetType == int(ColumnType::LongBinary) || jetType == int(ColumnType::Binary);
    }
    return false;
}

// One stored value into its record field. A value of the wrong kind or out of the field's range
// leaves the field Null and reports it, never a made-up value.
struct Taker {
    const Value& value;
    const FieldDef& def;
    bool columnFits;
    bool malformed = false;

    // Null is settled first, so a Null in a column of the wrong type is not malformed; whether
    // Null is allowed is for mapRow to decide.
    bool usable()
    {
        if (value.isNull())
            return false;
        if (!columnFits || value.kind == Value::Kind::Bad) {
            malformed = true;
            return false;
        }
        return true;
    }

    // Any number but 0 is true, so both the -1 of a Boolean column and a 1 in an integer column
    // count.
    void operator()(std::optional<bool>& dst)
    {
        if (!usable())
            return;
        if (value.kind == Value::Kind::Integer)
            dst = value.integer != 0;
        else
            malformed = true;
    }

    // The range is checked before the cast, which would otherwise wrap: 40000 for a qint16 field,
    // whose largest value is 32767, leaves it Null and malformed.
    template<typename Int> void integer(std::optional<Int>& dst)
    {
        if (!usable())
            return;
        if (value.kind == Value::Kind::Integer && value.integer >= std::numeric_limits<Int>::min() &&
            value.integer <= std::numeric_limits<Int>::max())
            dst = Int(value.integer);
        else
            malformed = true;
    }
    void operator()(std::optional<qint16>& dst) { integer(dst); }
    void operator()(std::optional<qint32>& dst) { integer(dst); }

    void operator()(std::optional<QString>& dst)
    {
        if (!usable())
            return;
        // A size of 0 in the definition means no limit. Lengths count UTF-16 units, so with a size
        // of 50 a text of 51 units is refused whole, not cut.
        if (value.kind != Value::Kind::Text || (def.size > 0 && value.text.size() > def.size) ||
            (def.type == FieldType::Memo && value.text.isEmpty())) {
            // A Memo field refuses zero-length text; a Text field holds at most its size.
            malformed = true;
            return;
        }
        dst = value.text;
    }

    // Bytes that hold no known picture are kept as they are stored and are not malformed; the
    // unwrapping's reason is not asked for.
    void operator()(std::optional<QByteArray>& dst)
    {
        if (!usable())
            return;
        if (value.kind != Value::Kind::Bytes) {
            malformed = true;
            return;
        }
        dst = value.bytes;
        // The picture loader reads picture files; give it the file inside the stored form.
        if (!dst->isEmpty()) {
            if (const std::optional<UnwrappedPicture> picture = unwrapStoredPicture(*dst, nullptr))
                dst = picture->bytes;
        }
    }
};

// Calls f with the member that belongs to the field. A field without a case here would keep its
// default value, with no error at run time.
template<typename F> void withField(GlobalRecord& g, GlobalField field, F&& f)
{
    switch (field) {
    case GlobalField::SceneInfo:
        return f(g.sceneInfo);
    case GlobalField::BGEmbedded:
        return f(g.bgEmbedded);
    case GlobalField::BGPic:
        return f(g.bgPic);
    case GlobalField::SceneTop:
        return f(g.sceneTop);
    case GlobalField::SceneLeft:
        return f(g.sceneLeft);
    case GlobalField::SceneWidth:
        return f(g.sceneWidth);
    case GlobalField::SceneHeight:
        return f(g.sceneHeight);
    case GlobalField::BGColor:
        return f(g.bgColor);
    case GlobalField::BGPath:
        return f(g.bgPath);
    case GlobalField::NewKey:
        return f(g.newKey);
    }
}

template<typename F> void withField(ItemRecord& r, ItemField field, F&& f)
{
    switch (field) {
    case ItemField::ItmTop:
        return f(r.itmTop);
    case ItemField::ItmLeft:
        return f(r.itmLeft);
    case ItemField::ItmWidth:
        return f(r.itmWidth);
    case ItemField::ItmHeight:
        return f(r.itmHeight);
    // The record's key is a plain number, while Taker fills optionals, so it goes through a local
    // one. A Null or malformed key becomes 0, and mapRow is what marks it as wrong.
    case ItemField::Key: {
        std::optional<qint32> key;
        f(key);
        r.key = key.value_or(0);
        return;
    }
    case ItemField::ItmTooltip:
        return f(r.itmTooltip);
    case ItemField::ItmType:
        return f(r.itmType);
    case ItemField::ItmAction:
        return f(r.itmAction);
    case ItemField::ItmPicEmbedded:
        return f(r.itmPicEmbedded);
    case ItemField::ItmPicture:
        return f(r.itmPicture);
    case ItemField::ItmPath:
        return f(r.itmPath);
    case ItemField::ItmString:
        return f(r.itmString);
    case ItemField::ItmHPicEmbedded:
        return f(r.itmHPicEmbedded);
    case ItemField::ItmHPicture:
        return f(r.itmHPicture);
    case ItemField::ItmHPath:
        return f(r.itmHPath);
    case ItemField::ItmLPicEmbedded:
        return f(r.itmLPicEmbedded);
    case ItemField::ItmLPicture:
        return f(r.itmLPicture);
    case ItemField::ItmLPath:
        return f(r.itmLPath);
    case ItemField::ItmTextColor:
        return f(r.itmTextColor);
    case ItemField::ItmHTextColor:
        return f(r.itmHTextColor);
    case ItemField::ItmFont:
        return f(r.itmFont);
    case ItemField::ItmLaunchPath:
        return f(r.itmLaunchPath);
    case ItemField::ItmLaunchParams:
        return f(r.itmLaunchParams);
    case ItemField::ItmLaunchStyle:
        return f(r.itmLaunchStyle);
    case ItemField::ItmPassword:
        return f(r.itmPassword);
    }
}

// Column positions of the schema's fields in a table; *missing lists the ones it lacks.
std::vector<int> locateColumns(const jet::Table& table, std::span<const FieldDef> defs, QStringList* missing)
{
    // Runs parallel to defs, with -1 for a missing column. Callers must not map rows while
    // *missing has entries, because mapRow uses the positions unchecked.
    std::vector<int> where;
    for (const FieldDef& def : defs) {
        const int at = table.columnIndex(QString::fromLatin1(def.name));
        if (at < 0)
            missing->append(u"column %1.%2 is missing"_s.arg(table.name, QLatin1String(def.name)));
        where.push_back(at);
    }
    return where;
}

// Builds one record from one row. The index in defs is used as the Field number, so the
// definitions must stand in the order of the enum. The row needs a value for each column of the
// table, and where must hold no -1.
template<typename Record, typename Field>
Record mapRow(const jet::Table& table, const std::vector<Value>& row, std::span<const FieldDef> defs,
              const std::vector<int>& where, FieldSet<Field>* malformed)
{
    Record record;
    for (size_t i = 0; i < defs.size(); ++i) {
        const jet::Column& column = table.columns[size_t(where[i])];
        // Passed on by reference, so the malformed flag set inside withField is visible here; a
        // copy would lose it.
        Taker take{row[size_t(where[i])], defs[i], acceptsColumn(defs[i].type, column.type)};
        withField(record, Field(int(i)), take);
        // Key is required: Null is as wrong as a value of the wrong kind.
        if (take.malformed || (defs[i].required && row[size_t(where[i])].isNull()))
            malformed->insert(Field(int(i)));
    }
    return record;
}

} // namespace

// A bad header is reported before a child is started. Damaged means the file could not be parsed;
// a file that parses but lacks tables or columns becomes NotAScene in fromDatabase.
Result<std::unique_ptr<JetScene>> JetScene::open(const ScenePath& path)
{
    const Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return bytes.failure();
    QString reason;
    if (!jet::inspectJetHeader(*bytes, &reason))
        return Failure{cannotRead(path.text(), reason), FailureCause::Damaged};
    jet::Database db;
    if (!jet::readTablesIsolated(*bytes, {u"Global"_s, u"Items"_s}, &db, &reason))
        return Failure{cannotRead(path.text(), reason), FailureCause::Damaged};
    return fromDatabase(path, db);
}

// Defined here because the header only declares IsolatedTables and Table, and their unique_ptr
// members need the full types to be destroyed.
JetScene::~JetScene() = default;

// Returns with the stream standing just before the first Items row. On an error return the scene
// is destroyed, and its stream ends the child with it.
Result<std::unique_ptr<JetScene>> JetScene::openStreamed(const ScenePath& path)
{
    // make_unique cannot reach the private constructor.
    std::unique_ptr<JetScene> scene(new JetScene);
    {
        // The child has the bytes from here on; this process lets them go.
        const Result<QByteArray> bytes = readWholeFile(path);
        if (!bytes)
            return bytes.failure();
        QString reason;
        const std::optional<jet::JetHeader> header = jet::inspectJetHeader(*bytes, &reason);
        if (!header)
            return Failure{cannotRead(path.text(), reason), FailureCause::Damaged};
        scene->m_version = header->version;
        // The constructor forks, so the child has its own copy of the bytes before this block
        // frees them.
        scene->m_stream = std::make_unique<jet::IsolatedTables>(*bytes, QStringList{u"Global"_s, u"Items"_s});
    }
    scene->m_path = path;
    // Global comes first, then the columns of Items: read up to there, and check both as open() does.
    std::optional<jet::Table> global;
    std::vector<int> globalColumns;
    QStringList missing;
    jet::Table table;
    std::vector<Value> row;
    QString reason;
    bool itemsFound = false;
    // The loop ends on the columns of Items and takes none of its rows, so the first next() in
    // streamItems gives the first item.
    while (!itemsFound) {
        switch (scene->m_stream->next(&table, &row, &reason)) {
        case jet::IsolatedTables::Piece::Table:
            // Tables arrive in the order they were asked for, and two were asked for: whatever is
            // not the first Global is taken to be Items.
            if (table.name.compare(u"Global", Qt::CaseInsensitive) == 0 && !global) {
                global = table;
                globalColumns = locateColumns(*global, globalFieldDefs(), &missing);
            } else {
                if (!global)
                    missing.append(u"table Global is missing"_s);
                scene->m_itemsTable = std::make_unique<jet::Table>(table);
                scene->m_itemColumns = locateColumns(table, itemFieldDefs(), &missing);
                itemsFound = true;
            }
            break;
        case jet::IsolatedTables::Piece::Row:
            // Only the first Global row is used. With columns missing, the positions may hold -1,
            // so nothing is mapped and the loop just goes on to collect what else is missing.
            if (global && global->columns.size() == row.size() && missing.isEmpty() && !scene->m_global) {
                GlobalFields malformed;
                GlobalRecord record =
                    mapRow<GlobalRecord, GlobalField>(*global, row, globalFieldDefs(), globalColumns, &malformed);
                record.malformed = malformed;
                scene->m_global = std::move(record);
            }
            break;
        // The end came before any table was taken as Items.
        case jet::IsolatedTables::Piece::End:
            if (!global)
                missing.append(u"table Global is missing"_s);
            missing.append(u"table Items is missing"_s);
            itemsFound = true;
            break;
        case jet::IsolatedTables::Piece::Failed:
            return Failure{cannotRead(path.text(), reason), FailureCause::Damaged};
        }
    }
    if (!missing.isEmpty())
        return Failure{u"\"%1\" is not a ZEM Desktop scene file:\n%2"_s.arg(path.text(), missing.join(u'\n')),
                       FailureCause::NotAScene};
    return scene;
}

// Maps and hands over the rows as the child sends them. A failure can come after some rows have
// been visited, so a caller must not take those for the whole table.
Result<void> JetScene::streamItems(const std::function<bool(ItemRecord&)>& visit)
{
    // Taking the stream out of the member makes a second visit fail in visitItems. It also ends
    // the child on each way out, including when visit returns false.
    const std::unique_ptr<jet::IsolatedTables> stream = std::move(m_stream);
    jet::Table table;
    std::vector<Value> row;
    QString reason;
    for (;;) {
        switch (stream->next(&table, &row, &reason)) {
        case jet::IsolatedTables::Piece::Row: {
            ItemFields malformed;
            ItemRecord record =
                mapRow<ItemRecord, ItemField>(*m_itemsTable, row, itemFieldDefs(), m_itemColumns, &malformed);
            record.malformed = malformed;
            if (!visit(record))
                return {};
            break;
        }
        case jet::IsolatedTables::Piece::Table: // nothing is asked for after Items
        case jet::IsolatedTables::Piece::End:
            return {};
        case jet::IsolatedTables::Piece::Failed:
            return Failure{cannotRead(m_path.text(), reason), FailureCause::Damaged};
        }
    }
}

// Looks at both tables before giving up, so that one message lists everything missing.
Result<std::unique_ptr<JetScene>> JetScene::fromDatabase(const ScenePath& path, const jet::Database& db)
{
    const jet::Table* global = db.table(u"Global");
    const jet::Table* items = db.table(u"Items");
    QStringList missing;
    std::vector<int> globalColumns, itemColumns;
    if (global)
        globalColumns = locateColumns(*global, globalFieldDefs(), &missing);
    else
        missing.append(u"table Global is missing"_s);
    if (items)
        itemColumns = locateColumns(*items, itemFieldDefs(), &missing);
    else
        missing.append(u"table Items is missing"_s);
    if (!missing.isEmpty())
        return Failure{u"\"%1\" is not a ZEM Desktop scene file:\n%2"_s.arg(path.text(), missing.join(u'\n')),
                       FailureCause::NotAScene};

    std::unique_ptr<JetScene> scene(new JetScene);
    scene->m_path = path;
    scene->m_version = db.version;
    // An empty Global table is not an error here; readGlobal reports it when the record is asked
    // for.
    if (!global->rows.empty()) {
        GlobalFields malformed;
        GlobalRecord record = mapRow<GlobalRecord, GlobalField>(*global, global->rows.front(), globalFieldDefs(),
                                                                globalColumns, &malformed);
        record.malformed = malformed;
        scene->m_global = std::move(record);
    }
    // The sort that follows turns keys 3, 1, 2 into 1, 2, 3. It is stable, so items with the same
    // key, including those whose unusable key became 0, keep the order of the file.
    for (const auto& row : items->rows) {
        ItemFields malformed;
        ItemRecord record = mapRow<ItemRecord, ItemField>(*items, row, itemFieldDefs(), itemColumns, &malformed);
        record.malformed = malformed;
        scene->m_items.push_back(std::move(record));
    }
    // Rows come in the order of the file's pages, not by Key.
    std::stable_sort(scene->m_items.begin(), scene->m_items.end(),
                     [](const ItemRecord& a, const ItemRecord& b) { return a.key < b.key; });
    return scene;
}

Result<GlobalRecord> JetScene::readGlobal()
{
    if (!m_global)
        return Failure{u"\"%1\" has no row in its Global table."_s.arg(m_path.text()), FailureCause::Damaged};
    return *m_global;
}

// m_itemsTable is set only by openStreamed, so it tells the two ways of opening apart.
Result<std::vector<ItemRecord>> JetScene::readItems()
{
    if (m_itemsTable)
        return Failure{u"%1: its rows are read once, as they come."_s.arg(m_path.quoted())};
    return m_items;
}

// When the visitor returns false the visit stops early and still counts as a success.
Result<void> JetScene::visitItems(const std::function<bool(ItemRecord&)>& visit)
{
    if (m_itemsTable) {
        // Null once streamItems has taken it.
        if (!m_stream)
            return Failure{u"%1: its rows are read once, as they come."_s.arg(m_path.quoted())};
        return streamItems(visit);
    }
    for (const ItemRecord& stored : m_items) {
        // The visitor may change or empty its record, so it gets a copy and m_items stays whole
        // for the next visit.
        ItemRecord item = stored;
        if (!visit(item))
            break;
    }
    return {};
}

} // namespace zem
