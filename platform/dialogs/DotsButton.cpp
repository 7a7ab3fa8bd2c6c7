#include "platform/dialogs/DotsButton.h"

#include "platform/graphics/Twips.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace zem {

DotsButton::DotsButton(QWidget* box, const QRectF& boxTwips, const QRectF& buttonTwips, QWidget* before)
    : QPushButton(u"..."_s, box), m_formWidth(twipsToPixels(buttonTwips.width())),
      m_rightInset(std::max(0, twipsToPixels(boxTwips.right()) - twipsToPixels(buttonTwips.right())))
{
    // Enter in a text box does not press it, and a text box's I-beam does not show over it.
    setAutoDefault(false);
    setCursor(Qt::ArrowCursor);
    // As tall as the box leaves it; the box itself grows with its font.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    // The insets are from the box's outer edges; a frame's own width is inside them.
    const QMargins frame = box->contentsMargins();
    const int top = std::max(0, twipsToPixels(buttonTwips.top()) - twipsToPixels(boxTwips.top()) - frame.top());
    const int bottom =
        std::max(0, twipsToPixels(boxTwips.bottom()) - twipsToPixels(buttonTwips.bottom()) - frame.bottom());
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, top, std::max(0, m_rightInset - frame.right()), bottom);
    row->setSpacing(0);
    if (before)
        row->addWidget(before, 1);
    else
        row->addStretch(1);
    row->addWidget(this);
}

QSize DotsButton::sizeHint() const
{
    // The style's padding around the text, without the minimum width most styles give buttons.
    QStyleOptionButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(std::max(m_formWidth, label.width() + 2 * frame + 4), label.height());
}

QSize DotsButton::minimumSizeHint() const
{
    return sizeHint();
}

void DotsButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    if (auto* edit = qobject_cast<QLineEdit*>(parentWidget())) {
        const QMargins wanted(0, 0, width() + m_rightInset, 0);
        if (edit->textMargins() != wanted)
            edit->setTextMargins(wanted);
    }
}

} // namespace zem
