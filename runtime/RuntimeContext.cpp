#include "runtime/RuntimeContext.h"

#include "platform/window/WindowLayer.h"
#include "runtime/SceneTray.h"
#include "runtime/menuhost.h"

namespace zem {

RuntimeContext::RuntimeContext(ShellBackend& shell, PowerBackend& power)
    : m_shell(shell), m_power(power), m_platformLayer(makeWindowLayer()), m_windowLayer(m_platformLayer.get()),
      m_zemMain(*this)
{
}

RuntimeContext::~RuntimeContext() = default;

menuhost& RuntimeContext::menus()
{
    if (!m_menus)
        m_menus = std::make_unique<menuhost>(*this);
    return *m_menus;
}

SceneTray& RuntimeContext::tray()
{
    if (!m_tray)
        m_tray = std::make_unique<SceneTray>(*this);
    return *m_tray;
}

} // namespace zem
