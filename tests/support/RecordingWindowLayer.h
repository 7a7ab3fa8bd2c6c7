/*
 * Answers as a window layer without touching any window, keeping the latest value per widget in
 * the hashes and, call by call, the state the widget was in, so a test can check when a call came
 * and not just what it asked.
 */
#pragma once

#include "platform/window/WindowLayer.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace zem::test {

// A window layer that remembers what it was asked, per window, with a compositor when the test says.
class RecordingWindowLayer : public WindowLayer {
public:
    void setAllWorkspaces(QWidget* window, bool on) override
    {
        allWorkspaces[window] = on;
        nativeWhenAsked.append(window->testAttribute(Qt::WA_WState_Created));
        // windowHandle() is null until the widget has a native window, which counts as not exposed
        // here.
        exposedWhenAsked.append(window->windowHandle() && window->windowHandle()->isExposed());
    }
    bool compositorRunning(QWidget*) override { return compositor; }
    void setInputRegion(QWidget* window, const std::optional<QRegion>& region) override
    {
        inputRegion[window] = region;
        translucentWhenShaped.append(window->testAttribute(Qt::WA_TranslucentBackground));
    }

    bool compositor = false;
    QHash<QWidget*, bool> allWorkspaces;
    QHash<QWidget*, std::optional<QRegion>> inputRegion;
    QList<bool> nativeWhenAsked;
    QList<bool> exposedWhenAsked;
    QList<bool> translucentWhenShaped;
};

} // namespace zem::test
