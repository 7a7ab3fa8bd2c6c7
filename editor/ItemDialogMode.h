#pragma once

#include "editor/ItemKey.h"
#include "scene/SceneTypes.h"

#include <QtGlobal>

#include <optional>

namespace zem {

// What Item Properties is opened for: the item with a key, or a new item at a place on the design
// surface (client twips).
class ItemDialogMode {
public:
    static ItemDialogMode edit(ItemKey key)
    {
        ItemDialogMode mode;
        mode.m_key = key;
        return mode;
    }
    // firstType: the type tab the dialog opens on, for a command that adds an item of one kind.
    static ItemDialogMode add(float x, float y, ItemType firstType = ItemType::Hotspot)
    {
        ItemDialogMode mode;
        mode.m_x = x;
        mode.m_y = y;
        mode.m_firstType = firstType;
        return mode;
    }

    bool adds() const { return !m_key; }
    // Edit mode: the item.
    ItemKey key() const { return m_key.value_or(ItemKey(0)); }
    // Add mode: where the new item goes.
    float x() const { return m_x; }
    float y() const { return m_y; }
    ItemType firstType() const { return m_firstType; }

    bool operator==(const ItemDialogMode&) const = default;

private:
    ItemDialogMode() = default;

    std::optional<ItemKey> m_key;
    float m_x = 0;
    float m_y = 0;
    ItemType m_firstType = ItemType::Hotspot;
};

} // namespace zem
