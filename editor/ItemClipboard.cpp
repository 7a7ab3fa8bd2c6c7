/*
 * Turns item rows into a block of bytes and back, and wraps the block in a MIME data object.
 * Encoding writes a bit mask and then the values that are present; decoding walks the same columns
 * in the same order through a cursor that checks the remaining length before it reads. The type
 * branches of the two sides must stay in step, since a width changed on one side alone would shift
 * everything after it. Decoding is all or nothing: the first problem sets the error text and drops
 * the rows read so far.
 */
#include "editor/ItemClipboard.h"

#include "scene/SceneColumns.h"
#include "scene/SceneSchema.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <variant>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// "ZEMITEMS", a 16-bit version, a 32-bit item count; then per item a 32-bit mask of the fields that
// are not Null (bit n = column n in stored order) and those fields' values in column order: 16- or
// 32-bit integers, one byte for a flag (0 or 1), and a 32-bit byte count before UTF-8 text or picture
// bytes. Little-endian throughout.
constexpr char kMagic[] = "ZEMITEMS";
// Leaves out the terminating zero that sizeof(kMagic) would count.
constexpr int kMagicSize = 8;
constexpr quint16 kVersion = 1;
// The widest format: a value outside it fits no scene file. Pasting checks the target file's own.
constexpr int kWidestFormat = 2;

// One bit per column from bit 0 up; the shift is defined only while there are fewer than 32
// columns.
constexpr quint32 kAllFieldsMask = (quint32(1) << kItemFieldCount) - 1;
constexpr quint32 kKeyBit = quint32(1) << int(ItemField::Key);
// The least an item takes: its mask and its Key.
constexpr qsizetype kMinItemBytes = 8;

// The width written is sizeof(T), so callers name T explicitly: put<quint32>(out, n) adds four
// bytes whatever the type of n.
template<typename T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putBytes(QByteArray& out, const QByteArray& bytes)
{
    put<quint32>(out, quint32(bytes.size()));
    out.append(bytes);
}

// A cursor over the payload. A failed get() leaves the position alone, but a failed getBytes() may
// already have passed the count, so callers give up after a failure instead of trying again.
class Reader {
public:
    Reader(const QByteArray& bytes, qsizetype from) : m_bytes(bytes), m_pos(from) {}

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    template<typename T> bool get(T* value)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(m_bytes.constData() + m_pos);
        m_pos += sizeof(T);
        return true;
    }

    // A counted block; false when the count runs past the end or over what one field may hold.
    bool getBytes(QByteArray* value, bool* tooBig)
    {
        quint32 size = 0;
        if (!get(&size))
            return false;
        // Tested before the remaining length, so that an oversized count is reported as too large
        // even when the data is also cut short.
        if (qint64(size) > kMaxValueBytes) {
            *tooBig = true;
            return false;
        }
        if (remaining() < qsizetype(size))
            return false;
        *value = m_bytes.mid(m_pos, size);
        m_pos += size;
        return true;
    }

private:
    // A reference, not a copy: the payload has to outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_pos;
};

QString refusal(const QString& why)
{
    return u"The items on the clipboard cannot be pasted: %1"_s.arg(why);
}

void encodeItem(QByteArray& out, const ItemRecord& item)
{
    // The mask comes before the values in the output, so a first pass collects it and a second
    // writes the values. With only columns 0 and 3 present it is 1 + 8 = 9.
    quint32 mask = 0;
    for (int i = 0; i < kItemFieldCount; ++i) {
        const bool present = std::visit(
            [&](auto m) {
                // A plain qint32 member has no Null state, so its bit is always set. The decoder
                // insists on that bit for the Key.
                if constexpr (std::is_same_v<decltype(m), qint32 ItemRecord::*>)
                    return true;
                else
                    return (item.*m).has_value();
            },
            itemMembers()[size_t(i)]);
        if (present)
            mask |= quint32(1) << i;
    }
    put<quint32>(out, mask);
    for (int i = 0; i < kItemFieldCount; ++i) {
        if (!(mask & (quint32(1) << i)))
            continue;
        std::visit(
            [&](auto m) {
                using M = std::remove_cvref_t<decltype(item.*m)>;
                if constexpr (std::is_same_v<M, qint32>)
                    put<qint32>(out, item.*m);
                else if constexpr (std::is_same_v<M, std::optional<qint32>>)
                    put<qint32>(out, *(item.*m));
                else if constexpr (std::is_same_v<M, std::optional<qint16>>)
                    put<qint16>(out, *(item.*m));
                else if constexpr (std::is_same_v<M, std::optional<bool>>)
                    put<quint8>(out, *(item.*m) ? 1 : 0);
                else if constexpr (std::is_same_v<M, std::optional<QString>>)
                    putBytes(out, (item.*m)->toUtf8());
                else
                    putBytes(out, *(item.*m));
            },
            itemMembers()[size_t(i)]);
    }
}

