#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace zem {

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Modal message boxes. A box without a title of its own shows the application title. No icon, as the
// programs' messages have none.
class MessageBox {
public:
    static MsgAnswer show(QWidget* parent, const QString& text, MsgButtons buttons = MsgButtons::Ok,
                          const QString& title = {});
    // A box with a button for each choice, the first the default: the index of the one pressed, or
    // -1 when the box was closed otherwise (Escape, its close box).
    static int choose(QWidget* parent, const QString& text, const QStringList& choices, const QString& title = {});

    // The program's title, for boxes without one and the about box. Kept here rather than as Qt's
    // display name, which Qt would append to every other window title (" — ZEM Desktop"). Until it is
    // set, the display name stands in.
    static void setApplicationTitle(const QString& title);
    static QString applicationTitle();

    // Test hook: in test mode no box is shown; each call is recorded and answered from the queue
    // (Ok, or Yes for a question, when the queue is empty). A box with only OK uses up a queued answer
    // but always gives Ok. choose() is answered from its own queue (-1 when it is empty).
    // Switching test mode on or off clears the queue and the records.
    struct Record {
        QString text;
        QString title; // as shown, the application title filled in
        MsgButtons buttons;
        QStringList choices; // choose() only
    };
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(MsgAnswer answer);
    static void queueChoice(int choice);
    static QList<Record> takeRecords();
};

} // namespace zem
