/*
 * Holds the process's one ZemModule and resets it to defaults.
 */
#include "editor/zemmodule.h"

namespace zem {

namespace {
ZemModule g_module;
}

ZemModule& zemmodule()
{
    return g_module;
}

void resetZemModule()
{
    g_module = ZemModule{};
}

} // namespace zem
