/*
 * Decides from its three arguments alone: " XCB " as the backend still refuses, while the Qt
 * platform must match "xcb" exactly.
 */
#include "platform/window/WindowBackendChoice.h"

using namespace Qt::StringLiterals;

namespace zem {

bool layerShellWanted(const QString& windowBackend, const QString& waylandDisplay, const QString& qtPlatform)
{
    if (windowBackend.trimmed().compare(u"xcb"_s, Qt::CaseInsensitive) == 0)
        return false;
    return !waylandDisplay.trimmed().isEmpty() && qtPlatform == u"xcb"_s;
}

} // namespace zem
