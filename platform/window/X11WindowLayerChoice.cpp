#include "platform/window/X11WindowLayer.h"

namespace zem {

// Built with xcb but without libwayland.
std::unique_ptr<WindowLayer> makeWindowLayer()
{
    return X11WindowLayer::forApplication();
}

} // namespace zem
