#pragma once

#include "editor/PropertyDialogs.h"

#include <QList>

#include <functional>

namespace zem {

// Stands in for the property dialogs: records what a menu command asked for and gives back the
// report queued for it (nothing saved when none is queued), so that no test opens a modal dialog.
class RecordingPropertyDialogs : public PropertyDialogs {
public:
    enum class Dialog { Sceneprops, itmprop };
    struct Request {
        Dialog dialog;
        std::optional<ItemDialogMode> mode; // itmprop only
        QWidget* owner;
    };

    std::optional<SavedScene> sceneProperties(EditorContext& context, QWidget* owner) override;
    std::optional<SavedItem> itemProperties(EditorContext& context, QWidget* owner,
                                            const ItemDialogMode& mode) override;

    QList<Request> requests;
    // Runs while a dialog is open, as its Save would write the file.
    std::function<void()> whileOpen;
    std::optional<SavedScene> nextScene;
    std::optional<SavedItem> nextItem;
};

} // namespace zem
