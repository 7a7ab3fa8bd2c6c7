#pragma once

#include "scene/SceneTypes.h"

#include <QString>
#include <QtGlobal>

namespace zem {

// What Item Properties is opened for: the item with a Key, shown by element elementIndex of its
// family, or a new item at a place on the design surface (client twips).
class ItemDialogMode {
public:
    static ItemDialogMode edit(const QString& key, qint16 elementIndex)
    {
        ItemDialogMode mode;
        mode.m_key = key;
        mode.m_elementIndex = elementIndex;
        return mode;
    }
    // firstType: the type tab the dialog opens on, for a command that adds an item of one kind.
    static ItemDialogMode add(float x, float y, ItemType firstType = ItemType::Hotspot)
    {
        ItemDialogMode mode;
        mode.m_adds = true;
        mode.m_x = x;
        mode.m_y = y;
        mode.m_firstType = firstType;
        return mode;
    }

    bool adds() const { return m_adds; }
    // Edit mode: the Key as decimal text (as an element's tag holds it), and the element showing it.
    const QString& key() const { return m_key; }
    qint16 elementIndex() const { return m_elementIndex; }
    // Add mode: where the new item goes.
    float x() const { return m_x; }
    float y() const { return m_y; }
    ItemType firstType() const { return m_firstType; }

    bool operator==(const ItemDialogMode&) const = default;

private:
    ItemDialogMode() = default;

    bool m_adds = false;
    QString m_key;
    qint16 m_elementIndex = 0;
    float m_x = 0;
    float m_y = 0;
    ItemType m_firstType = ItemType::Hotspot;
};

} // namespace zem
