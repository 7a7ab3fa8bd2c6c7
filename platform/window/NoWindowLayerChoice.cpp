#include "platform/window/NoWindowLayer.h"

namespace zem {

// Built without xcb.
std::unique_ptr<WindowLayer> makeWindowLayer()
{
    return std::make_unique<NoWindowLayer>();
}

} // namespace zem
