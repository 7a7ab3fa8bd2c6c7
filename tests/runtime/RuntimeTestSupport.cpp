/*
 * Builds scene files row by row, replaces the runtime's outside effects with recorders, and opens,
 * lists and deletes scene windows for the runtime tests. The row functions return a record
 * together with the set of fields it fills, and a test hands that pair to SceneBuilder::item,
 * which writes it to the store. A Fakes object installs process-wide hooks when it is made; the
 * two dialog recorders find it through one static pointer, so only one may live at a time. Its
 * destructor deletes the windows first and then takes the hooks out again.
 */
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/app/ProgramControl.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/RunDialog.h"
#include "platform/dialogs/ShutdownDialog.h"
#include "platform/log/ErrorLog.h"
#include "runtime/ZEMScene.h"
#include "runtime/menuhost.h"
#include "scene/SceneStore.h"
#include "tests/support/TestScenes.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace zem::test {

// The file is created before the store opens it, and the store stays open for as long as the
// builder lives.
SceneBuilder::SceneBuilder(const QString& path) : m_path(path)
{
    createTestScene(path);
    m_store = openTestScene(path);
}

// Defined here because the header only forward-declares SceneStore, and the unique_ptr needs the
// complete type to delete it.
SceneBuilder::~SceneBuilder() = default;

SceneBuilder& SceneBuilder::global(const GlobalRecord& values, GlobalFields fields)
{
    // qFatal ends the whole test program, so a scene that could not be written never reaches a
    // test's comparisons.
    if (const Result<void> written = m_store->updateGlobal(values, fields); !written)
        qFatal("cannot write Global: %s", qPrintable(written.text()));
    return *this;
}

SceneBuilder& SceneBuilder::window(const QRect& twips, const QString& bgColor)
{
    GlobalRecord g;
    // Twips are narrowed to 16 bits, so no value may exceed 32767. At 15 twips per pixel, 3000
    // twips make 200 pixels.
    g.sceneLeft = qint16(twips.left());
    g.sceneTop = qint16(twips.top());
    g.sceneWidth = qint16(twips.width());
    g.sceneHeight = qint16(twips.height());
    GlobalFields fields{GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth,
                        GlobalField::SceneHeight};
    // The default argument is a null string and leaves the colour out; an empty string that is not
    // null would still be written.
    if (!bgColor.isNull()) {
        g.bgColor = bgColor;
        fields.insert(GlobalField::BGColor);
    }
    return global(g, fields);
}

qint32 SceneBuilder::item(const ItemRecord& values, ItemFields fields)
{
    ItemRecord row = values;
    // Any key already in the values is overwritten. Counting starts at 1 for each builder and
    // knows only the rows added through it.
    row.key = m_nextKey++;
    if (const Result<void> added = m_store->addItem(row, fields); !added)
        qFatal("cannot add item: %s", qPrintable(added.text()));
    return row.key;
}

namespace {
// The part shared by every type. A caller that sets a further value in the record must add its
// field to the set as well.
Row baseRow(const QRect& twips, qint16 type, const QString& tooltip)
{
    Row r;
    r.record.itmLeft = qint16(twips.left());
    r.record.itmTop = qint16(twips.top());
    r.record.itmWidth = qint16(twips.width());
    r.record.itmHeight = qint16(twips.height());
    r.record.itmTooltip = tooltip;
    r.record.itmType = type;
    r.record.itmAction = 0;
    r.fields = {ItemField::ItmLeft,    ItemField::ItmTop,  ItemField::ItmWidth, ItemField::ItmHeight,
                ItemField::ItmTooltip, ItemField::ItmType, ItemField::ItmAction};
    return r;
}
} // namespace

Row hotspotRow(const QRect& twips, const QString& tooltip, qint16 action)
{
    Row r = baseRow(twips, 0, tooltip);
    // No field is added here, since baseRow already lists ItmAction with the value 0.
    r.record.itmAction = action;
    return r;
}

