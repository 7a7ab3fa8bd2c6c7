/*
 * Builds the two fixed data sets that frmAbout turns into a dialog, one for each program. Both
 * functions fill a fresh value and share no state. Lengths are in twips; the colours stay
 * unresolved until the box is painted.
 */
#include "about/AboutVariant.h"

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kButtonShadow = 16;
constexpr int kButtonHighlight = 20;

} // namespace

AboutVariant AboutVariant::runtime()
{
    AboutVariant v;
    v.product = Product::Runtime;
    v.label1 = u"Corwath's ZEM Desktop (Runtime Module)"_s;
    v.description0 = u"A neat customizable program launching thingy."_s;
    v.description1 = QString();
    // Read as left, top, width and height: 1800 + 1290 puts the bottom at 3090, which clears the
    // lines at 3240.
    v.description1Twips = QRect(2280, 1800, 3405, 1290);
    // Both on one row: the one-pixel highlight covers the lower half of the shadow, an etched rule.
    v.lines = {{{{120, 3240}, {5669, 3240}, OleColour::system(kButtonShadow), 2},
                {{120, 3240}, {5684, 3240}, OleColour::system(kButtonHighlight), 1}}};
    return v;
}

AboutVariant AboutVariant::editor()
{
    AboutVariant v;
    v.product = Product::Editor;
    v.label1 = u"Corwath's ZEM Desktop Scene Editor"_s;
    v.description0 = u"Application allows you to create scene files that are compatible with ZEM Desktop."_s;
    v.description1 = u"This release has its share of bugginess, but it's mainly in the user control and general "
                     u"interface of the thing.  A lot of workarounds got implemented just to get it up and going, "
                     u"so expect future improvements."_s;
    v.description1Twips = QRect(2280, 1920, 3405, 1050);
    // Unlike the runtime's pair, these lie on different rows, so they show as separate lines, with
    // colours that do not depend on the system's.
    v.lines = {{{{120, 3240}, {5669, 3240}, OleColour::fromRgb(0xFF, 0xFF, 0xFF), 2},
                {{90, 2445}, {5654, 2445}, OleColour::fromRgb(0x80, 0x80, 0x80), 1}}};
    return v;
}

} // namespace zem
