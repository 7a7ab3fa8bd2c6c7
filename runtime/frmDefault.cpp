#include "runtime/frmDefault.h"

#include "platform/app/CommandLine.h"
#include "platform/dialogs/DotsButton.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TwipsLayout.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SystemFolders.h"
#include "runtime/RuntimeContext.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zem {

frmDefault::frmDefault(RuntimeContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dlg(u"Select Scene File:"_s, u"Scene Files|*.zem|All Files|*.*"_s), m_context(context)
{
    setWindowTitle(u"Program Defaults:"_s);
    // Fixed at its form size, or larger when the font or style needs more room.
    auto* layout = new TwipsLayout(this, QSizeF(3855, 1680));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Label1 = new QLabel(u"Default Scene File:"_s, this);
    layout->place(Label1, 120, 120, 3615, 255);

    // Only "..." changes it: OK stores the chosen file, so a typed path would be dropped unseen.
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);
    layout->place(Text1, 120, 360, 3615, 375);

    // The browse button sits in the right end of the text box.
    Command1 = new DotsButton(Text1, QRectF(120, 360, 3615, 375), QRectF(3360, 390, 345, 335));

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    Frame1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->place(Frame1, 120, 960, 3615, 135);

    command2[1] = new QPushButton(u"&Cancel"_s, this);
    layout->place(command2[1], 1440, 1200, 1095, 375);
    command2[1]->setAutoDefault(false);

    command2[0] = new QPushButton(u"&OK"_s, this);
    layout->place(command2[0], 2640, 1200, 1095, 375);
    command2[0]->setDefault(true);

    layout->activate();

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, command2[0]);
    setTabOrder(command2[0], command2[1]);

    // It shows the default as it stands, and the chooser opens beside it, or among the installed
    // scenes while there is none.
    const QString current = ZEMMain::currentDefaultScene();
    Text1->setText(current);
    const QString currentFolder = QFileInfo(current).absolutePath();
    dlg.setDirectory(!trimSpaces(current).isEmpty() && QFileInfo(currentFolder).isDir() ? currentFolder
                                                                                        : installedScenesFolder());

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(command2[0], &QPushButton::clicked, this, [this] { Command2_Click(0); });
    connect(command2[1], &QPushButton::clicked, this, [this] { Command2_Click(1); });
}

void frmDefault::Command1_Click()
{
    dlg.ShowOpen(this);
    if (!dlg.FileName().isEmpty())
        Text1->setText(dlg.FileName());
}

void frmDefault::Command2_Click(int index)
{
    if (index == 0) {
        // Only a file chosen with "..." is stored, whatever Text1 was set to. Without one the default
        // stays as shown: a look at the dialog must not erase it.
        if (!dlg.FileName().isEmpty())
            savePathSetting(ZEMMain::settingsApplication(), ZEMMain::settingsSection(), ZEMMain::settingsKey(),
                            dlg.FileName());
        accept();
        return;
    }
    MessageBox::show(this, u"You must specify a scene file on the command line or specify a default scene in "
                           u"order to execute this application"_s);
    m_context.zemMain().endDesktop(1);
    // Only reached under a test's end-program handler; the program would be gone by now.
    reject();
}

} // namespace zem
