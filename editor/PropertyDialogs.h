#pragma once

#include "editor/ItemDialogMode.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"

#include <optional>

class QWidget;

namespace zem {

struct EditorContext;

// How the menu commands open Scene Properties and Item Properties. Each dialog is modal and writes
// the scene file itself; what its Save wrote comes back, for the design window to show. nullopt when
// nothing was saved (Cancel, the close box, or a dialog that could not fill itself).
class PropertyDialogs {
public:
    virtual ~PropertyDialogs() = default;
    virtual std::optional<SavedScene> sceneProperties(EditorContext& context, QWidget* owner) = 0;
    virtual std::optional<SavedItem> itemProperties(EditorContext& context, QWidget* owner,
                                                    const ItemDialogMode& mode) = 0;
};

} // namespace zem
