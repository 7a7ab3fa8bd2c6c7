#include "tools/SceneDump.h"

#include "platform/graphics/PictureLoader.h"
#include "scene/SceneFieldValue.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "scene/SystemPattern.h"
#include "tools/BlobHashes.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Pieces are handed on once this much has gathered.
constexpr std::size_t kChunkBytes = 64 * 1024;
// Rows read while the pictures of the rows before them are hashed.
constexpr std::size_t kBatchRows = 512;

// A key of a row object: a column, or the list of malformed fields (field -1).
struct Key {
    QByteArray name;
    int field;
};

// QJsonObject keeps its keys in sorted order, and the output follows it.
std::vector<Key> sortedKeys(std::span<const FieldDef> defs)
{
    std::vector<Key> keys;
    for (std::size_t i = 0; i < defs.size(); ++i)
        keys.push_back({defs[i].name, int(i)});
    keys.push_back({"malformed", -1});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.name < b.name; });
    return keys;
}

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

class JsonOut {
public:
    explicit JsonOut(const std::function<void(const QByteArray&)>& write) : m_write(write)
    {
        m_buffer.reserve(2 * kChunkBytes);
    }
    ~JsonOut() { flush(); }

    JsonOut& operator<<(const char* text)
    {
        m_buffer += text;
        return *this;
    }
    JsonOut& operator<<(const QByteArray& text)
    {
        m_buffer.append(text.constData(), std::size_t(text.size()));
        return *this;
    }
    void indent(int level) { m_buffer.append(std::size_t(4 * level), ' '); }

    // As QJsonDocument writes a string: ", \ and control characters escaped, everything else as
    // UTF-8, and a surrogate without its partner as \uXXXX.
    void string(const QString& text)
    {
        m_buffer += '"';
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char32_t u = text.at(i).unicode();
            if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
                m_buffer += char(u);
            } else if (u < 0x80) {
                escape(u);
            } else if (u < 0x800) {
                m_buffer += char(0xc0 | (u >> 6));
                m_buffer += char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                const char32_t c = QChar::surrogateToUcs4(char16_t(u), text.at(++i).unicode());
                m_buffer += char(0xf0 | (c >> 18));
                m_buffer += char(0x80 | ((c >> 12) & 0x3f));
                m_buffer += char(0x80 | ((c >> 6) & 0x3f));
                m_buffer += char(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                m_buffer += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    m_buffer += hexDigit((u >> shift) & 0xf);
            } else {
                m_buffer += char(0xe0 | (u >> 12));
                m_buffer += char(0x80 | ((u >> 6) & 0x3f));
                m_buffer += char(0x80 | (u & 0x3f));
            }
        }
        m_buffer += '"';
    }

    void flushWhenFull()
    {
        if (m_buffer.size() >= kChunkBytes)
            flush();
    }

    void flush()
    {
        if (!m_buffer.empty())
            m_write(QByteArray::fromRawData(m_buffer.data(), qsizetype(m_buffer.size())));
        m_buffer.clear();
    }

private:
    void escape(char32_t u)
    {
        m_buffer += '\\';
        switch (u) {
        case '"':
        case '\\':
            m_buffer += char(u);
            break;
        case '\b':
            m_buffer += 'b';
            break;
        case '\f':
            m_buffer += 'f';
            break;
        case '\n':
            m_buffer += 'n';
            break;
        case '\r':
            m_buffer += 'r';
            break;
        case '\t':
            m_buffer += 't';
            break;
        default:
            m_buffer += "u00";
            m_buffer += hexDigit(u >> 4);
            m_buffer += hexDigit(u & 0xf);
        }
    }

    const std::function<void(const QByteArray&)>& m_write;
    std::string m_buffer;
};

// A field's value as the dump shows it; Null for a malformed one.
template<typename Record, typename Field> FieldValue shownValue(const Record& record, int field)
{
    const auto f = static_cast<Field>(field);
    return record.malformed.contains(f) ? FieldValue() : fieldValue(record, f);
}

// A value whose key starts a line at `level`; a BLOB's own keys go one level deeper, with its hash
// taken from *hash, which moves on to the next.
void writeValue(JsonOut& out, const FieldValue& value, int level, const QByteArray*& hash)
{
    if (const auto* flag = std::get_if<bool>(&value)) {
        out << (*flag ? "true" : "false");
    } else if (const auto* number = std::get_if<qint64>(&value)) {
        out << QByteArray::number(*number);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        out.string(*text);
    } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        const QByteArray format = sniffPictureFormat(bytes->left(64));
        out << "{\n";
        out.indent(level + 1);
        out << "\"bytes\": " << QByteArray::number(bytes->size()) << ",\n";
        out.indent(level + 1);
        out << "\"format\": " << (format.isEmpty() ? QByteArray("null") : '"' + format + '"') << ",\n";
        out.indent(level + 1);
        out << "\"sha256\": \"" << *hash++ << "\"\n";
        out.indent(level);
        out << "}";
    } else {
        out << "null";
    }
}

// The BLOBs of a row, in the order writeRow shows them.
template<typename Record, typename Field>
void collectBlobs(const Record& record, const std::vector<Key>& keys, std::vector<QByteArray>* blobs)
{
    for (const Key& key : keys) {
        if (key.field < 0)
            continue;
        FieldValue value = shownValue<Record, Field>(record, key.field);
        if (auto* bytes = std::get_if<QByteArray>(&value))
            blobs->push_back(std::move(*bytes));
    }
}

