#pragma once

#include <functional>

class QObject;

namespace zem {

// Turns SIGTERM and SIGHUP into a call on the event loop, so that a session ending or a plain
// `kill` closes the design surface the normal way and its layout is written. Should the event loop
// not take the call within kPickUpMs (the GUI thread is held up, or no descriptor was left for the
// pipe that wakes it), or the close not be done kCloseMs after the signal, the signal ends the
// program as it would without a handler. Call once, after the application object exists.
void onTerminationSignal(QObject* context, std::function<void()> handler);

inline constexpr int kPickUpMs = 1000;
inline constexpr int kCloseMs = 5000;

} // namespace zem
