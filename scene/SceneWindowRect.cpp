/*
 * Checks the four window rectangle values of a Global row and words each finding for a reader.
 * windowRectFindings keeps only field and value, and text() builds the sentence from those two
 * when asked.
 */
#include "scene/SceneWindowRect.h"

#include "scene/SceneSchema.h"

using namespace Qt::StringLiterals;

namespace zem {

QString WindowRectFinding::text() const
{
    const QString name = QLatin1String(fieldDef(field).name);
    if (!isSize())
        return u"%1 %2 lies beyond the reach of every screen"_s.arg(name).arg(value);
    const QString what = field == GlobalField::SceneWidth ? u"width"_s : u"height"_s;
    // Tested before the last case, so a width of -600000 is told as no width, not as too large.
    if (value <= 0)
        return u"%1 %2 leaves the window no %3"_s.arg(name).arg(value).arg(what);
    return u"%1 %2 is a %3 no screen can show"_s.arg(name).arg(value).arg(what);
}

QList<WindowRectFinding> windowRectFindings(const GlobalRecord& g)
{
    QList<WindowRectFinding> findings;
    if (!g.sceneLeft || !g.sceneTop || !g.sceneWidth || !g.sceneHeight)
        return findings;
    const std::pair<GlobalField, qint32> values[] = {{GlobalField::SceneTop, *g.sceneTop},
                                                     {GlobalField::SceneLeft, *g.sceneLeft},
                                                     {GlobalField::SceneWidth, *g.sceneWidth},
                                                     {GlobalField::SceneHeight, *g.sceneHeight}};
    for (const auto& [field, value] : values) {
        const WindowRectFinding finding{field, value};
        // The reach is 32767 * 15 = 491505 twips and its ends still pass: a left of 491505 or
        // -491505 gives no finding, 491506 does.
        const bool beyond = qint64(value) > kWindowReachTwips || qint64(value) < -kWindowReachTwips;
        if (beyond || (finding.isSize() && value <= 0))
            findings.append(finding);
    }
    return findings;
}

} // namespace zem
