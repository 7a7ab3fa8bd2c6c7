#pragma once

#include "editor/PropertyDialogs.h"

namespace zem {

// The property dialogs as the user sees them: created for each use and shown modally over the owner.
class ModalPropertyDialogs : public PropertyDialogs {
public:
    std::optional<SavedScene> sceneProperties(EditorContext& context, QWidget* owner) override;
    std::optional<SavedItem> itemProperties(EditorContext& context, QWidget* owner,
                                            const ItemDialogMode& mode) override;
};

} // namespace zem
