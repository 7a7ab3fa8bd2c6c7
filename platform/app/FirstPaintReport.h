#pragma once

namespace zem {

// For benchmarks: when the environment variable ZEM_BENCH_FIRST_PAINT_FD holds the number of an open
// file descriptor, the line "painted" is written to it once the first window has been painted and
// handed to the screen, and the descriptor is closed. Read once, at start-up, after the application
// object exists, and taken out of the environment; without the variable nothing is installed.
void reportFirstPaintWhenAsked();

} // namespace zem
