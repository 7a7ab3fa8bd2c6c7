#include "PropertyDialogs.h"

#include <utility>

namespace zem {

namespace {
std::function<void(PropertyDialog, Designmode*)> g_hook;
}

void setPropertyDialogHook(std::function<void(PropertyDialog, Designmode*)> hook)
{
    g_hook = std::move(hook);
}

void showScenePropertiesDialog(Designmode* designmode)
{
    if (g_hook) {
        g_hook(PropertyDialog::Sceneprops, designmode);
        return;
    }
    // The scene properties dialog opens here, modal on designmode.
}

void showItemPropertiesDialog(Designmode* designmode)
{
    if (g_hook) {
        g_hook(PropertyDialog::itmprop, designmode);
        return;
    }
    // The item properties dialog opens here, modal on designmode.
}

} // namespace zem
