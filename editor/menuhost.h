#pragma once

#include "editor/ItemKey.h"

#include <QWidget>

#include <optional>

class QAction;
class QMenu;

namespace zem {

class Designmode;
class SceneDocument;
struct EditorContext;

// Hosts the design surface's two context menus and their commands; never shown itself.
// mnupopup opens on the background, oc on an element. The two property dialog commands show on the
// design window what their dialog saved.
class menuhost : public QWidget {
    Q_OBJECT
public:
    menuhost(EditorContext& context, Designmode* designmode);

    QMenu* mnupopup() const { return m_mnupopup; }
    QMenu* oc() const { return m_oc; }
    QAction* mnusceneprops() const { return m_mnusceneprops; }
    QAction* mnuaddnew() const { return m_mnuaddnew; }
    QAction* mnuAbout() const { return m_mnuAbout; }
    QAction* mnuExit() const { return m_mnuExit; }
    // Undo and redo of the design window's last steps, also Ctrl+Z and Ctrl+Shift+Z.
    QAction* mnuUndo() const { return m_mnuUndo; }
    QAction* mnuRedo() const { return m_mnuRedo; }
    QAction* mnuSize() const { return m_mnuSize; }
    // "Fit to Text": in oc only while it was opened on a text or time/date label.
    QAction* mnuFit() const { return m_mnuFit; }
    QAction* objprops() const { return m_objprops; }
    QAction* objDelete() const { return m_objDelete; }
    QAction* mnuExit2() const { return m_mnuExit2; }

    // Opens a menu at the pointer; its command runs when the user picks it.
    void showMenu(QMenu* menu);

    void mnusceneprops_Click();
    void mnuaddnew_Click();
    void mnuAbout_Click();
    void mnuExit_Click();
    void mnuSize_Click();
    void mnuFit_Click();
    void objprops_Click();
    void objDelete_Click();
    void mnuExit2_Click();
    void mnuUndo_Click();
    void mnuRedo_Click();

private:
    QAction* addCommand(QMenu* menu, const QString& text, void (menuhost::*handler)());
    void ocAboutToShow();
    SceneDocument& document() const;
    // The item oc was opened on when it is a text or time/date label.
    std::optional<ItemKey> currentLabel() const;

    EditorContext& m_context;
    Designmode* m_designmode;
    QMenu* m_mnupopup;
    QMenu* m_oc;
    QAction* m_mnusceneprops;
    QAction* m_mnuaddnew;
    QAction* m_mnuAbout;
    QAction* m_mnuExit;
    QAction* m_mnuUndo;
    QAction* m_mnuRedo;
    QAction* m_mnuSize;
    QAction* m_mnuFit;
    QAction* m_objprops;
    QAction* m_objDelete;
    QAction* m_mnuExit2;
};

} // namespace zem