// One item, or *error.
std::optional<ItemRecord> decodeItem(Reader& in, int number, QString* error)
{
    const QString truncated = refusal(u"the data ends in the middle of item %1."_s.arg(number));
    quint32 mask = 0;
    if (!in.get(&mask)) {
        *error = truncated;
        return std::nullopt;
    }
    // An unknown bit would stand for a value of unknown width, and nothing after it could be
    // located.
    if ((mask & ~kAllFieldsMask) || !(mask & kKeyBit)) {
        *error = refusal(u"item %1 has fields this version does not know, or no Key."_s.arg(number));
        return std::nullopt;
    }
    ItemRecord item;
    for (int i = 0; i < kItemFieldCount; ++i) {
        if (!(mask & (quint32(1) << i)))
            continue;
        const FieldDef& def = itemFieldDefs()[size_t(i)];
        QString fieldError;
        // The visitor returns false in two ways: with fieldError empty the data ran out, with
        // fieldError set the value itself was unacceptable. The check after the call picks the
        // message accordingly.
        const bool ok = std::visit(
            [&](auto m) {
                using M = std::remove_cvref_t<decltype(item.*m)>;
                if constexpr (std::is_same_v<M, qint32> || std::is_same_v<M, std::optional<qint32>>) {
                    qint32 v = 0;
                    if (!in.get(&v))
                        return false;
                    item.*m = v;
                } else if constexpr (std::is_same_v<M, std::optional<qint16>>) {
                    qint16 v = 0;
                    if (!in.get(&v))
                        return false;
                    item.*m = v;
                } else if constexpr (std::is_same_v<M, std::optional<bool>>) {
                    quint8 v = 0;
                    if (!in.get(&v))
                        return false;
                    if (v > 1) {
                        fieldError = u"%1 of item %2 is not a flag."_s.arg(QLatin1String(def.name)).arg(number);
                        return false;
                    }
                    item.*m = v == 1;
                } else {
                    QByteArray bytes;
                    bool tooBig = false;
                    if (!in.getBytes(&bytes, &tooBig)) {
                        if (tooBig)
                            fieldError =
                                u"%1 of item %2 is larger than a scene file holds."_s.arg(QLatin1String(def.name))
                                    .arg(number);
                        return false;
                    }
                    if constexpr (std::is_same_v<M, std::optional<QString>>) {
                        // Stateless makes a character cut off at the end of the bytes count as an
                        // error; otherwise the decoder would keep it back and wait for more input.
                        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                        // The decoder returns a lazy proxy, and storing it in a QString runs the
                        // conversion. With auto here, hasError() would be asked before anything
                        // was decoded.
                        QString text = utf8(bytes);
                        if (utf8.hasError()) {
                            fieldError = u"%1 of item %2 is not text."_s.arg(QLatin1String(def.name)).arg(number);
                            return false;
                        }
                        item.*m = std::move(text);
                    } else {
                        item.*m = std::move(bytes);
                    }
                }
                return true;
            },
            itemMembers()[size_t(i)]);
        if (!ok) {
            *error = fieldError.isEmpty() ? truncated : refusal(fieldError);
            return std::nullopt;
        }
    }
    // The limits are checked for the full set of columns, not just those named in the mask.
    ItemFields all;
    for (int i = 0; i < kItemFieldCount; ++i)
        all.insert(ItemField(i));
    const QString limits = checkItemLimits(item, all, kWidestFormat, item.key);
    if (!limits.isEmpty()) {
        *error = refusal(limits);
        return std::nullopt;
    }
    return item;
}

} // namespace

QString ItemClipboard::mimeType()
{
    return u"application/x-zem-items"_s;
}

QByteArray ItemClipboard::encode(const std::vector<ItemRecord>& items)
{
    // The header takes 8 + 2 + 4 = 14 bytes. An empty list gives just these, and decode() turns
    // them back into an empty vector, not an error.
    QByteArray out(kMagic, kMagicSize);
    put<quint16>(out, kVersion);
    put<quint32>(out, quint32(items.size()));
    for (const ItemRecord& item : items)
        encodeItem(out, item);
    return out;
}

std::optional<std::vector<ItemRecord>> ItemClipboard::decode(const QByteArray& payload, QString* error)
{
    if (!payload.startsWith(QByteArrayView(kMagic, kMagicSize))) {
        *error = refusal(u"they are not items of this editor."_s);
        return std::nullopt;
    }
    Reader in(payload, kMagicSize);
    quint16 version = 0;
    quint32 count = 0;
    if (!in.get(&version) || !in.get(&count)) {
        *error = refusal(u"the data ends before its first item."_s);
        return std::nullopt;
    }
    if (version != kVersion) {
        *error = refusal(
            u"they were copied by another version of the editor (format %1, this one reads %2)."_s.arg(version).arg(
                kVersion));
        return std::nullopt;
    }
    if (count > kMaxItems) {
        *error = refusal(u"there are %1 of them, more than the %2 one paste takes."_s.arg(count).arg(kMaxItems));
        return std::nullopt;
    }
    // Done before reserve(), so that the memory set aside stays in proportion to the data
    // received: a count of 1000 needs at least 8000 bytes to follow. The product is taken in 64
    // bits and cannot overflow.
    if (qint64(count) * kMinItemBytes > in.remaining()) {
        *error = refusal(u"the data is shorter than the %1 items it announces."_s.arg(count));
        return std::nullopt;
    }
    std::vector<ItemRecord> items;
    items.reserve(count);
    for (quint32 n = 0; n < count; ++n) {
        // Items are numbered from 1 in messages.
        std::optional<ItemRecord> item = decodeItem(in, int(n) + 1, error);
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    }
    // Leftover bytes mean that the count and the contents disagree, so the rows already decoded
    // are not used either.
    if (in.remaining() != 0) {
        *error = refusal(u"there is more data after the last item than this version writes."_s);
        return std::nullopt;
    }
    return items;
}

std::unique_ptr<QMimeData> ItemClipboard::toMimeData(const std::vector<ItemRecord>& items)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType(), encode(items));
    return data;
}

bool ItemClipboard::holdsItems(const QMimeData* data)
{
    // A null pointer counts as holding no items, which also protects the dereference in
    // fromMimeData().
    return data && data->hasFormat(mimeType());
}

std::optional<std::vector<ItemRecord>> ItemClipboard::fromMimeData(const QMimeData* data, QString* error)
{
    if (!holdsItems(data)) {
        *error = refusal(u"the clipboard holds no items."_s);
        return std::nullopt;
    }
    return decode(data->data(mimeType()), error);
}

} // namespace zem
