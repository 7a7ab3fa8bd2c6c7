#pragma once

#include "scene/SceneTypes.h"

#include <QRectF>

#include <optional>

namespace zem {

// The four element families of the design surface, in the order the canvas adds them: each value is
// also the family's id on the canvas.
enum class Family { objimage, objhimage, objlimage, objlabel };

inline constexpr Family kFamilies[] = {Family::objimage, Family::objhimage, Family::objlimage, Family::objlabel};

// The place and size of each family's template (element 0), in twips: what an item's element keeps
// for the values its row leaves Null.
inline QRectF templateTwips(Family family)
{
    switch (family) {
    case Family::objimage:
        return {120, 1080, 375, 375};
    case Family::objhimage:
        return {600, 1080, 375, 375};
    case Family::objlimage:
        return {1080, 1080, 375, 375};
    case Family::objlabel:
        return {120, 720, 2295, 255};
    }
    return {};
}

// The family whose element shows an item of that type: objimage for hotspots, pictures and animations
// (an animation's other two pictures in objhimage and objlimage beside it), objlabel for text,
// time/date and System Info labels. nullopt for a type the surface does not show.
inline std::optional<Family> familyOf(std::optional<qint16> type)
{
    if (!type)
        return std::nullopt;
    switch (ItemType(*type)) {
    case ItemType::Hotspot:
    case ItemType::Picture:
    case ItemType::Animation:
        return Family::objimage;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        return Family::objlabel;
    }
    return std::nullopt;
}

} // namespace zem
