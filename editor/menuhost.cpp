#include "editor/menuhost.h"

#include "about/frmAbout.h"
#include "editor/Designmode.h"
#include "editor/EditorContext.h"
#include "editor/FitToText.h"
#include "editor/PropertyDialogs.h"
#include "editor/Resizetool.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"

#include <QAction>
#include <QCursor>
#include <QDate>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace zem {

menuhost::menuhost(EditorContext& context, Designmode* designmode)
    : QWidget(designmode), m_context(context), m_designmode(designmode)
{
    hide();
    m_mnupopup = new QMenu(this);
    m_mnusceneprops = addCommand(m_mnupopup, u"Scene Properties..."_s, &menuhost::mnusceneprops_Click);
    m_mnuaddnew = addCommand(m_mnupopup, u"Add new Object..."_s, &menuhost::mnuaddnew_Click);
    m_mnupopup->addSeparator();
    m_mnuAbout = addCommand(m_mnupopup, u"About..."_s, &menuhost::mnuAbout_Click);
    m_mnuExit = addCommand(m_mnupopup, u"Exit"_s, &menuhost::mnuExit_Click);

    m_oc = new QMenu(this);
    m_mnuSize = addCommand(m_oc, u"Resize Object..."_s, &menuhost::mnuSize_Click);
    m_mnuFit = addCommand(m_oc, u"Fit to Text"_s, &menuhost::mnuFit_Click);
    m_mnuFit->setVisible(false);
    connect(m_oc, &QMenu::aboutToShow, this, &menuhost::ocAboutToShow);
    m_objprops = addCommand(m_oc, u"Properties..."_s, &menuhost::objprops_Click);
    m_oc->addSeparator();
    m_objDelete = addCommand(m_oc, u"Delete this Object"_s, &menuhost::objDelete_Click);
    m_oc->addSeparator();
    m_mnuExit2 = addCommand(m_oc, u"Exit"_s, &menuhost::mnuExit2_Click);
}

QAction* menuhost::addCommand(QMenu* menu, const QString& text, void (menuhost::*handler)())
{
    QAction* action = menu->addAction(text);
    // Queued, so the menu has closed and its pointer grab is gone before a modal dialog opens.
    connect(action, &QAction::triggered, this, handler, Qt::QueuedConnection);
    return action;
}

void menuhost::showMenu(QMenu* menu)
{
    menu->popup(QCursor::pos());
}

void menuhost::mnusceneprops_Click()
{
    m_context.DialogReady = false;
    if (const std::optional<SavedScene> saved = m_context.propertyDialogs.sceneProperties(m_context, m_designmode))
        m_designmode->showScene(*saved);
}

void menuhost::mnuaddnew_Click()
{
    m_context.CurrentKey = u"N"_s;
    const ItemDialogMode mode = ItemDialogMode::add(m_context.NewItemX, m_context.NewItemY);
    if (const std::optional<SavedItem> saved = m_context.propertyDialogs.itemProperties(m_context, m_designmode, mode))
        m_designmode->showItem(mode, *saved);
}

void menuhost::mnuAbout_Click()
{
    frmAbout about(AboutVariant::editor(), m_context.shell, m_designmode);
    about.exec();
}

void menuhost::mnuExit_Click()
{
    m_designmode->close();
    endProgram(0);
}

void menuhost::mnuSize_Click()
{
    Resizetool tool(m_context, m_designmode);
    tool.exec();
}

void menuhost::ocAboutToShow()
{
    // Labels are the text and time/date items; pictures and hotspots have no caption to fit.
    const ElementRef& element = m_context.CurrentElement;
    m_mnuFit->setVisible(element && element.family() == Family::objlabel);
}

void menuhost::mnuFit_Click()
{
    const ElementRef& element = m_context.CurrentElement;
    if (!element || element.family() != Family::objlabel)
        return;
    bool isNumber = false;
    const qint32 key = m_context.CurrentKey.toInt(&isNumber);
    if (!isNumber)
        return;
    QString error;
    const std::optional<ItemRecord> row = m_designmode->currentItem(key, &error);
    if (!row) {
        MessageBox::show(m_designmode, error);
        return;
    }
    const CanvasElement* shown = element.element();
    // A clock's caption changes: its box holds the widest one its pattern gives.
    const QString caption = row->itmType == qint16(ItemType::TimeDate)
                                ? widestTimeDateCaption(row->itmString.value_or(QString()), DateTimeLocale::system(),
                                                        shown->font(), QDate::currentDate().year())
                                : shown->text();
    if (const std::optional<QRectF> fitted =
            fittedTwipsRect(element.twipsGeometry(), captionSize(caption, shown->font())))
        m_designmode->setItemGeometriesStep(u"Fit to Text"_s, {{key, *fitted}});
}

void menuhost::objprops_Click()
{
    m_context.DialogReady = false;
    const ItemDialogMode mode = ItemDialogMode::edit(m_context.CurrentKey, m_context.CurrentIndex);
    if (const std::optional<SavedItem> saved = m_context.propertyDialogs.itemProperties(m_context, m_designmode, mode))
        m_designmode->showItem(mode, *saved);
}

void menuhost::objDelete_Click()
{
    if (MessageBox::show(m_designmode, u"Are you sure you wish to delete this object?"_s, MsgButtons::OkCancel,
                         u"Delete object?"_s) != MsgAnswer::Ok)
        return;

    SceneStore* store = m_designmode->store();
    const QString key = m_context.CurrentKey;
    bool isNumber = false;
    const qint32 keyValue = key.toInt(&isNumber);
    QString error;
    std::optional<ItemRecord> row;
    if (isNumber && store)
        row = store->findItem(keyValue, &error);
    if (!row) {
        if (!error.isEmpty()) {
            // The file failed under us: show the database's text and end, as for any other such failure.
            MessageBox::show(m_designmode, error);
            endProgram(1);
            return;
        }
        MessageBox::show(m_designmode, u"Internal Error: Key "_s + key + u" not found..."_s);
        return;
    }

    switch (row->itmType.value_or(-1)) {
    case qint16(ItemType::Hotspot):
    case qint16(ItemType::Picture):
    case qint16(ItemType::Animation):
        m_designmode->removeElement(Family::objimage, m_context.CurrentIndex);
        break;
    case qint16(ItemType::Text):
    case qint16(ItemType::TimeDate):
        m_designmode->removeElement(Family::objlabel, m_context.CurrentIndex);
        break;
    default:
        break;
    }

    bool found = false;
    if (!store->deleteItem(keyValue, &found, &error)) {
        MessageBox::show(m_designmode, error);
        endProgram(1);
    }
}

void menuhost::mnuExit2_Click()
{
    m_designmode->close();
    endProgram(0);
}

} // namespace zem
