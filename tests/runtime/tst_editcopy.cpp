// "Edit This Scene..." on a scene the user cannot change: a copy of their own, if they want one, which
// the window shows from then on, the editor opens, and the default scene becomes where it was one.
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/settings/DisplaySettings.h"
#include "platform/settings/Settings.h"
#include "platform/settings/UserFolders.h"
#include "runtime/EditCopy.h"
#include "runtime/ZEMScene.h"
#include "runtime/menuhost.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/TestScenes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

class tst_EditCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZEMMain::setUpApplication();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        clearRuntimeSettings();
        QDir(userScenesFolder()).removeRecursively();
    }
    void cleanup() { cleanUpWindows(); }

    void writableSceneIsEditedAsItIs();
    void readOnlySceneIsEditedAsACopy();
};

namespace {
// Chooses "Edit This Scene..." in the window's menu, with an editor beside the program.
void chooseEdit(Fakes& fakes, ZEMScene* window)
{
    const QString programFolder = fakes.file(u"bin"_s);
    QDir().mkpath(programFolder);
    QFile editor(programFolder + u"/ZEMEdit"_s);
    if (!editor.exists() && editor.open(QIODevice::WriteOnly)) {
        editor.write("#!/bin/sh\n");
        editor.close();
        editor.setPermissions(editor.permissions() | QFileDevice::ExeOwner);
    }
    menuhost& host = fakes.context.menus();
    host.setProgramFolder(programFolder);
    host.setPopupHook([&host](QMenu*, const QPoint&) { host.mnuEdit->trigger(); });
    window->Form_MouseUp(Qt::RightButton, {}, window->mapToGlobal(QPoint(2, 2)));
}
} // namespace

void tst_EditCopy::writableSceneIsEditedAsItIs()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"mine.zem"_s));
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    chooseEdit(fakes, window);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(fakes.shell.plans().size(), 1);
    QCOMPARE(fakes.shell.plans()[0].arguments, (QStringList{u"--exact-path"_s, scene.path()}));
    QVERIFY(!QFile::exists(userScenesFolder()));
}

void tst_EditCopy::readOnlySceneIsEditedAsACopy()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"demo.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000), colourText(Qt::red));
    const ReadOnlyFile locked(scene.path());
    if (!locked.ok())
        QSKIP("no file can be made read-only for this user here (root without CAP_LINUX_IMMUTABLE?)");
    saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, scene.path());
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    DisplayOptions shown;
    shown.keepBelow = true;
    window->setDisplayOptions(shown);

    // No: nothing is copied, nothing started.
    MessageBox::queueAnswer(MsgAnswer::No);
    chooseEdit(fakes, window);
    QList<MessageBox::Record> asked = MessageBox::takeRecords();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, EditCopy::questionText(scene.path(), userScenesFolder()));
    QCOMPARE(asked[0].buttons, MsgButtons::YesNo);
    QVERIFY(fakes.shell.plans().isEmpty());
    QVERIFY(!QFile::exists(userScenesFolder()));

    // Yes: the copy, in the window, the editor and the default scene; the window keeps its options.
    MessageBox::queueAnswer(MsgAnswer::Yes);
    chooseEdit(fakes, window);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    const QString copy = userScenesFolder() + u"/demo.zem"_s;
    QVERIFY(QFile::exists(copy));
    QCOMPARE(window->scenePath(), copy);
    QCOMPARE(window->windowTitle(), copy);
    QCOMPARE(window->backgroundColour(), QColor(Qt::red));
    QCOMPARE(fakes.shell.plans().size(), 1);
    QCOMPARE(fakes.shell.plans()[0].arguments, (QStringList{u"--exact-path"_s, copy}));
    QCOMPARE(getPathSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s), copy);
    QVERIFY(readDisplayOptions(copy).keepBelow);
    QCOMPARE(window->displayOptions(), shown);
    // It follows the copy, as the editor changes it.
    {
        GlobalRecord blue;
        blue.bgColor = colourText(Qt::blue);
        QVERIFY(openTestScene(copy)->updateGlobal(blue, {GlobalField::BGColor}).ok());
    }
    QTRY_COMPARE(window->backgroundColour(), QColor(Qt::blue));

    // The copy can be changed, so the next time it is edited as it is.
    chooseEdit(fakes, window);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(fakes.shell.plans().size(), 2);
    QCOMPARE(fakes.shell.plans()[1].arguments, (QStringList{u"--exact-path"_s, copy}));
}

QTEST_MAIN(tst_EditCopy)
#include "tst_editcopy.moc"