// A System Info label's tokens as written, after the columns: those it shows values for, and those it
// shows as text because they are no token.
void writeSystemTokens(JsonOut& out, const ItemRecord& item, int level)
{
    if (item.itmType != qint16(ItemType::SystemInfo) || !item.itmString)
        return;
    const SystemPattern pattern = parseSystemPattern(*item.itmString);
    QStringList known;
    for (const SystemPatternPart& part : pattern.parts) {
        if (part.token)
            known.append(part.text);
    }
    const auto list = [&](const char* key, const QStringList& tokens) {
        out << ",\n";
        out.indent(level + 1);
        out << "\"" << key << "\": [\n";
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            out.indent(level + 2);
            out.string(tokens.at(i));
            out << (i + 1 < tokens.size() ? ",\n" : "\n");
        }
        out.indent(level + 1);
        out << "]";
    };
    list("systemTokens", known);
    if (!pattern.unknownTokens.isEmpty())
        list("unknownTokens", pattern.unknownTokens);
}

// One row as an object whose braces stand at `level`.
template<typename Record, typename Field>
void writeRow(JsonOut& out, const Record& record, const std::vector<Key>& keys, std::span<const FieldDef> defs,
              int level, const QByteArray*& hash)
{
    out << "{\n";
    bool first = true;
    for (const Key& key : keys) {
        if (key.field < 0 && record.malformed.isEmpty())
            continue;
        out << (first ? "" : ",\n");
        first = false;
        out.indent(level + 1);
        out << "\"" << key.name << "\": ";
        if (key.field >= 0) {
            writeValue(out, shownValue<Record, Field>(record, key.field), level + 1, hash);
            continue;
        }
        // Values that read as null because they were of the wrong type or out of range.
        out << "[\n";
        bool firstName = true;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (!record.malformed.contains(static_cast<Field>(i)))
                continue;
            out << (firstName ? "" : ",\n");
            firstName = false;
            out.indent(level + 2);
            out << "\"" << defs[i].name << "\"";
        }
        out << "\n";
        out.indent(level + 1);
        out << "]";
    }
    if constexpr (std::is_same_v<Record, ItemRecord>)
        writeSystemTokens(out, record, level);
    out << "\n";
    out.indent(level);
    out << "}";
}

// Items rows whose pictures are hashed while the next rows are read.
struct ItemBatch {
    std::vector<ItemRecord> items;
    std::unique_ptr<BlobHashes> hashes;
};

} // namespace

Result<void> dumpScene(const ScenePath& path, const std::function<void(const QByteArray&)>& write)
{
    Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(path);
    if (!opened)
        return opened.failure();
    const std::unique_ptr<SceneReader> reader = std::move(*opened);
    const Result<GlobalRecord> global = reader->readGlobal();
    if (!global) {
        // An empty Global table is something to show, not a failure.
        auto* store = dynamic_cast<SceneStore*>(reader.get());
        if (!store || store->globalRowCount().valueOr(-1) != 0)
            return global.failure();
    }

    JsonOut out(write);
    out << "{\n";
    out.indent(1);
    out << "\"file\": ";
    out.string(reader->path().text());
    out << ",\n";
    out.indent(1);
    out << "\"global\": ";
    if (global) {
        const std::vector<Key> keys = sortedKeys(globalFieldDefs());
        std::vector<QByteArray> blobs;
        collectBlobs<GlobalRecord, GlobalField>(*global, keys, &blobs);
        BlobHashes hashes(std::move(blobs));
        const QByteArray* hash = hashes.hashes().data();
        writeRow<GlobalRecord, GlobalField>(out, *global, keys, globalFieldDefs(), 1, hash);
    } else {
        out << "null";
    }
    out << ",\n";
    out.indent(1);
    out << "\"items\": [\n";

    const std::vector<Key> itemKeys = sortedKeys(itemFieldDefs());
    bool first = true;
    auto writeBatch = [&](ItemBatch& batch) {
        const QByteArray* hash = batch.hashes->hashes().data();
        for (const ItemRecord& item : batch.items) {
            out << (first ? "" : ",\n");
            first = false;
            out.indent(2);
            writeRow<ItemRecord, ItemField>(out, item, itemKeys, itemFieldDefs(), 2, hash);
            out.flushWhenFull();
        }
    };
    // One batch is hashed while the next is read; each is written once the one after it is under way.
    std::optional<ItemBatch> pending;
    std::vector<ItemRecord> rows;
    auto startBatch = [&] {
        std::vector<QByteArray> blobs;
        for (const ItemRecord& item : rows)
            collectBlobs<ItemRecord, ItemField>(item, itemKeys, &blobs);
        ItemBatch batch{std::move(rows), std::make_unique<BlobHashes>(std::move(blobs))};
        rows.clear();
        if (pending)
            writeBatch(*pending);
        pending = std::move(batch);
    };
    const Result<void> read = reader->visitItems([&](ItemRecord& item) {
        rows.push_back(std::move(item));
        if (rows.size() == kBatchRows)
            startBatch();
        return true;
    });
    if (!rows.empty())
        startBatch();
    if (pending)
        writeBatch(*pending);
    if (!read)
        return read;
    out << (first ? "" : "\n");
    out.indent(1);
    out << "]\n}\n";
    return {};
}

} // namespace zem
