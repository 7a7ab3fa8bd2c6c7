#pragma once

#include <functional>

namespace zem {

class Designmode;

// Where the menu commands open the scene and item property dialogs. Each is modal and writes the
// scene file and updates the design surface itself; nothing comes back to the command.
// The item dialog reads CurrentKey ("N": add a new item at NewItemX, NewItemY) and CurrentIndex.
enum class PropertyDialog { Sceneprops, itmprop };

void showScenePropertiesDialog(Designmode* designmode);
void showItemPropertiesDialog(Designmode* designmode);

// Test hook: when set, called instead of opening the dialog.
void setPropertyDialogHook(std::function<void(PropertyDialog, Designmode*)> hook);

} // namespace zem
