/*
 * Makes the window layer and start-up module with the context, but the menu host, tray and sampler
 * only on first request, keeping each for later callers.
 */
#include "runtime/RuntimeContext.h"

#include "platform/system/SystemSampler.h"
#include "platform/window/WindowLayer.h"
#include "runtime/SceneTray.h"
#include "runtime/menuhost.h"

namespace zem {

RuntimeContext::RuntimeContext(ShellBackend& shell, PowerBackend& power)
    : m_shell(shell), m_power(power), m_platformLayer(makeWindowLayer()), m_windowLayer(m_platformLayer.get()),
      m_zemMain(*this)
{
}

// Defined here, where the types held by unique_ptr are complete, as deleting them requires.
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

SystemSampler& RuntimeContext::systemSampler()
{
    if (!m_systemSampler)
        m_systemSampler = std::make_unique<SystemSampler>();
    return *m_systemSampler;
}

void RuntimeContext::setSystemSampler(std::unique_ptr<SystemSampler> sampler)
{
    // Destroys the earlier sampler, so a reference from systemSampler() must not be kept across
    // this call.
    m_systemSampler = std::move(sampler);
}

bool RuntimeContext::firstSystemValueFailure(const QString& token)
{
    if (m_systemFailures.contains(token))
        return false;
    m_systemFailures.insert(token);
    return true;
}

} // namespace zem
