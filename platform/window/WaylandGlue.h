#pragma once

// The glue wayland-scanner writes at build time for the protocols the layer-shell backend speaks.
// The layer-shell header names an argument "namespace", a keyword of C++: renamed while it is read.
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>
#define namespace layerNamespace
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
