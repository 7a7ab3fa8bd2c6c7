#include "editor/Designmode.h"

#include "editor/ItemDialogMode.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"
#include "scene/ColourText.h"

namespace zem {

void Designmode::showItem(const ItemDialogMode& mode, const SavedItem& saved)
{
    if (mode.adds()) {
        ItemRecord item = saved.row;
        item.itmType = qint16(saved.type);
        loadItem(item, QPointF(mode.x(), mode.y()));
        return;
    }
    const qint16 index = mode.elementIndex();
    if (index == 0)
        return;
    // A changed picture replaces the element's, also by none when it cannot be read.
    auto showSlot = [&](Family family, int slot) {
        if (element(family, index)) {
            setPicture(family, index, CanvasPicture());
            givePicture(family, index, saved.row.pictureSlot(slot), slot);
        }
    };
    switch (saved.type) {
    case ItemType::Hotspot:
        return;
    case ItemType::Picture:
        if (saved.wroteSlot(0))
            showSlot(Family::objimage, 0);
        return;
    case ItemType::Animation:
        // Each picture goes to its own element, so the surface shows the inactive one; a slot saved
        // as it was leaves its element alone.
        if (saved.changedSlots[0])
            showSlot(Family::objimage, 0);
        if (saved.changedSlots[1])
            showSlot(Family::objhimage, 1);
        if (saved.changedSlots[2])
            showSlot(Family::objlimage, 2);
        return;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        if (element(Family::objlabel, index))
            applyLabel(index, saved.type, saved.row);
        return;
    }
}

void Designmode::showScene(const SavedScene& saved)
{
    if (saved.row.bgColor) {
        if (const std::optional<OleColour> colour = parseColourText(*saved.row.bgColor))
            setBackgroundColour(*colour);
    }
    if (saved.wroteBackgroundPicture())
        showBackgroundPicture(saved.row);
}

} // namespace zem
