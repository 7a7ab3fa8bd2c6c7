#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace zem {

// One output of the compositor: its place and size in the layout, in device-independent pixels as
// xdg-output gives them (from its mode and scale without xdg-output), and its buffer scale.
class WaylandOutput {
public:
    // changed runs after every complete change the compositor announces.
    WaylandOutput(uint32_t globalName, wl_output* output, std::function<void()> changed);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    // Asks for the output's logical place through xdg-output.
    void watchLayout(zxdg_output_manager_v1* manager);

    uint32_t globalName() const { return m_globalName; }
    wl_output* output() const { return m_output; }
    QRect logicalGeometry() const;
    int scale() const { return m_scale; }
    QString name() const { return m_name; }

private:
    static void geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t);
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void done(void* data, wl_output*);
    static void scaleEvent(void* data, wl_output*, int32_t factor);
    static void nameEvent(void* data, wl_output*, const char* name);
    static void description(void*, wl_output*, const char*) {}
    static void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y);
    static void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height);
    static void logicalDone(void* data, zxdg_output_v1*);
    static void logicalName(void* data, zxdg_output_v1*, const char* name);
    static void logicalDescription(void*, zxdg_output_v1*, const char*) {}

    uint32_t m_globalName;
    wl_output* m_output;
    zxdg_output_v1* m_logical = nullptr;
    std::function<void()> m_changed;
    QPoint m_position; // of wl_output.geometry: compositor space
    QSize m_modeSize;  // device pixels
    int m_scale = 1;
    QString m_name;
    QPoint m_logicalPosition;
    QSize m_logicalSize;
};

} // namespace zem
