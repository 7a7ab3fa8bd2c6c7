#pragma once

#include "scene/SceneRecords.h"
#include "scene/SceneTypes.h"

#include <array>

namespace zem {

// What a Save in Item Properties wrote into the scene file, for the design window to show.
struct SavedItem {
    // The item's type; an edit of a hotspot or a picture writes no ItmType, so it is given here.
    ItemType type = ItemType::Hotspot;
    // The Key and the values written; every other field is Null.
    ItemRecord row;
    ItemFields written;
    // The picture slots (0 inactive or only, 1 mouse-over, 2 activate) that now hold another picture
    // than the dialog opened with: newly embedded, or linked where the row held another path or an
    // embedded picture. A new item's written slots all count.
    std::array<bool, 3> changedSlots{};

    // Whether Save wrote picture slot i at all, as a link or as a new embedded picture.
    bool wroteSlot(int slot) const
    {
        constexpr ItemField flags[3] = {ItemField::ItmPicEmbedded, ItemField::ItmHPicEmbedded,
                                        ItemField::ItmLPicEmbedded};
        return written.contains(flags[slot]);
    }
};

} // namespace zem
