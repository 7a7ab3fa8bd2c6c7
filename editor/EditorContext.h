#pragma once

#include "editor/ItemKey.h"
#include "platform/system/SystemSampler.h"
#include "scene/ScenePath.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace zem {

class PropertyDialogs;
class SceneDocument;
class SceneEditLock;
class ShellBackend;

// The editor's shared state for one run: made once in main() and handed to every window and dialog
// through its constructor. Each test makes its own.
struct EditorContext {
    EditorContext(PropertyDialogs& dialogs, ShellBackend& shellBackend) : propertyDialogs(dialogs), shell(shellBackend)
    {
    }
    EditorContext(const EditorContext&) = delete;
    EditorContext& operator=(const EditorContext&) = delete;

    zem::ScenePath ScenePath; // the scene file being edited
    // The item whose menu was opened last; nullopt while a new item is being added.
    std::optional<ItemKey> CurrentKey;
    float NewItemX = 0; // last right-click on the background, client twips
    float NewItemY = 0;
    bool DialogReady = false; // false while a property dialog fills itself
    // Held by the start form while the scene is edited; tells the document whether the file moved.
    const SceneEditLock* editLock = nullptr;
    // The scene being edited, once the design window has opened it: the property dialogs read and write
    // through it.
    SceneDocument* document = nullptr;

    // How the menu commands open the two property dialogs.
    PropertyDialogs& propertyDialogs;
    // What the about box starts its system-information program with.
    ShellBackend& shell;

    // The one reader of the machine's state, for the System Info labels on the design surface and
    // the examples of the item dialog; made when first asked for. Tests may set their own.
    std::unique_ptr<SystemSampler> sampler;
    SystemSampler& systemSampler()
    {
        if (!sampler)
            sampler = std::make_unique<SystemSampler>();
        return *sampler;
    }
};

} // namespace zem
