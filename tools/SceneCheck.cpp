#include "tools/SceneCheck.h"

#include "platform/graphics/PictureLoader.h"
#include "scene/ColourText.h"
#include "scene/FontSpec.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "scene/SceneWindowRect.h"
#include "scene/SystemPattern.h"
#include "scene/TemporaryScene.h"

using namespace Qt::StringLiterals;

namespace zem {

namespace {

const char* const kSlotPictures[] = {"ItmPicture", "ItmHPicture", "ItmLPicture"};
const char* const kSlotPaths[] = {"ItmPath", "ItmHPath", "ItmLPath"};
// Rows read ahead while the pictures of the rows before them are decoded.
constexpr std::size_t kBatchRows = 512;

// A picture slot as it is shown: embedded bytes when the flag is True, else the file the path names.
// Null or empty means no picture, which is not a problem: no source then.
std::optional<PictureSource> sourceOf(const PictureSlot& slot)
{
    if (slot.isEmbedded()) {
        if (!slot.picture || slot.picture->isEmpty())
            return std::nullopt;
        return PictureSource{false, {}, *slot.picture};
    }
    if (!slot.path || slot.path->isEmpty())
        return std::nullopt;
    return PictureSource{true, *slot.path, {}};
}

void reportPicture(const Picture& picture, const PictureSlot& slot, const QString& where, const char* pictureField,
                   const char* pathField, QStringList* problems)
{
    if (!picture.failed())
        return;
    if (slot.isEmbedded())
        problems->append(u"%1: the embedded picture in %2 cannot be shown: %3"_s.arg(where, QLatin1String(pictureField),
                                                                                     picture.error));
    else
        problems->append(u"%1: %2 \"%3\" names no readable picture: %4"_s.arg(where, QLatin1String(pathField),
                                                                              *slot.path, picture.error));
}

// How many picture slots an item shows: a Picture its first, an Animation all three.
int shownSlots(const ItemRecord& item)
{
    if (item.itmType == qint16(ItemType::Picture))
        return 1;
    if (item.itmType == qint16(ItemType::Animation))
        return 3;
    return 0;
}

template<typename Field>
void listMalformed(FieldSet<Field> malformed, int count, const QString& where, QStringList* problems)
{
    for (int i = 0; i < count; ++i) {
        const auto field = static_cast<Field>(i);
        if (malformed.contains(field))
            problems->append(u"%1: %2 holds a value of the wrong type or out of range."_s.arg(
                where, QLatin1String(fieldDef(field).name)));
    }
}

// Colour and font texts the readers cannot parse; they show the default instead. Empty is the default.
void checkColour(const std::optional<QString>& text, const QString& where, const char* field, QStringList* problems)
{
    if (text && !text->isEmpty() && !parseColourText(*text))
        problems->append(
            u"%1: %2 \"%3\" is no colour; the default colour is shown."_s.arg(where, QLatin1String(field), *text));
}

void checkFont(const std::optional<QString>& text, const QString& where, QStringList* problems)
{
    if (!text || text->isEmpty())
        return;
    if (const Result<FontSpec> font = parseFontSpec(*text); !font)
        problems->append(u"%1: ItmFont cannot be used, so the default font is shown: %2"_s.arg(where, font.text()));
}

// A System Info label in a file that cannot hold one, and the tokens it shows as they are written.
void checkSystemInfo(const ItemRecord& item, int formatVersion, const QString& where, QStringList* problems)
{
    if (formatVersion > 0 && !itemTypeFitsFormat(*item.itmType, formatVersion))
        problems->append(
            u"%1: ItmType 5 (System Info) is not part of format %2, and versions that read only "
            "that format show nothing for it; \"zemscene upgrade\" brings the file to format %3."_s.arg(where)
                .arg(formatVersion)
                .arg(kSystemInfoFormatVersion));
    if (!item.itmString)
        return;
    for (const QString& token : parseSystemPattern(*item.itmString).unknownTokens)
        problems->append(u"%1: ItmString holds %2, which is no System Info token; it is shown as it is written."_s.arg(
            where, token));
}

// Rows of one batch with their pictures, decoding while the next batch is read.
class ItemBatch {
public:
    explicit ItemBatch(std::vector<ItemRecord> items) : m_items(std::move(items))
    {
        std::vector<PictureSource> sources;
        for (const ItemRecord& item : m_items) {
            for (int slot = 0; slot < shownSlots(item); ++slot) {
                if (std::optional<PictureSource> source = sourceOf(item.pictureSlot(slot))) {
                    m_slots.push_back(int(sources.size()));
                    sources.push_back(std::move(*source));
                } else {
                    m_slots.push_back(-1);
                }
            }
        }
        m_pictures = std::make_unique<PictureBatch>(std::move(sources));
    }

