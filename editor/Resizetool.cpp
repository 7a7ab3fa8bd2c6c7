/*
 * Lets the user type a new height and width for the current item and writes them through the edit
 * commands. Each keystroke parses one box again and refreshes its pixel label; the button parses
 * both boxes and writes each accepted dimension as a whole rectangle. Index 0 stands for the
 * height and index 1 for the width in each of the widget arrays. The current key is read from the
 * shared context at every use, so a click changes the item that is current then, which need not be
 * the one the boxes were filled from.
 */
#include "editor/Resizetool.h"

#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/SceneDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TwipsLayout.h"
#include "platform/graphics/Twips.h"
#include "scene/SceneSchema.h"
#include "scene/SceneTypes.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

QString pixelText(qint64 twips)
{
    return u"= %1 px"_s.arg(twipsToPixels(double(twips)));
}

} // namespace

std::optional<qint32> parseSizeEntry(const QString& text, int formatVersion)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) // the user's own decimal separator is accepted as well
        value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range test. With a maximum of 32767, an entry of 32767.4 becomes
    // 32767 and passes, while 32767.5 becomes 32768 and is refused.
    const double rounded = std::nearbyint(value);
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmWidth), formatVersion);
    if (rounded < double(range.min) || rounded > double(range.max))
        return std::nullopt;
    // The range test has to come first, since converting a double that does not fit into qint32 is
    // undefined behaviour.
    return qint32(rounded);
}

// commands may be null: the run number is then 0, itemTwips() yields nothing, the boxes stay empty
// and the button does nothing.
Resizetool::Resizetool(EditorContext& context, EditCommands* commands, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_context(context), m_commands(commands), m_run(commands ? commands->newRun() : 0)
{
    setWindowTitle(u"Resize Object"_s);
    // Fixed at its form size, or larger when the font or style needs more room. The units stand
    // between the boxes and the button.
    auto* layout = new TwipsLayout(this, QSizeF(4845, 915));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_label1[0] = new QLabel(u"Height: "_s, this);
    layout->place(m_label1[0], 0, 120, 735, 255);
    m_label1[1] = new QLabel(u"Width: "_s, this);
    layout->place(m_label1[1], 0, 555, 735, 255);
    for (QLabel* label : m_label1)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_text1[0] = new QLineEdit(this);
    layout->place(m_text1[0], 840, 45, 735, 360);
    m_text1[1] = new QLineEdit(this);
    layout->place(m_text1[1], 840, 480, 735, 360);

    for (int i = 0; i < 2; ++i) {
        const double top = i == 0 ? 120 : 555;
        m_unit[i] = new QLabel(u"twips"_s, this);
        layout->place(m_unit[i], 1620, top, 480, 255);
        m_pixels[i] = new QLabel(this);
        layout->place(m_pixels[i], 2145, top, 1035, 255);
        // Connected before Form_Load() fills the boxes, so that the first texts bring up their
        // pixel equivalents too. The index is captured by value because the lambda outlives the
        // loop.
        connect(m_text1[i], &QLineEdit::textChanged, this, [this, i] { showPixels(i); });
    }
    reservePixelWidth();

    m_command1 = new QPushButton(u"&Update Object"_s, this);
    layout->place(m_command1, 3285, 45, 1455, 800);
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &Resizetool::Command1_Click);
    layout->activate();

    Form_Load();
}

void Resizetool::Form_Load()
{
    const std::optional<QRectF> twips = itemTwips();
    if (!twips)
        return;
    m_text1[0]->setText(QString::number(twips->height()));
    m_text1[1]->setText(QString::number(twips->width()));
}

std::optional<QRectF> Resizetool::itemTwips() const
{
    if (!m_commands || !m_context.CurrentKey)
        return std::nullopt;
    return m_commands->document().rect(*m_context.CurrentKey);
}

// Call it only after itemTwips() has returned a value: the commands and the current key are
// dereferenced here without a check. Each write passes the same m_run, which ties the changes of
// one opening together.
bool Resizetool::resizeTo(const QRectF& twips)
{
    const Result<void> done = m_commands->setRects(u"Resize"_s, {{*m_context.CurrentKey, twips}}, m_run);
    if (!done)
        MessageBox::show(this, done.text());
    return done.ok();
}

void Resizetool::Command1_Click()
{
    if (!itemTwips())
        return;
    const QString invalid = u"The value entered is not valid.  Please use integers only."_s;
    const int format = sceneFormat();
    // Height first, then width; each failure gets its own message. A size below zero is refused.
    const std::optional<qint32> height = parseSizeEntry(m_text1[0]->text(), format);
    if (height && *height >= 0) {
        QRectF twips = *itemTwips();
        twips.setHeight(*height);
        resizeTo(twips);
    } else {
        MessageBox::show(this, invalid);
    }
    const std::optional<qint32> width = parseSizeEntry(m_text1[1]->text(), format);
    if (width && *width >= 0 && itemTwips()) {
        // The rectangle is fetched again because the height may just have been written. If an item
        // 600 wide and 300 high was given the height 450, a copy taken before that write would put
        // 300 back.
        QRectF twips = *itemTwips();
        twips.setWidth(*width);
        resizeTo(twips);
    } else {
        MessageBox::show(this, invalid);
    }
}

int Resizetool::sceneFormat() const
{
    // The sizes the document's file holds; without one, the narrower range of format 1.
    return m_commands && m_commands->document().isOpen() ? m_commands->document().formatVersion()
                                                         : kOldestSceneFormatVersion;
}

void Resizetool::showPixels(int index)
{
    // Shown as the design surface rounds it; nothing for an entry that is no size.
    const std::optional<qint32> twips = parseSizeEntry(m_text1[index]->text(), sceneFormat());
    m_pixels[index]->setText(twips ? pixelText(*twips) : QString());
}

void Resizetool::reservePixelWidth()
{
    // Sizes up to 9999 px either way, wider than any screen; a longer entry widens the dialog.
    const qint64 widestUsual = qint64(pixelsToTwips(9999));
    // Measured with a minus sign, because showPixels() shows an equivalent for negative entries as
    // well; only Command1_Click() turns those down.
    for (QLabel* label : m_pixels)
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(pixelText(-widestUsual)));
}

void Resizetool::changeEvent(QEvent* event)
{
    // The minimum widths were measured with the old font and style, so they are taken again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        reservePixelWidth();
    QDialog::changeEvent(event);
}

void Resizetool::showEvent(QShowEvent* event)
{
    // Only the first showing centres the dialog, so a later one leaves it where the user moved it.
    // rect() is in the dialog's own coordinates: with the owner's centre at (500, 400) and the
    // dialog's at (160, 30), the top left corner goes to (340, 370).
    if (!m_centred && parentWidget()) {
        m_centred = true;
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
    QDialog::showEvent(event);
}

} // namespace zem
