/*
 * Each dialog lives on the stack for one call: Form_Load() has to succeed before exec() runs it
 * modally, and saved() is read after exec() returns, while the dialog still exists.
 */
#include "editor/ModalPropertyDialogs.h"

#include "editor/Sceneprops.h"
#include "editor/itmprop.h"

namespace zem {

std::optional<SavedScene> ModalPropertyDialogs::sceneProperties(EditorContext& context, QWidget* owner)
{
    Sceneprops dialog(context, owner);
    if (!dialog.Form_Load())
        return std::nullopt;
    dialog.exec();
    return dialog.saved();
}

std::optional<SavedItem> ModalPropertyDialogs::itemProperties(EditorContext& context, QWidget* owner,
                                                              const ItemDialogMode& mode)
{
    itmprop dialog(context, mode, owner);
    if (!dialog.Form_Load())
        return std::nullopt;
    dialog.exec();
    return dialog.saved();
}

} // namespace zem
