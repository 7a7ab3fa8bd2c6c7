/*
 * Shows Qt's modal font and colour dialogs, or answers in their place from a queue in test mode.
 * Each dialog has one static state shared by its calls: getFont and getColor check its switch
 * first and, when it is on, record the initial value and return before any widget is built.
 * Switching test mode either way empties both lists, so answers have to be queued after the
 * switch.
 */
#include "platform/dialogs/FontColorDialogs.h"

#include <QColorDialog>
#include <QFontDialog>

#include <utility>

namespace zem {

namespace {

template<typename T> struct TestState {
    bool on = false;
    QList<std::optional<T>> answers;
    QList<T> initials;

    std::optional<T> answer(const T& initial)
    {
        // Recorded before the queue is looked at: with one font queued, two calls return that font
        // and then nullopt, and leave two initials. A queued nullopt plays a cancelled dialog and
        // is used up like any answer.
        initials.append(initial);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    void reset(bool enable)
    {
        on = enable;
        answers.clear();
        initials.clear();
    }
};

TestState<QFont>& fontState()
{
    static TestState<QFont> state;
    return state;
}

TestState<QColor>& colorState()
{
    static TestState<QColor> state;
    return state;
}

} // namespace

std::optional<QFont> FontDialog::getFont(QWidget* parent, const QFont& initial, const QString& title)
{
    if (fontState().on)
        return fontState().answer(initial);
    // Qt's own dialog lists the fonts available for the screen and offers strikeout and underline.
    QFontDialog dialog(initial, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

void FontDialog::setTestMode(bool on)
{
    fontState().reset(on);
}

void FontDialog::queueFont(const std::optional<QFont>& answer)
{
    fontState().answers.append(answer);
}

QList<QFont> FontDialog::takeInitialFonts()
{
    // Leaves an empty list behind, so the next call returns only what was recorded since.
    return std::exchange(fontState().initials, {});
}

std::optional<QColor> ColorDialog::getColor(QWidget* parent, const QColor& initial)
{
    if (colorState().on)
        return colorState().answer(initial);
    // Qt's own dialog always shows its custom-colour section.
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void ColorDialog::setTestMode(bool on)
{
    colorState().reset(on);
}

void ColorDialog::queueColor(const std::optional<QColor>& answer)
{
    colorState().answers.append(answer);
}

QList<QColor> ColorDialog::takeInitialColors()
{
    return std::exchange(colorState().initials, {});
}

} // namespace zem
