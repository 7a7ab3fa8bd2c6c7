// What double-clicking an item of a scene window does.
#include "runtime/ZEMScene.h"

#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/RunDialog.h"
#include "platform/dialogs/ShutdownDialog.h"
#include "platform/shell/Shell.h"
#include "runtime/RuntimeContext.h"
#include "scene/SceneTypes.h"
#include "sceneview/SceneCanvas.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
bool isBlank(const QString& text)
{
    for (QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}
} // namespace

void ZEMScene::picctrl_DblClick(int index)
{
    DoItemAction(tagOf(Family::picctrl, index));
}

void ZEMScene::labelctrl_DblClick(int index)
{
    DoItemAction(tagOf(Family::labelctrl, index));
}

void ZEMScene::tdctrl_DblClick(int index)
{
    DoItemAction(tagOf(Family::tdctrl, index));
}

void ZEMScene::sysctrl_DblClick(int index)
{
    DoItemAction(tagOf(Family::sysctrl, index));
}

void ZEMScene::anictrl_DblClick(int index)
{
    activateAnimation(index);
}

void ZEMScene::anictrl2_DblClick(int index)
{
    activateAnimation(index);
}

void ZEMScene::anictrl3_DblClick(int index)
{
    activateAnimation(index);
}

void ZEMScene::activateAnimation(int index)
{
    const HandlerScope scope(*this);
    QPointer<ZEMScene> self(this);
    if (!anictrl()[index])
        return;
    setShown(Family::anictrl, index, false);
    setShown(Family::anictrl2, index, false);
    setShown(Family::anictrl3, index, true);
    // The activated picture is on the screen before the action starts.
    m_canvas->paintChangesNow();
    DoItemAction(tagOf(Family::anictrl3, index));
    if (!self || m_closing)
        return;
    // Back to the inactive picture even with the mouse still on the item; hovering shows the
    // mouse-over picture again only after the mouse has left and come back.
    setShown(Family::anictrl3, index, false);
    setShown(Family::anictrl, index, true);
}

void ZEMScene::setBusyPointer(bool busy)
{
    // The window and every element show the busy shape; elements have their own pointer otherwise.
    if (busy) {
        m_restoreCursor = cursor();
        setCursor(Qt::WaitCursor);
    } else {
        setCursor(m_restoreCursor);
    }
    m_canvas->setBusy(busy);
}

void ZEMScene::DoItemAction(int index)
{
    const HandlerScope scope(*this);
    QPointer<ZEMScene> self(this);
    setBusyPointer(true);
    // A copy: the action may close this window, and the entry with it.
    ItemEntry entry;
    entry.action = -1;
    if (const ItemEntry* found = entryAt(index))
        entry = *found;
    switch (entry.action) {
    case qint16(ItemAction::Launch):
        if (!isBlank(entry.launchPath))
            Shell::execute(m_context.shell(), this, entry.launchPath, entry.launchParams, entry.launchStyle);
        break;
    case qint16(ItemAction::OpenScene):
        openSceneOfItem(entry.launchPath);
        break;
    case qint16(ItemAction::CloseScene):
        closeScene();
        break;
    case qint16(ItemAction::SwitchScene):
        openSceneOfItem(entry.launchPath);
        if (self && !m_context.zemMain().desktopEnded())
            closeScene();
        break;
    case qint16(ItemAction::ExitDesktop):
        if (MessageBox::show(this, u"Exit ZEMD?"_s, MsgButtons::OkCancel, u"Exit ZEM?"_s) == MsgAnswer::Ok) {
            m_context.zemMain().endDesktop(0);
            return;
        }
        break;
    case qint16(ItemAction::ExitWindows):
        showShutdownDialog(nullptr, m_context.power());
        break;
    case qint16(ItemAction::ShowRunDialog):
        RunDlg(u"Corwath's ZEM Desktop"_s, u"Locate a program, folder, document or other resource to run:"_s);
        break;
    default:
        break;
    }
    if (self && !m_closing)
        setBusyPointer(false);
}

void ZEMScene::openSceneOfItem(const QString& path)
{
    if (fileExists(path))
        m_context.zemMain().OpenSceneWindow(path);
    else
        MessageBox::show(this, u"Scene file "_s + path + u" not found..."_s);
}

void ZEMScene::closeScene()
{
    // Deleted later, once control is back in the event loop: the handler that asked for this is
    // still running on this window.
    m_closing = true;
    m_timer1->stop();
    close();
}

void ZEMScene::RunDlg(const QString& title, const QString& prompt)
{
    showRunDialog(this, title, prompt, m_context.shell(), m_context.runHistory());
}

} // namespace zem
