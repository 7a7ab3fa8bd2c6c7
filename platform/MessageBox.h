#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zem {

enum class MsgButtons { Ok, OkCancel };
enum class MsgAnswer { Ok, Cancel };

// Modal message boxes. A box without a title of its own shows the application's display title
// (QGuiApplication::applicationDisplayName). No icon, as the programs' messages have none.
class MessageBox {
public:
    static MsgAnswer show(QWidget* parent, const QString& text, MsgButtons buttons = MsgButtons::Ok,
                          const QString& title = {});

    // Test hook: in test mode no box is shown; each call is recorded and answered from the queue
    // (Ok when the queue is empty). A box with only OK uses up a queued answer but always gives Ok.
    // Switching test mode on or off clears the queue and the records.
    struct Record {
        QString text;
        QString title; // as shown, the application title filled in
        MsgButtons buttons;
    };
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(MsgAnswer answer);
    static QList<Record> takeRecords();
};

} // namespace zem
