#pragma once

#include "editor/ElementRef.h"
#include "platform/system/SystemSampler.h"
#include "scene/ScenePath.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace zem {

class PropertyDialogs;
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

    zem::ScenePath ScenePath;  // the scene file being edited
    QString CurrentKey;        // Key of the item whose menu was opened last, or "N" when adding
    qint16 CurrentIndex = 0;   // that item's element index in its family
    ElementRef CurrentElement; // that element (null once it is gone)
    float NewItemX = 0;        // last right-click on the background, client twips
    float NewItemY = 0;
    float GrabX = 0; // where the dragged element was grabbed, twips inside it
    float GrabY = 0;
    bool DialogReady = false; // false while a property dialog fills itself
    // Held by the start form while the scene is edited; tells the layout save whether the file moved.
    const SceneEditLock* editLock = nullptr;
    qint16 ImageCount = 0; // highest index used in the three picture families
    qint16 LabelCount = 0; // highest index used in the label family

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