Row pictureRow(const QRect& twips, const QString& path, const QString& tooltip)
{
    Row r = baseRow(twips, 1, tooltip);
    r.record.itmPicEmbedded = false;
    r.record.itmPath = path;
    r.fields |= {ItemField::ItmPicEmbedded, ItemField::ItmPath};
    return r;
}

Row embeddedPictureRow(const QRect& twips, const QByteArray& picture, const QString& tooltip)
{
    Row r = baseRow(twips, 1, tooltip);
    r.record.itmPicEmbedded = true;
    r.record.itmPicture = picture;
    r.fields |= {ItemField::ItmPicEmbedded, ItemField::ItmPicture};
    return r;
}

Row animationRow(const QRect& twips, const QString& inactive, const QString& over, const QString& activated,
                 const QString& tooltip)
{
    Row r = baseRow(twips, 2, tooltip);
    // The unprefixed fields hold the inactive picture, the H fields the one for hovering and the L
    // fields the activated one; all three are read from paths.
    r.record.itmPicEmbedded = false;
    r.record.itmPath = inactive;
    r.record.itmHPicEmbedded = false;
    r.record.itmHPath = over;
    r.record.itmLPicEmbedded = false;
    r.record.itmLPath = activated;
    r.fields |= {ItemField::ItmPicEmbedded, ItemField::ItmPath,         ItemField::ItmHPicEmbedded,
                 ItemField::ItmHPath,       ItemField::ItmLPicEmbedded, ItemField::ItmLPath};
    return r;
}

Row textRow(const QRect& twips, const QString& text, const QString& colour, const QString& hoverColour,
            const QString& font)
{
    // The tooltip is a null string here, yet its field remains in the set.
    Row r = baseRow(twips, 3, {});
    r.record.itmString = text;
    r.record.itmTextColor = colour;
    r.record.itmHTextColor = hoverColour;
    r.record.itmFont = font;
    r.fields |= {ItemField::ItmString, ItemField::ItmTextColor, ItemField::ItmHTextColor, ItemField::ItmFont};
    return r;
}

Row timeDateRow(const QRect& twips, const QString& pattern, const QString& colour, const QString& font)
{
    Row r = baseRow(twips, 4, {});
    // The pattern shares the field that holds the text of a text row.
    r.record.itmString = pattern;
    r.record.itmTextColor = colour;
    r.record.itmFont = font;
    r.fields |= {ItemField::ItmString, ItemField::ItmTextColor, ItemField::ItmFont};
    return r;
}

Row actionRow(qint16 action, const QString& launchPath, const QString& params, qint16 style)
{
    // The item covers the top-left 600 x 600 twips, which is 40 x 40 pixels. Tests for opening or
    // switching scenes pass the scene file as the launch path.
    Row r = hotspotRow(QRect(0, 0, 600, 600), {}, action);
    r.record.itmLaunchPath = launchPath;
    r.record.itmLaunchParams = params;
    r.record.itmLaunchStyle = style;
    r.fields |= {ItemField::ItmLaunchPath, ItemField::ItmLaunchParams, ItemField::ItmLaunchStyle};
    return r;
}

