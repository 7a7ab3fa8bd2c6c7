/*
 * Answers property dialog calls without a dialog: a call logs its request, runs whileOpen if set,
 * then returns the queued report.
 */
#include "tests/editor/RecordingPropertyDialogs.h"

#include <utility>

namespace zem {

std::optional<SavedScene> RecordingPropertyDialogs::sceneProperties(EditorContext&, QWidget* owner)
{
    requests.append({Dialog::Sceneprops, std::nullopt, owner});
    if (whileOpen)
        whileOpen();
    // The exchange empties the slot, so one queued report answers one call.
    return std::exchange(nextScene, std::nullopt);
}

std::optional<SavedItem> RecordingPropertyDialogs::itemProperties(EditorContext&, QWidget* owner,
                                                                  const ItemDialogMode& mode)
{
    requests.append({Dialog::itmprop, mode, owner});
    if (whileOpen)
        whileOpen();
    return std::exchange(nextItem, std::nullopt);
}

} // namespace zem
