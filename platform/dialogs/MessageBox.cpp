/*
 * Shows modal message boxes through QMessageBox, or answers them from queues while test mode is
 * on. Both box functions first settle the title, then look at the shared test state, and build a
 * real box only when test mode is off. The state and the application title live in function-local
 * statics, so each is one instance for the whole program. No locking guards them, and the real
 * boxes are widgets, so calls belong on the GUI thread.
 */
#include "platform/dialogs/MessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace zem {

namespace {

// Answers for show() and indexes for choose() wait in separate queues, while the records of both
// go into one list in call order.
struct TestState {
    bool on = false;
    QList<MsgAnswer> answers;
    QList<int> choices;
    QList<MessageBox::Record> records;
};

TestState& testState()
{
    static TestState state;
    return state;
}

QString& titleStore()
{
    static QString title;
    return title;
}

} // namespace

void MessageBox::setApplicationTitle(const QString& title)
{
    titleStore() = title;
}

QString MessageBox::applicationTitle()
{
    return titleStore().isEmpty() ? QGuiApplication::applicationDisplayName() : titleStore();
}

MsgAnswer MessageBox::show(QWidget* parent, const QString& text, MsgButtons buttons, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    TestState& state = testState();
    if (state.on) {
        state.records.append({text, shownTitle, buttons, {}});
        // The fallback for an empty queue is the affirmative answer, the same one that the real
        // box has as its default button.
        const MsgAnswer unasked = buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
        const MsgAnswer answer = state.answers.isEmpty() ? unasked : state.answers.takeFirst();
        // A box with only OK cannot answer anything else.
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : answer;
    }

    const bool question = buttons == MsgButtons::YesNo;
    const QMessageBox::StandardButton yes = question ? QMessageBox::Yes : QMessageBox::Ok;
    const QMessageBox::StandardButton no = question ? QMessageBox::No : QMessageBox::Cancel;
    const QMessageBox::StandardButtons shown = buttons == MsgButtons::Ok ? QMessageBox::StandardButtons(yes) : yes | no;
    QMessageBox box(QMessageBox::NoIcon, shownTitle, text, shown, parent);
    // Messages carry paths and user text: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yes);
    // With a lone OK button, Escape and the close box count as OK, so such a box cannot report
    // Cancel.
    box.setEscapeButton(buttons == MsgButtons::Ok ? yes : no);
    if (box.exec() == yes)
        return question ? MsgAnswer::Yes : MsgAnswer::Ok;
    return question ? MsgAnswer::No : MsgAnswer::Cancel;
}

int MessageBox::choose(QWidget* parent, const QString& text, const QStringList& choices, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    TestState& state = testState();
    if (state.on) {
        state.records.append({text, shownTitle, MsgButtons::Ok, choices});
        return state.choices.isEmpty() ? -1 : state.choices.takeFirst();
    }
    QMessageBox box(QMessageBox::NoIcon, shownTitle, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    // Escape and the close box choose nothing.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    // Hidden, the button still serves as the escape button. Its click is not found in the list
    // below, which gives -1; with choices A and B, pressing B gives 1.
    box.button(QMessageBox::Cancel)->hide();
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

void MessageBox::queueChoice(int choice)
{
    testState().choices.append(choice);
}

void MessageBox::setTestMode(bool on)
{
    TestState& state = testState();
    state.on = on;
    state.answers.clear();
    state.choices.clear();
    state.records.clear();
}

bool MessageBox::testMode()
{
    return testState().on;
}

void MessageBox::queueAnswer(MsgAnswer answer)
{
    testState().answers.append(answer);
}

QList<MessageBox::Record> MessageBox::takeRecords()
{
    // Hands over the records and leaves an empty list, so a second call returns only what came
    // after the first.
    return std::exchange(testState().records, {});
}

} // namespace zem
