/*
 * Builds the two pop-up menus of the design window, one for the scene and one for an object, and
 * carries out their commands. A command finds its target in the shared context: CurrentKey names
 * the object, NewItemX and NewItemY the place for a new one, so these must be set before the
 * command runs. Property dialogs write to the document themselves; the handlers then hand the
 * earlier state or the new key to the design window's commands, whose undo stack also drives Undo
 * and Redo.
 */
#include "editor/menuhost.h"

#include "about/frmAbout.h"
#include "editor/DesignSurface.h"
#include "editor/Designmode.h"
#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/FitToText.h"
#include "editor/PropertyDialogs.h"
#include "editor/Resizetool.h"
#include "editor/SceneDocument.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"

#include <QAction>
#include <QCursor>
#include <QDate>
#include <QMenu>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace zem {

menuhost::menuhost(EditorContext& context, Designmode* designmode)
    : QWidget(designmode), m_context(context), m_designmode(designmode)
{
    // As a child widget it would appear along with the design window; hiding it explicitly
    // prevents that, and it serves just as owner of the menus and receiver of their actions.
    hide();
    m_mnupopup = new QMenu(this);
    m_mnusceneprops = addCommand(m_mnupopup, u"Scene Properties..."_s, &menuhost::mnusceneprops_Click);
    m_mnuaddnew = addCommand(m_mnupopup, u"Add new Object..."_s, &menuhost::mnuaddnew_Click);
    m_mnupopup->addSeparator();
    m_mnuAbout = addCommand(m_mnupopup, u"About..."_s, &menuhost::mnuAbout_Click);
    m_mnuExit = addCommand(m_mnupopup, u"Exit"_s, &menuhost::mnuExit_Click);
    m_mnupopup->addSeparator();
    m_mnuUndo = addCommand(m_mnupopup, u"Undo"_s, &menuhost::mnuUndo_Click);
    m_mnuRedo = addCommand(m_mnupopup, u"Redo"_s, &menuhost::mnuRedo_Click);
    m_mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_mnuRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QUndoStack* steps = designmode->commands()->undoStack();
    // The stack's signals report changes only, so the state at this moment has to be set by hand.
    m_mnuUndo->setEnabled(steps->canUndo());
    m_mnuRedo->setEnabled(steps->canRedo());
    connect(steps, &QUndoStack::canUndoChanged, m_mnuUndo, &QAction::setEnabled);
    connect(steps, &QUndoStack::canRedoChanged, m_mnuRedo, &QAction::setEnabled);
    // The keys work wherever the design window has the focus, its menu closed.
    for (QAction* action : {m_mnuUndo, m_mnuRedo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works through the widgets its action belongs to, so the design window needs
        // the action as well as the menu.
        designmode->addAction(action);
    }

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

// Menu entries appear in the order of these calls. The handlers take no arguments, so the checked
// flag that triggered carries is dropped.
QAction* menuhost::addCommand(QMenu* menu, const QString& text, void (menuhost::*handler)())
{
    QAction* action = menu->addAction(text);
    // Queued, so the menu has closed and its pointer grab is gone before a modal dialog opens.
    connect(action, &QAction::triggered, this, handler, Qt::QueuedConnection);
    return action;
}

// Returns at once while the menu stays open; the chosen command arrives later through the event
// loop.
void menuhost::showMenu(QMenu* menu)
{
    menu->popup(QCursor::pos());
}

void menuhost::mnusceneprops_Click()
{
    m_context.DialogReady = false;
    // The dialog writes through the document, which shows what it wrote; the step can undo it.
    const Result<GlobalRecord> before = document().global();
    // Nothing is recorded on Cancel. If the earlier record could not be read, the save stands but
    // gets no undo step.
    if (const std::optional<SavedScene> saved = m_context.propertyDialogs.sceneProperties(m_context, m_designmode)) {
        if (before)
            m_designmode->commands()->sceneProperties(*before, *saved);
    }
}

void menuhost::mnuaddnew_Click()
{
    m_context.CurrentKey.reset();
    const ItemDialogMode mode = ItemDialogMode::add(m_context.NewItemX, m_context.NewItemY);
    if (const std::optional<SavedItem> saved = m_context.propertyDialogs.itemProperties(m_context, m_designmode, mode))
        m_designmode->commands()->addedItem(ItemKey(saved->row.key));
}

void menuhost::mnuAbout_Click()
{
    frmAbout about(AboutVariant::editor(), m_context.shell, m_designmode);
    about.exec();
}

void menuhost::mnuExit_Click()
{
    // The window closes first, so its own closing work is done before the program ends.
    m_designmode->close();
    endProgram(0);
}

void menuhost::mnuSize_Click()
{
    Resizetool tool(m_context, m_designmode->commands(), m_designmode);
    tool.exec();
}

SceneDocument& menuhost::document() const
{
    return *m_designmode->document();
}

// Gives nullopt when no object is current, when the document no longer has the key, or when the
// item is of another type.
std::optional<ItemKey> menuhost::currentLabel() const
{
    // Labels are the text, time/date and System Info items; pictures and hotspots have no caption to fit.
    const std::optional<ItemKey>& key = m_context.CurrentKey;
    const SceneDocument::Item* item = key ? document().item(*key) : nullptr;
    if (!item ||
        (item->type != ItemType::Text && item->type != ItemType::TimeDate && item->type != ItemType::SystemInfo))
        return std::nullopt;
    return key;
}

// Decided afresh at each opening, since CurrentKey may name a different object each time.
void menuhost::ocAboutToShow()
{
    m_mnuFit->setVisible(currentLabel().has_value());
}

// Looks the label up again instead of relying on the menu entry's visibility, because the handler
// runs queued, after the menu was shown. Without a label, or without an element showing it,
// nothing happens.
void menuhost::mnuFit_Click()
{
    const std::optional<ItemKey> key = currentLabel();
    const std::optional<DesignSurface::Shown> shown = key ? m_designmode->surface()->elementOf(*key) : std::nullopt;
    if (!shown)
        return;
    const Result<ItemRecord> row = document().shownRow(*key);
    if (!row) {
        MessageBox::show(m_designmode, row.text());
        return;
    }
    const CanvasElement* element = m_designmode->surface()->element(shown->family, shown->index);
    // A clock's caption changes, and so does a System Info label's: its box holds the widest one its
    // pattern gives.
    const QString pattern = row->itmString.value_or(QString());
    // A plain text item keeps the caption it shows; the two changing types replace it below,
    // measured in the element's own font.
    QString caption = element->text();
    if (row->itmType == qint16(ItemType::TimeDate))
        caption =
            widestTimeDateCaption(pattern, DateTimeLocale::system(), element->font(), QDate::currentDate().year());
    else if (row->itmType == qint16(ItemType::SystemInfo))
        caption = widestSystemInfoCaption(pattern, m_context.systemSampler(), element->font());
    // Reading the rectangle unchecked relies on currentLabel having found this key in the
    // document.
    const std::optional<QRectF> fitted = fittedTwipsRect(*document().rect(*key), captionSize(caption, element->font()));
    if (!fitted)
        return;
    if (const Result<void> done = m_designmode->commands()->setRects(u"Fit to Text"_s, {{*key, *fitted}}); !done)
        MessageBox::show(m_designmode, done.text());
}

// The key is copied and the row read before the dialog opens, because Save overwrites the row and
// the undo step needs its former values. The step is recorded only if the dialog saved and that
// first read succeeded.
void menuhost::objprops_Click()
{
    m_context.DialogReady = false;
    if (!m_context.CurrentKey)
        return;
    const ItemKey key = *m_context.CurrentKey;
    const Result<ItemRecord> before = document().shownRow(key);
    const ItemDialogMode mode = ItemDialogMode::edit(key);
    if (m_context.propertyDialogs.itemProperties(m_context, m_designmode, mode) && before)
        m_designmode->commands()->itemProperties(*before, key);
}

void menuhost::objDelete_Click()
{
    if (m_context.CurrentKey) {
        m_designmode->deleteItems({*m_context.CurrentKey});
        return;
    }
    // No row can have such a key.
    if (MessageBox::show(m_designmode, u"Are you sure you wish to delete this object?"_s, MsgButtons::OkCancel,
                         u"Delete object?"_s) == MsgAnswer::Ok)
        MessageBox::show(m_designmode, u"Internal Error: Key N not found..."_s);
}

void menuhost::mnuExit2_Click()
{
    m_designmode->close();
    endProgram(0);
}

void menuhost::mnuUndo_Click()
{
    // QUndoStack ignores this call when there is no step left to undo.
    m_designmode->commands()->undoStack()->undo();
}

void menuhost::mnuRedo_Click()
{
    m_designmode->commands()->undoStack()->redo();
}

} // namespace zem
