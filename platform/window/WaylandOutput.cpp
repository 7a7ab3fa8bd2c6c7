/*
 * Gathers what the compositor says of one output, from wl_output and, once watchLayout has been
 * given a manager, from xdg-output. The listeners only store values as they arrive; a done event
 * closes the batch and calls the owner's callback, so a reader should wait for that before
 * trusting the fields to match each other. logicalGeometry then prefers the xdg-output size and
 * works one out from the mode otherwise.
 */
#include "platform/window/WaylandOutput.h"

#include "platform/window/WaylandGlue.h"

#include <algorithm>

namespace zem {

WaylandOutput::WaylandOutput(uint32_t globalName, wl_output* output, std::function<void()> changed)
    : m_globalName(globalName), m_output(output), m_changed(std::move(changed))
{
    static const wl_output_listener listener = {
        .geometry = &WaylandOutput::geometry,
        .mode = &WaylandOutput::mode,
        .done = &WaylandOutput::done,
        .scale = &WaylandOutput::scaleEvent,
        .name = &WaylandOutput::nameEvent,
        .description = &WaylandOutput::description,
    };
    wl_output_add_listener(m_output, &listener, this);
}

WaylandOutput::~WaylandOutput()
{
    // The xdg-output object extends the wl_output, so it goes first.
    if (m_logical)
        zxdg_output_v1_destroy(m_logical);
    // release tells the compositor that the output is no longer used; versions without that
    // request can only drop the client's proxy.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(m_output)) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(m_output);
    else
        wl_output_destroy(m_output);
}

void WaylandOutput::watchLayout(zxdg_output_manager_v1* manager)
{
    static const zxdg_output_v1_listener listener = {
        .logical_position = &WaylandOutput::logicalPosition,
        .logical_size = &WaylandOutput::logicalSize,
        .done = &WaylandOutput::logicalDone,
        .name = &WaylandOutput::logicalName,
        .description = &WaylandOutput::logicalDescription,
    };
    // Calling this again, or before the manager is known, does no harm: one xdg-output is made for
    // each output.
    if (!manager || m_logical)
        return;
    m_logical = zxdg_output_manager_v1_get_xdg_output(manager, m_output);
    zxdg_output_v1_add_listener(m_logical, &listener, this);
}

QRect WaylandOutput::logicalGeometry() const
{
    // Both values start out unset, and an empty size is not used either.
    if (m_logicalSize.isValid() && !m_logicalSize.isEmpty())
        return QRect(m_logicalPosition, m_logicalSize);
    // Without xdg-output: the mode, at the output's scale, where the compositor puts the output.
    const int scale = std::max(1, m_scale);
    // A 3840 by 2160 mode at scale 2 gives 1920 by 1080.
    return QRect(m_position, m_modeSize / scale);
}

void WaylandOutput::geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                             const char*, int32_t)
{
    static_cast<WaylandOutput*>(data)->m_position = QPoint(x, y);
}

void WaylandOutput::mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // A compositor may list modes that are not in use; they must not replace the current one.
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<WaylandOutput*>(data)->m_modeSize = QSize(width, height);
}

void WaylandOutput::done(void* data, wl_output*)
{
    auto* self = static_cast<WaylandOutput*>(data);
    if (self->m_changed)
        self->m_changed();
}

void WaylandOutput::scaleEvent(void* data, wl_output*, int32_t factor)
{
    // Kept at 1 or more, since the mode size is divided by it.
    static_cast<WaylandOutput*>(data)->m_scale = std::max(1, factor);
}

void WaylandOutput::nameEvent(void* data, wl_output*, const char* name)
{
    static_cast<WaylandOutput*>(data)->m_name = QString::fromUtf8(name);
}

void WaylandOutput::logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    static_cast<WaylandOutput*>(data)->m_logicalPosition = QPoint(x, y);
}

void WaylandOutput::logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    static_cast<WaylandOutput*>(data)->m_logicalSize = QSize(width, height);
}

void WaylandOutput::logicalDone(void* data, zxdg_output_v1*)
{
    // From version 3 on the output's own done closes a change; before, this one does.
    done(data, nullptr);
}

void WaylandOutput::logicalName(void* data, zxdg_output_v1*, const char* name)
{
    auto* self = static_cast<WaylandOutput*>(data);
    // The name from wl_output wins if it came first; this one serves outputs bound below version
    // 4, which send none.
    if (self->m_name.isEmpty())
        self->m_name = QString::fromUtf8(name);
}

} // namespace zem
