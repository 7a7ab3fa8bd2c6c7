#pragma once

#include "runtime/OpenFileDialog.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zem {

class RuntimeContext;

// "Program Defaults:": chooses the default scene file. Modal at start-up, modeless as the
// preferences dialog. Text1 is read-only: it shows the current default until a file is chosen with
// "...", and then that file. OK stores a file chosen during this opening and otherwise leaves the
// default as it is; Cancel ends the program; the close box stores nothing.
class frmDefault : public QDialog {
    Q_OBJECT
public:
    explicit frmDefault(RuntimeContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* command2[2] = {nullptr, nullptr}; // 0 "&OK", 1 "&Cancel"
    OpenFileDialog dlg;

    void Command1_Click();
    void Command2_Click(int index);

private:
    RuntimeContext& m_context;
};

} // namespace zem
