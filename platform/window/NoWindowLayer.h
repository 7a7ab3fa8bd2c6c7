#pragma once

#include "platform/window/WindowLayer.h"

namespace zem {

// Where the window system offers nothing of the kind: every window on the current workspace only,
// no compositor, pointer over all of the window.
class NoWindowLayer : public WindowLayer {
public:
    void setAllWorkspaces(QWidget*, bool) override {}
    bool compositorRunning(QWidget*) override { return false; }
    void setInputRegion(QWidget*, const std::optional<QRegion>&) override {}
};

} // namespace zem
