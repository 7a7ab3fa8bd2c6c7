#include "editor/frmIntro.h"

#include "editor/Designmode.h"
#include "editor/EditorApp.h"
#include "editor/EditorContext.h"
#include "editor/IntroPicture.h"
#include "editor/JetSceneCopy.h"
#include "editor/SceneDocument.h"
#include "editor/SceneEditLock.h"
#include "platform/app/CommandLine.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TwipsLayout.h"
#include "scene/DbMapped.h"
#include "scene/SceneSchema.h"
#include "scene/SceneTypes.h"
#include "scene/SceneUpgrade.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Brings a format-1 file to the current format before anything of the editor opens it (the upgrade
// needs the file to itself for a moment). Empty when that worked or was not needed; otherwise why not.
// *damaged: the file is damaged, and is not to be edited either, since every save would spread it.
QString upgradeForEditing(const ScenePath& path, bool* damaged)
{
    const Result<bool> upgraded = upgradeSceneFile(path);
    *damaged = upgraded.cause() == FailureCause::Damaged;
    return upgraded ? QString() : upgraded.text();
}

// Shown once the scene is on screen, and only when the file did stay in its old format: a file that
// cannot be opened at all is reported by the load instead, in the same words.
QString upgradeRefusedText(const QString& reason, int formatVersion)
{
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmLeft), formatVersion);
    return u"%1\n\nThe file stays in its old format (format %2) and is edited as it is: positions and sizes "
           "must stay from %3 to %4 twips."_s.arg(reason)
               .arg(formatVersion)
               .arg(range.min)
               .arg(range.max);
}

} // namespace

frmIntro::frmIntro(EditorContext& context, const QString& commandLineTail, QWidget* parent, bool exactPath)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_context(context), m_tail(commandLineTail), m_exactPath(exactPath)
{
    setWindowTitle(editorApplicationTitle());
    // Fixed at its form size, or larger when the font or style needs more room.
    auto* layout = new TwipsLayout(this, QSizeF(5790, 4110));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_mydlg.Filter = sceneFileFilter();
    m_mydlg.DefaultExt = u"zem"_s;

    m_image1 = new IntroPicture(this);
    layout->place(m_image1, 120, 120, 2055, 3015);

    m_label1[0] = new QLabel(u"Welcome to ZEM Desktop Scene Editor!"_s, this);
    layout->place(m_label1[0], 2400, 600, 3135, 495);
    QFont welcome = m_label1[0]->font();
    welcome.setBold(true);
    welcome.setPointSizeF(welcome.pointSizeF() * 1.25);
    m_label1[0]->setFont(welcome);
    m_label1[1] = new QLabel(
        u"This application will help you create new scene files or modify previous ones for use with ZEM Desktop.  "_s,
        this);
    layout->place(m_label1[1], 2400, 1200, 3135, 855);
    for (QLabel* label : m_label1) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    m_option1[0] = new QRadioButton(u"Create a new scene "_s, this);
    layout->place(m_option1[0], 2400, 2280, 3615, 375);
    m_option1[1] = new QRadioButton(u"Edit an existing scene"_s, this);
    layout->place(m_option1[1], 2400, 2640, 3615, 375);
    m_option1[0]->setChecked(true);

    m_frame1 = new QFrame(this);
    m_frame1->setFrameShape(QFrame::HLine);
    m_frame1->setFrameShadow(QFrame::Sunken);
    m_frame1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->place(m_frame1, 120, 3240, 5535, 135);

    m_command1 = new QPushButton(u"Go!"_s, this);
    layout->place(m_command1, 4200, 3600, 1455, 375);
    m_command1->setAutoDefault(false);
    m_command1->setDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &frmIntro::Command1_Click);
    layout->activate();
}

frmIntro::~frmIntro() = default;

QString frmIntro::sceneFileFilter()
{
    return u"Scene Files (*.zem)|*.zem|All Files (*.*)|*.*"_s;
}

void frmIntro::Form_Load()
{
    if (m_exactPath) {
        openDesignmode(ScenePath(m_tail));
        return;
    }
    if (!m_tail.isEmpty()) {
        // A tail of blanks only is taken too: it becomes the empty path, which fails to open.
        openDesignmode(ScenePath(trimSpaces(m_tail)));
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

void frmIntro::Command1_Click()
{
    if (m_option1[0]->isChecked())
        StartNewScene();
    else
        StartExistingScene();
}

void frmIntro::StartNewScene()
{
    m_mydlg.DialogTitle = u"Name your new scene file"_s;
    const QString fileName = FileDialog::getSaveFileName(this, m_mydlg.DialogTitle, m_mydlg.Filter, m_mydlg.DefaultExt);
    if (trimSpaces(fileName).isEmpty())
        return;
    const ScenePath path(fileName);
    if (const Result<void> created = CreateSceneFile(path); !created) {
        MessageBox::show(this, created.text());
        m_handedOver = true; // the editor is ending; closing this form must not end it twice
        endProgram(1);
        return;
    }
    openDesignmode(path);
}

void frmIntro::StartExistingScene()
{
    m_mydlg.DialogTitle = u"Select scene file"_s;
    const QString fileName = FileDialog::getOpenFileName(this, m_mydlg.DialogTitle, m_mydlg.Filter, m_mydlg.DefaultExt);
    if (trimSpaces(fileName).isEmpty())
        return;
    openDesignmode(ScenePath(fileName));
}

bool frmIntro::openDesignmode(const ScenePath& path)
{
    // A Jet scene file is edited as a converted copy the user names; the original stays as it is.
    const std::optional<ScenePath> editable = sceneFileToEdit(this, path);
    if (!editable) {
        m_handedOver = true;
        hide();
        endProgram(1);
        return false;
    }
    m_context.ScenePath = *editable;
    m_handedOver = true;
    if (!lockScene(*editable)) {
        hide();
        endProgram(1);
        return false;
    }
    bool damaged = false;
    const QString upgradeRefused = upgradeForEditing(*editable, &damaged);
    if (damaged) {
        MessageBox::show(nullptr, upgradeRefused);
        hide();
        endProgram(1);
        return false;
    }
    auto designmode = std::make_unique<Designmode>(m_context);
    if (!designmode->Form_Load()) {
        hide();
        return false;
    }
    m_designmode = std::move(designmode);
    m_designmode->showOnScreen();
    const int format = m_designmode->document()->formatVersion();
    if (!upgradeRefused.isEmpty() && format < kSceneFormatVersion)
        MessageBox::show(m_designmode.get(), upgradeRefusedText(upgradeRefused, format));
    hide();
    close();
    return true;
}

bool frmIntro::lockScene(const ScenePath& path)
{
    SceneEditLock::Outcome outcome = SceneEditLock::Outcome::NotLocked;
    QString error;
    m_lock = SceneEditLock::acquire(path, &outcome, &error);
    m_context.editLock = m_lock.get();
    if (outcome != SceneEditLock::Outcome::HeldElsewhere)
        return true;
    MessageBox::show(nullptr, error);
    return false;
}

void frmIntro::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closed by its close box before a scene was chosen: no other window is open, so the editor ends.
    if (!m_handedOver)
        endProgram(0);
}

} // namespace zem
