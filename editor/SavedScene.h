#pragma once

#include "scene/SceneRecords.h"

namespace zem {

// What a Save in Scene Properties wrote into the Global row, for the design window to show: the
// values written (every other field Null) and which fields they are. The background picture fields
// are written together or not at all.
struct SavedScene {
    GlobalRecord row;
    GlobalFields written;

    bool wroteBackgroundPicture() const { return written.contains(GlobalField::BGEmbedded); }
};

} // namespace zem
