#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

namespace zem {

class DesignElement;

// The editor's shared variables: one set per process, read and written by the design surface,
// its menus and the property dialogs.
struct ZemModule {
    QString ScenePath;                      // the scene file being edited
    QString CurrentKey;                     // Key of the item whose menu was opened last, or "N" when adding
    qint16 CurrentIndex = 0;                // that item's element index in its family
    QPointer<DesignElement> CurrentElement; // that element (null once it is gone)
    float NewItemX = 0;                     // last right-click on the background, client twips
    float NewItemY = 0;
    float GrabX = 0; // where the dragged element was grabbed, twips inside it
    float GrabY = 0;
    bool DialogReady = false; // false while a property dialog fills itself
    qint16 ImageCount = 0;    // highest index used in the three picture families
    qint16 LabelCount = 0;    // highest index used in the label family
};

ZemModule& zemmodule();

// Back to the values of a fresh process; for tests.
void resetZemModule();

} // namespace zem
