/*
 * Keeps the parsed patterns of a canvas's captions together with the union of the sources they
 * read. add fills in one caption at once, and refresh samples the union a single time and rewrites
 * them all. The union has to match the list of captions, so every change to the list also updates
 * it.
 */
#include "sceneview/SystemCaptions.h"

#include "platform/system/SystemSampler.h"
#include "sceneview/SceneCanvas.h"

#include <algorithm>

namespace zem {

QString SystemCaptions::add(SceneCanvas& canvas, int family, int index, const QString& pattern, SystemSampler& sampler,
                            std::vector<MissingSystemValue>* missing)
{
    Caption caption{family, index, parseSystemPattern(pattern)};
    // Only this caption's needs are sampled here, while the union grows for later refreshes.
    SystemNeeds needs;
    needs.add(caption.pattern);
    m_needs.add(needs);
    // Sources another caption read a moment ago are not read again.
    const QString text = formatSystemPattern(caption.pattern, sampler.sample(needs), m_locale, missing);
    canvas.setElementText(family, index, text);
    m_captions.push_back(std::move(caption));
    return text;
}

void SystemCaptions::remove(int family, int index)
{
    const auto gone = std::remove_if(m_captions.begin(), m_captions.end(), [&](const Caption& caption) {
        return caption.family == family && caption.index == index;
    });
    if (gone == m_captions.end())
        return;
    m_captions.erase(gone, m_captions.end());
    // Needs cannot be subtracted, as another caption may read the same source, so they are
    // gathered again from those left.
    updateNeeds();
}

void SystemCaptions::clear()
{
    m_captions.clear();
    m_needs = SystemNeeds();
}

void SystemCaptions::updateNeeds()
{
    m_needs = SystemNeeds();
    for (const Caption& caption : m_captions)
        m_needs.add(caption.pattern);
}

void SystemCaptions::refresh(SceneCanvas& canvas, SystemSampler& sampler, std::vector<MissingSystemValue>* missing)
{
    if (m_captions.empty())
        return;
    const SystemValues& values = sampler.sample(m_needs);
    for (const Caption& caption : m_captions) {
        // A caption whose element has left the canvas is skipped, but its needs are still sampled
        // until remove is called.
        if (canvas.element(caption.family, caption.index))
            canvas.setElementText(caption.family, caption.index,
                                  formatSystemPattern(caption.pattern, values, m_locale, missing));
    }
}

} // namespace zem