QString colourText(const QColor& colour)
{
    // Red is the lowest byte and blue the third, the reverse of QRgb: pure red gives "255" and
    // pure blue 255 << 16, "16711680".
    return QString::number(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

namespace {
// The recorders below are plain functions that capture nothing, so this pointer is their only way
// to the living Fakes.
Fakes* s_current = nullptr;

void recordRunDialog(QWidget* owner, const QString& title, const QString& prompt)
{
    if (s_current)
        s_current->runDialogs.append({owner, title, prompt});
}

void recordShutdownDialog(QWidget* owner)
{
    if (s_current)
        s_current->shutdownDialogs.append(owner);
}
} // namespace

Fakes::Fakes(ShellBackend* shellBackend) : context(shellBackend ? *shellBackend : shell, power)
{
    s_current = this;
    // Layer and timing are set before a test can open its first window on this context.
    context.setWindowLayer(windowLayer);
    context.setWatchTiming(kQuickWatch);
    MessageBox::setTestMode(true);
    FileDialog::setTestMode(true);
    setEndProgramHandler([this](int code) { endCodes.append(code); });
    setRunDialogHook(&recordRunDialog);
    setShutdownDialogHook(&recordShutdownDialog);
    context.menus().setPopupHook([this](QMenu*, const QPoint& pos) { popups.append(pos); });
    ErrorLog::setProgramFolderForTests(m_dir.path());
}

Fakes::~Fakes()
{
    // The windows go before the context they were made with.
    cleanUpWindows();
    ErrorLog::setProgramFolderForTests(QString());
    setShutdownDialogHook(nullptr);
    setRunDialogHook(nullptr);
    // The handler captured this object, so it must not outlive it.
    setEndProgramHandler(nullptr);
    FileDialog::setTestMode(false);
    MessageBox::setTestMode(false);
    s_current = nullptr;
}

namespace {
QStringList errlogLines(const QString& folder)
{
    QFile file(folder + u"/Errlog"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each entry ends in CR LF, so "a\r\nb\r\n" splits into "a", "b" and an empty string, which is
    // dropped. A missing file and an empty one both give no lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

QStringList Fakes::errlogEntries() const
{
    QStringList entries;
    // Cuts at the first colon followed by a space, so the colons inside a time such as 12:30 do
    // not count.
    for (const QString& line : errlogLines(folder()))
        entries.append(line.mid(line.indexOf(u": "_s) + 2));
    return entries;
}

bool Fakes::errlogWellFormed() const
{
    QFile file(folder() + u"/Errlog"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    // Checked on the raw bytes, because errlogLines hides whether the last line was ended. An
    // empty file fails here too.
    if (!all.endsWith("...\r\n"))
        return false;
    for (const QString& line : errlogLines(folder())) {
        // The date and time come first and are not empty; a scene that was not reloaded says why, as
        // does one that is looked at instead of watched, and a System Info value that cannot be read.
        const bool sceneLine = line.contains(u": Scene "_s) && line.endsWith(u"..."_s) &&
                               (line.contains(u" not reloaded: "_s) || line.contains(u" is followed by looking"_s));
        const bool ending =
            line.endsWith(u"not found..."_s) || sceneLine ||
            (line.contains(u": System value "_s) && line.contains(u" cannot be read: "_s) && line.endsWith(u"..."_s));
        // An index of -1 means no separator and 0 an empty date; both are below 1. A line feed
        // left in a line shows an ending without its CR.
        if (line.indexOf(u": "_s) < 1 || !ending || line.contains(u'\n'))
            return false;
    }
    return true;
}

ZEMScene* showScene(Fakes& fakes, const QString& path)
{
    ZEMScene* window = fakes.zemMain().OpenSceneWindow(path);
    // A window that opened but was not exposed in time still exists; the destructor of Fakes
    // deletes it.
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

void clearRuntimeSettings()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"ZEMDSK"_s);
    settings.clear();
    settings.sync();
}

QList<ZEMScene*> openScenes()
{
    QList<ZEMScene*> scenes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A closed window lives on until its deferred deletion runs, so closing ones are left out.
        if (auto* scene = qobject_cast<ZEMScene*>(w); scene && !scene->isClosing())
            scenes.append(scene);
    }
    return scenes;
}

void flushDeletions()
{
    // The null receiver means every object. Deferred deletions otherwise wait for the event loop,
    // which a test may not return to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void cleanUpWindows()
{
    flushDeletions();
    // Scene windows and the dialogs the runtime opens; the menu host goes with its context.
    QList<QPointer<QWidget>> doomed;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZEMScene*>(w) || qobject_cast<QDialog*>(w))
            doomed.append(w);
    }
    // Deleting one window can take another with it; the QPointer is then null, and deleting null
    // does nothing.
    for (const QPointer<QWidget>& w : doomed)
        delete w.data();
    flushDeletions();
}

} // namespace zem::test
