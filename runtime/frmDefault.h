#pragma once

#include "runtime/OpenFileDialog.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zem {

// "Program Defaults:": chooses the default scene file. Modal at start-up, modeless as the
// preferences dialog. OK stores only a file chosen with "..." during this opening; Cancel ends the
// program; the close box stores nothing.
class frmDefault : public QDialog {
    Q_OBJECT
public:
    explicit frmDefault(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* command2[2] = {nullptr, nullptr}; // 0 "&OK", 1 "&Cancel"
    OpenFileDialog dlg;

    void Command1_Click();
    void Command2_Click(int index);
};

} // namespace zem
