/*
 * Collects the pictures that item rows show, decodes them as one batch and hands the results back
 * slot by slot. addRow turns each usable slot into an index into m_unique, where slots with the
 * same path or the same bytes meet; start then answers what it can from the cache and gives the
 * rest to a PictureBatch. All rows have to be added before start, and take relies on the indices
 * both steps left behind. Pictures that were only checked come out of take as deferred ones, which
 * decodeLater can give a second batch.
 */
#include "sceneview/ItemPictures.h"

#include "scene/SceneTypes.h"

namespace zem {

namespace {
constexpr int kSlots = 3;

ItemField pathField(int slot)
{
    static constexpr ItemField fields[] = {ItemField::ItmPath, ItemField::ItmHPath, ItemField::ItmLPath};
    return fields[slot];
}

ItemField embeddedPictureField(int slot)
{
    static constexpr ItemField fields[] = {ItemField::ItmPicture, ItemField::ItmHPicture, ItemField::ItmLPicture};
    return fields[slot];
}

Picture loadNow(const PictureSource& source)
{
    return source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
}
} // namespace

// A Null or malformed type counts as no slots, so addRow leaves all three of the row's entries at
// -1.
int pictureSlotCount(const ItemRecord& row)
{
    if (row.malformed.contains(ItemField::ItmType) || !row.itmType)
        return 0;
    const ItemType type = ItemType(*row.itmType);
    return type == ItemType::Picture ? 1 : type == ItemType::Animation ? 3 : 0;
}

// The malformed check looks at the field the slot really uses, so a bad path does not matter to an
// embedded slot, nor bad bytes to a slot that reads a file.
std::optional<PictureSource> itemSlotSource(const ItemRecord& row, int slot)
{
    const PictureSlot picture = row.pictureSlot(slot);
    if (picture.isEmbedded()) {
        if (row.malformed.contains(embeddedPictureField(slot)) || !picture.picture || picture.picture->isEmpty())
            return std::nullopt;
        return PictureSource{false, QString(), *picture.picture};
    }
    if (!picture.path || row.malformed.contains(pathField(slot)) || picture.path->isEmpty())
        return std::nullopt;
    return PictureSource{true, *picture.path, QByteArray()};
}

int ItemPictures::uniqueFor(const PictureSource& source, bool neededNow)
{
    int at = -1;
    if (source.isFile) {
        // The size before the push_back below is the index the new entry will get. try_emplace
        // leaves a known path's index alone, so one lookup serves both cases.
        const auto [found, added] = m_files.try_emplace(source.path, int(m_unique.size()));
        at = found->second;
        if (!added) {
            // A picture shared by a first slot and a hover slot has to be decoded now, whichever
            // was added first, so the flag is only ever raised.
            m_unique[size_t(at)].neededNow |= neededNow;
            return at;
        }
    } else {
        const auto found = m_bytes.constFind(source.bytes);
        if (found != m_bytes.constEnd()) {
            m_unique[size_t(*found)].neededNow |= neededNow;
            return *found;
        }
        at = int(m_unique.size());
        m_bytes.insert(source.bytes, at);
    }
    m_unique.push_back({source, neededNow, false, {}, -1});
    return at;
}

ItemPictures::ItemPictures(const std::vector<ItemRecord>& rows, bool hoverLater) : ItemPictures(hoverLater)
{
    m_slotUnique.reserve(rows.size() * kSlots);
    for (const ItemRecord& row : rows)
        addRow(row);
    start();
}

ItemPictures::ItemPictures(bool hoverLater, PictureCache* cache) : m_hoverLater(hoverLater), m_cache(cache) {}

void ItemPictures::addRow(const ItemRecord& row)
{
    const size_t r = m_slotUnique.size() / kSlots;
    // Every row takes kSlots entries, even one without pictures, so that row * kSlots + slot stays
    // valid: row 2, slot 1 is entry 7.
    m_slotUnique.resize(m_slotUnique.size() + kSlots, -1);
    const int slotCount = pictureSlotCount(row);
    for (int slot = 0; slot < slotCount; ++slot) {
        if (std::optional<PictureSource> source = itemSlotSource(row, slot))
            m_slotUnique[r * kSlots + size_t(slot)] = uniqueFor(*source, slot == 0 || !m_hoverLater);
    }
}

void ItemPictures::start()
{
    std::vector<PictureSource> sources;
    sources.reserve(m_unique.size());
    // The pictures that show first are decoded first; the others are only checked, after them.
    std::vector<Unique*> order;
    order.reserve(m_unique.size());
    for (Unique& unique : m_unique) {
        if (unique.neededNow)
            order.push_back(&unique);
    }
    for (Unique& unique : m_unique) {
        if (!unique.neededNow)
            order.push_back(&unique);
    }
    for (Unique* at : order) {
        Unique& unique = *at;
        if (m_cache) {
            if (const std::optional<CanvasPicture> kept = m_cache->find(unique.source)) {
                unique.result = {Picture::Status::Loaded, QString(), *kept};
                // A cached picture takes no place in the batch; being resolved keeps take from
                // using its batchIndex, which is still -1.
                unique.resolved = true;
                continue;
            }
        }
        // The flags go on a copy, so unique.source stays a request for the full picture, as the
        // deferred picture and the cache need it.
        PictureSource source = unique.source;
        source.headerOnly = !unique.neededNow;
        source.forDisplay = true;
        unique.batchIndex = int(sources.size());
        sources.push_back(std::move(source));
    }
    m_batch = std::make_unique<PictureBatch>(std::move(sources));
}

ItemPictures::~ItemPictures() = default;

ItemPictures::Result ItemPictures::take(size_t row, int slot, const PictureSource& source)
{
    const size_t at = row * kSlots + size_t(slot);
    const int u = at < m_slotUnique.size() ? m_slotUnique[at] : -1;
    // Covers rows past the end as well as slots without a usable source; such a picture is decoded
    // on the calling thread and not shared.
    if (u < 0) {
        const Picture picture = loadNow(source);
        return {picture.status, picture.error, CanvasPicture::decoded(CanvasPicture::forDisplay(picture.image))};
    }
    Unique& unique = m_unique[size_t(u)];
    // The batch is asked once per distinct picture; later slots get the stored result, failures
    // included.
    if (!unique.resolved) {
        const Picture picture = m_batch->take(unique.batchIndex);
        unique.result.status = picture.status;
        unique.result.error = picture.error;
        if (picture.loaded())
            unique.result.picture = unique.neededNow ? CanvasPicture::decoded(picture.image)
                                                     : CanvasPicture::deferred(unique.source, picture.size);
        unique.resolved = true;
        // Failed pictures are not kept, so a later build tries them again.
        if (m_cache && picture.loaded())
            m_cache->keep(unique.source, unique.result.picture);
    }
    return unique.result;
}

// Only pictures already passed through take are found here, since a deferred picture is created
// there.
std::vector<CanvasPicture> ItemPictures::deferredPictures() const
{
    std::vector<CanvasPicture> pictures;
    for (const Unique& unique : m_unique) {
        if (unique.resolved && unique.result.picture.isPending())
            pictures.push_back(unique.result.picture);
    }
    return pictures;
}

void ItemPictures::decodeLater(const std::vector<CanvasPicture>& pictures)
{
    std::vector<PictureSource> sources;
    std::vector<CanvasPicture> pending;
    for (const CanvasPicture& picture : pictures) {
        if (!picture.isPending())
            continue;
        PictureSource source = picture.source();
        source.forDisplay = true;
        sources.push_back(std::move(source));
        // Both lists grow together, so position i in pending is also the picture's index in the
        // batch.
        pending.push_back(picture);
    }
    if (sources.empty())
        return;
    // Ownership is shared because one batch serves several pictures and this function keeps no
    // hold on it after returning.
    auto batch = std::make_shared<PictureBatch>(std::move(sources));
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i].decodeFrom(batch, int(i));
}

} // namespace zem
