/*
 * Opens either property dialog modally once its Form_Load() succeeds, unless a hook is set: the
 * hook then gets the request and no dialog is created.
 */
#include "editor/PropertyDialogs.h"

#include "editor/Sceneprops.h"
#include "editor/itmprop.h"

#include <utility>

namespace zem {

namespace {
std::function<void(PropertyDialog, Designmode*)> g_hook;
}

void setPropertyDialogHook(std::function<void(PropertyDialog, Designmode*)> hook)
{
    // Setting an empty function brings the real dialogs back.
    g_hook = std::move(hook);
}

void showScenePropertiesDialog(Designmode* designmode)
{
    if (g_hook) {
        g_hook(PropertyDialog::Sceneprops, designmode);
        return;
    }
    Sceneprops dialog(designmode);
    if (dialog.Form_Load())
        dialog.exec();
}

void showItemPropertiesDialog(Designmode* designmode)
{
    if (g_hook) {
        g_hook(PropertyDialog::itmprop, designmode);
        return;
    }
    itmprop dialog(designmode);
    if (dialog.Form_Load())
        dialog.exec();
}

} // namespace zem
