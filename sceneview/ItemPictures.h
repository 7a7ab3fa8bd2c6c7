#pragma once

#include "platform/graphics/PictureLoader.h"
#include "scene/SceneRecords.h"
#include "sceneview/CanvasPicture.h"

#include <QHash>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zem {

// How many picture slots an item of this type shows: 1 for a Picture, 3 for an Animation, else 0.
int pictureSlotCount(const ItemRecord& row);

// What a row's slot decodes, or nothing when it decodes nothing there: an embedded slot with no
// bytes, a Null, empty or malformed path or picture field.
std::optional<PictureSource> itemSlotSource(const ItemRecord& row, int slot);

// The pictures of a set of Items rows, decoding on worker threads from the moment this is made,
// while the caller builds the elements row by row. Each distinct file and each distinct block of
// bytes is read once, and every slot that shows it shares the one picture. With hoverLater, the
// mouse-over and activated pictures of Animations are only checked now (everything but the pixels)
// and decoded when first shown or after the first paint (decodeLater).
class ItemPictures {
public:
    ItemPictures(const std::vector<ItemRecord>& rows, bool hoverLater);
    ~ItemPictures();
    ItemPictures(const ItemPictures&) = delete;
    ItemPictures& operator=(const ItemPictures&) = delete;

    struct Result {
        Picture::Status status = Picture::Status::None;
        QString error;
        CanvasPicture picture;

        bool loaded() const { return status == Picture::Status::Loaded; }
        bool failed() const { return status == Picture::Status::Failed; }
    };
    // The outcome for a row's slot, as loadPictureFile/loadPictureBytes of source would give it. A
    // slot the batch does not hold is decoded from source now.
    Result take(size_t row, int slot, const PictureSource& source);

    // The pictures so far only checked, to hand to decodeLater.
    std::vector<CanvasPicture> deferredPictures() const;
    // Starts decoding them on worker threads; each is still decoded at once when shown first.
    static void decodeLater(const std::vector<CanvasPicture>& pictures);

private:
    struct Unique {
        PictureSource source;
        bool neededNow = false;
        bool resolved = false;
        Result result;
    };
    int uniqueFor(const PictureSource& source, bool neededNow);

    std::vector<Unique> m_unique;
    std::vector<int> m_slotUnique; // row * 3 + slot -> m_unique index, or -1
    std::unordered_map<QString, int> m_files;
    QHash<QByteArray, int> m_bytes;
    std::unique_ptr<PictureBatch> m_batch;
};

} // namespace zem
