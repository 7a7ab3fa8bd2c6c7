#pragma once

#include <functional>

class QObject;

namespace zem {

// Turns SIGTERM and SIGHUP into a call on the event loop, so that a session ending or a plain
// `kill` closes the design surface the normal way and its layout is written.
// Call once, after the application object exists.
void onTerminationSignal(QObject* context, std::function<void()> handler);

} // namespace zem