    // The batch's problems, in row order; `first` is the 0-based place of its first row. formatVersion:
    // the file's, 0 when it has none of its own.
    void report(std::size_t first, int formatVersion, QStringList* problems)
    {
        std::size_t slotIndex = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const ItemRecord& item = m_items[i];
            const QString where = item.malformed.contains(ItemField::Key)
                                      ? u"Item %1 in key order (its Key is unusable)"_s.arg(first + i + 1)
                                      : u"Item with Key %1"_s.arg(item.key);
            listMalformed(item.malformed, kItemFieldCount, where, problems);
            for (int slot = 0; slot < shownSlots(item); ++slot) {
                const int source = m_slots[slotIndex++];
                if (source >= 0)
                    reportPicture(m_pictures->take(source), item.pictureSlot(slot), where, kSlotPictures[slot],
                                  kSlotPaths[slot], problems);
            }
            if (item.itmType == qint16(ItemType::SystemInfo))
                checkSystemInfo(item, formatVersion, where, problems);
            if (item.itmType == qint16(ItemType::Text) || item.itmType == qint16(ItemType::TimeDate) ||
                item.itmType == qint16(ItemType::SystemInfo)) {
                checkColour(item.itmTextColor, where, "ItmTextColor", problems);
                checkColour(item.itmHTextColor, where, "ItmHTextColor", problems);
                checkFont(item.itmFont, where, problems);
            }
        }
    }

    std::size_t size() const { return m_items.size(); }

private:
    std::vector<ItemRecord> m_items;
    std::vector<int> m_slots; // per shown slot, in order: its source in the batch, or -1
    std::unique_ptr<PictureBatch> m_pictures;
};

} // namespace

QStringList checkScene(const ScenePath& path)
{
    // A conversion's unfinished file may read as a sound, empty scene.
    if (const QString leftover = TemporaryScene::leftoverText(path); !leftover.isEmpty())
        return {leftover};
    QStringList problems;
    Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(path);
    if (!opened)
        return opened.text().split(u'\n');
    const std::unique_ptr<SceneReader> reader = std::move(*opened);

    int formatVersion = 0;
    if (auto* store = dynamic_cast<SceneStore*>(reader.get())) {
        formatVersion = store->formatVersion();
        const Result<QStringList> damage = store->quickCheck();
        if (!damage)
            problems.append(damage.text());
        for (const QString& line : damage.valueOr(QStringList()))
            problems.append(u"Database check: %1"_s.arg(line));
    }

    if (const Result<GlobalRecord> global = reader->readGlobal()) {
        listMalformed(global->malformed, kGlobalFieldCount, u"Global"_s, &problems);
        const PictureSlot background = global->background();
        if (std::optional<PictureSource> source = sourceOf(background))
            reportPicture(source->isFile ? loadPictureFile(source->path) : loadPictureBytes(source->bytes), background,
                          u"Background"_s, "BGPic", "BGPath", &problems);
        checkColour(global->bgColor, u"Global"_s, "BGColor", &problems);
        for (const WindowRectFinding& finding : windowRectFindings(*global))
            problems.append(u"Global: %1; the desktop shows the scene on the nearest screen%2 instead."_s.arg(
                finding.text(), finding.isSize() ? u" at its least size"_s : QString()));
    } else {
        problems.append(global.text());
    }

    // One batch decodes while the next is read; each is reported once the one after it is under way.
    std::unique_ptr<ItemBatch> pending;
    std::size_t reported = 0;
    std::vector<ItemRecord> rows;
    auto startBatch = [&] {
        auto batch = std::make_unique<ItemBatch>(std::move(rows));
        rows.clear();
        if (pending) {
            pending->report(reported, formatVersion, &problems);
            reported += pending->size();
        }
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
        pending->report(reported, formatVersion, &problems);
    if (!read)
        problems.append(read.text());
    return problems;
}

} // namespace zem
