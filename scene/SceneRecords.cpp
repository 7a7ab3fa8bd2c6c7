/*
 * Translates a slot number into one of three triples of ItemRecord fields, copying values out or
 * in; both switches must keep the same numbering, or a slot read and written back would land in
 * other fields.
 */
#include "scene/SceneRecords.h"

namespace zem {

PictureSlot ItemRecord::pictureSlot(int slot) const
{
    switch (slot) {
    case 1:
        return {itmHPicEmbedded, itmHPicture, itmHPath};
    case 2:
        return {itmLPicEmbedded, itmLPicture, itmLPath};
    // Any number but 1 or 2 means slot 0, so -1 or 7 does too.
    default:
        return {itmPicEmbedded, itmPicture, itmPath};
    }
}

void ItemRecord::setPictureSlot(int slot, const PictureSlot& value)
{
    switch (slot) {
    case 1:
        itmHPicEmbedded = value.embedded;
        itmHPicture = value.picture;
        itmHPath = value.path;
        break;
    case 2:
        itmLPicEmbedded = value.embedded;
        itmLPicture = value.picture;
        itmLPath = value.path;
        break;
    default:
        itmPicEmbedded = value.embedded;
        itmPicture = value.picture;
        itmPath = value.path;
        break;
    }
}

} // namespace zem
