#pragma once

#include "runtime/RuntimeContext.h"
#include "runtime/SceneFileWatcher.h"
#include "runtime/ZEMMain.h"
#include "scene/SceneRecords.h"
#include "tests/support/RecordingPowerBackend.h"
#include "tests/support/RecordingShellBackend.h"
#include "tests/support/RecordingWindowLayer.h"
#include "tests/support/TestPictures.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace zem {

class SceneStore;
class ZEMScene;

namespace test {

// A scene file made with the scene library in the way the editor makes one.
class SceneBuilder {
public:
    explicit SceneBuilder(const QString& path);
    ~SceneBuilder();

    SceneBuilder& global(const GlobalRecord& values, GlobalFields fields);
    // Place and size in twips, with the background colour as ColourText.
    SceneBuilder& window(const QRect& twips, const QString& bgColor = {});
    // Adds the row with the next key; returns its key.
    qint32 item(const ItemRecord& values, ItemFields fields);

    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<SceneStore> m_store;
    qint32 m_nextKey = 1;
};

// Rows as the editor writes them: geometry, tooltip, type and action, plus what the type uses.
struct Row {
    ItemRecord record;
    ItemFields fields;
};
Row hotspotRow(const QRect& twips, const QString& tooltip = {}, qint16 action = 0);
Row pictureRow(const QRect& twips, const QString& path, const QString& tooltip = {});
Row embeddedPictureRow(const QRect& twips, const QByteArray& picture, const QString& tooltip = {});
Row animationRow(const QRect& twips, const QString& inactive, const QString& over, const QString& activated,
                 const QString& tooltip = {});
Row textRow(const QRect& twips, const QString& text, const QString& colour, const QString& hoverColour,
            const QString& font = QStringLiteral("DejaVu Sans|False|False|12|False|False"));
Row timeDateRow(const QRect& twips, const QString& pattern, const QString& colour = QStringLiteral("0"),
                const QString& font = QStringLiteral("DejaVu Sans|False|False|10|False|False"));
Row actionRow(qint16 action, const QString& launchPath = {}, const QString& params = {}, qint16 style = 1);

// ColourText of an RGB colour.
QString colourText(const QColor& colour);

// How the scene windows of a Fakes follow their files: quicker than a desktop needs, so that tests
// wait less. Waiting kWatchSettleMs lets whatever a change made due come.
inline constexpr SceneFileWatcher::Timing kQuickWatch{20, 120, 60, 100};
inline constexpr int kWatchSettleMs = 600;

// One test's own runtime: a fresh RuntimeContext on recording backends, with every outside effect
// replaced: message boxes and file dialogs answer from queues, ending the program is recorded, the
// shell, the power backend, the window layer, the Run dialog, the shut-down dialog and the popup menu
// are recorded, and
// Errlog goes to a folder of the test's own. One at a time.
class Fakes {
public:
    // The context's shell is the recording one, or the test's own (not owned, must outlive this).
    explicit Fakes(ShellBackend* shellBackend = nullptr);
    ~Fakes();
    Fakes(const Fakes&) = delete;
    Fakes& operator=(const Fakes&) = delete;

    QString folder() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Errlog entries without their date and time: "Picture /x/a.pngnot found...".
    QStringList errlogEntries() const;
    // Whether every line has the full form: date and time, ": ", the entry ("...not found...",
    // "Scene ... not reloaded: ..." or "Scene ... is followed by looking at it ..."), CR LF.
    bool errlogWellFormed() const;

    RecordingShellBackend shell;
    RecordingPowerBackend power;
    RecordingWindowLayer windowLayer;
    // Made after the backends above, on them.
    RuntimeContext context;
    ZEMMain& zemMain() { return context.zemMain(); }

    QList<int> endCodes;
    struct RunDialogCall {
        QWidget* owner;
        QString title;
        QString prompt;
    };
    QList<RunDialogCall> runDialogs;
    QList<QWidget*> shutdownDialogs; // the owner each was shown with
    QList<QPoint> popups;

private:
    QTemporaryDir m_dir;
};

// A new scene window on the file, shown and exposed; nullptr when it did not open or show.
ZEMScene* showScene(Fakes& fakes, const QString& path);
// Empties the runtime's per-user settings (through QSettings itself: it caches files, and a file
// removed behind its back may still be read).
void clearRuntimeSettings();
// The scene windows that exist and are not closing.
QList<ZEMScene*> openScenes();
// Deletes every top-level window a test left and runs pending deletions.
void cleanUpWindows();
// Runs deferred deletions now.
void flushDeletions();

} // namespace test
} // namespace zem
