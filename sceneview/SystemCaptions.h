#pragma once

#include "platform/system/SystemNeeds.h"
#include "platform/system/SystemText.h"
#include "scene/SystemPattern.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace zem {

class SceneCanvas;
class SystemSampler;

// The System Info captions of one canvas: each element's pattern, parsed once, and what they read
// together. A refresh reads only those sources, once, and gives each caption its text; the canvas
// repaints only the captions whose text changed.
class SystemCaptions {
public:
    explicit SystemCaptions(const QLocale& locale = QLocale::system()) : m_locale(locale) {}

    // The element of the canvas shows the pattern from now on; returns its text now.
    QString add(SceneCanvas& canvas, int family, int index, const QString& pattern, SystemSampler& sampler,
                std::vector<MissingSystemValue>* missing = nullptr);
    void remove(int family, int index);
    void clear();
    bool isEmpty() const { return m_captions.empty(); }
    int count() const { return int(m_captions.size()); }
    const SystemNeeds& needs() const { return m_needs; }

    // Samples what the captions read and sets each one's text.
    void refresh(SceneCanvas& canvas, SystemSampler& sampler, std::vector<MissingSystemValue>* missing = nullptr);

private:
    struct Caption {
        int family;
        int index;
        SystemPattern pattern;
    };

    void updateNeeds();

    QLocale m_locale;
    std::vector<Caption> m_captions;
    SystemNeeds m_needs;
};

} // namespace zem
