#pragma once

#include "platform/graphics/PictureLoader.h"
#include "platform/settings/DisplaySettings.h"
#include "runtime/ItemEntry.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneReader.h"
#include "scene/SceneRecords.h"
#include "sceneview/CanvasFamily.h"
#include "sceneview/CanvasMouse.h"
#include "sceneview/CaptionClock.h"
#include "sceneview/PictureCache.h"
#include "sceneview/SystemCaptions.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zem {

class ItemPictures;
class RuntimeContext;
class SceneCanvas;
class SceneFileWatcher;

// A scene window: borderless, out of the task bar, showing one scene file with its items. It holds
// the file open for reading for as long as it lives, and nothing of it is saved when it closes.
// It follows its file: once the file changes, it reads it again and shows what it holds now, in
// place; a file it cannot read keeps the last state shown. Created only by
// ZEMMain::OpenSceneWindow, with the program's context, which must outlive it.
class ZEMScene : public QWidget {
    Q_OBJECT
public:
    explicit ZEMScene(RuntimeContext& context, QWidget* parent = nullptr);
    ~ZEMScene() override;

    // Loads the scene file and leaves the window visible. False when the file is not a usable scene:
    // the user has been told in one message, the window never shows and is deleted later, and the
    // program ends when no other window is open.
    bool InitMe(const QString& path);
    void RunDlg(const QString& title, const QString& prompt);

    void ApplySceneSettings();
    void BuildItems();
    // Reads the file again and shows its state now, as InitMe shows it; what cannot be read leaves
    // the state shown as it is, with one error-log line for each kind of failure until a reload
    // succeeds. Changes of the file call it by themselves, never inside DoItemAction or a menu or
    // dialog opened from this window: those finish first.
    void reloadScene();
    // Reloads that succeeded.
    int reloads() const { return m_reloads; }
    // From now on shows and follows another file, a copy of its own (the same scene): its display
    // options go with it. Reads it as a reload does; false, with the state shown kept, when it cannot.
    bool switchToFile(const QString& path);
    SceneFileWatcher* fileWatcher() const { return m_watcher; }
    void HoverItem(int index);
    void DoItemAction(int index);
    void Timer1_Timer();

    void picctrl_DblClick(int index);
    void labelctrl_DblClick(int index);
    void tdctrl_DblClick(int index);
    void sysctrl_DblClick(int index);
    void anictrl_DblClick(int index);
    void anictrl2_DblClick(int index);
    void anictrl3_DblClick(int index);

    void picctrl_MouseMove(int index);
    void anictrl_MouseMove(int index);
    void anictrl2_MouseMove(int index);
    void anictrl3_MouseMove(int index);
    void labelctrl_MouseMove(int index);
    void tdctrl_MouseMove(int index);
    void sysctrl_MouseMove(int index);
    void Form_MouseMove();
    void Form_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& globalPos);

    const std::vector<ItemEntry>& itemTable() const { return m_itemTable; }
    int hoveredIndex() const { return m_hoveredIndex; }
    // The element arrays, as families of the window's one canvas.
    const CanvasFamily& picctrl() const;
    const CanvasFamily& anictrl() const;
    const CanvasFamily& anictrl2() const;
    const CanvasFamily& anictrl3() const;
    const CanvasFamily& labelctrl() const;
    const CanvasFamily& tdctrl() const;
    // System Info labels, kept current by Timer1 with the tdctrl captions.
    const CanvasFamily& sysctrl() const;
    const SystemCaptions& systemCaptions() const { return m_systemCaptions; }
    SceneCanvas* canvas() const { return m_canvas; }
    // Ticks only when a caption can change; a window without time/date items never starts it.
    CaptionClock* Timer1() const { return m_timer1; }

    QString scenePath() const { return m_path; }
    const ScenePath& sceneFile() const { return m_file; }
    QColor backgroundColour() const;
    const QImage& backgroundPicture() const { return m_backPicture; }
    // True once the window has closed or refused its file; it is then only waiting to be deleted.
    bool isClosing() const { return m_closing; }

    // How the window sits on the desktop (ZEMSceneLayer.cpp): read from the settings for its file
    // when it opens, changed by the menu, which also stores the change for the next time.
    const DisplayOptions& displayOptions() const { return m_display; }
    void setDisplayOptions(const DisplayOptions& options);
    // Applies the display options to the window: below other windows, on all workspaces, and a
    // transparent background, translucent under a compositor (its input region the opaque pixels)
    // or shaped to its opaque pixels without one. A scene loaded again into the window calls this
    // again. A change of translucency makes the window's native window anew.
    void applyDesktopLayer();
    // Where the window shows and takes clicks while its background is transparent: its opaque
    // pixels, or all of it when it has none (it then keeps its colour, so that it can be seen and its
    // menu reached); empty while it is not transparent.
    QRegion opaqueShape() const;
    bool isTranslucent() const { return testAttribute(Qt::WA_TranslucentBackground); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The Global row's window rectangle in pixels, a size no window can have made the least one; its
    // first use writes one Errlog line naming the values.
    QRect storedRectangle();
    // The canvas families, in the order the window creates them.
    enum class Family { picctrl, anictrl, anictrl2, anictrl3, labelctrl, tdctrl, sysctrl };

    void refuseScene(const QString& error);
    void closeScene();
    void openSceneOfItem(const QString& path);
    void activateAnimation(int index);
    void setBusyPointer(bool busy);
    void canvasDoubleClicked(const CanvasMouse& event);
    void canvasMoved(const CanvasMouse& event);
    void canvasReleased(const CanvasMouse& event);
    void canvasFirstPainted();
    void canvasAreaChanged(const QRect& area);
    void updateShape();
    // The shape taken now, after the elements were built (ZEMSceneLayer.cpp).
    void settleShape();
    const ItemEntry* entryAt(int index) const;
    int tagOf(Family family, int index) const;
    void setShown(Family family, int index, bool shown);
    void setTextColour(Family family, int index, const QColor& colour);
    void logMissingSystemValues(const std::vector<MissingSystemValue>& missing);

    // Reading and reloading (ZEMSceneReload.cpp).
    Result<GlobalRecord> readState(SceneReader& reader);
    Result<void> buildState();
    void clearState();
    void reloadDue();
    void reloadFailed(FailureCause failure);
    void hoverUnderPointer();
    // Held by every handler that may run a nested event loop: a reload due meanwhile waits for it.
    class HandlerScope {
    public:
        explicit HandlerScope(ZEMScene& scene);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        QPointer<ZEMScene> m_scene; // the handler may have closed the window
    };

    // Building one row (ZEMSceneItems.cpp).
    void buildElements(const ItemRecord& row, int entryIndex);
    void buildPictureItem(const ItemRecord& row, int entryIndex, bool withPicture);
    void buildAnimation(const ItemRecord& row, int entryIndex);
    void buildLabel(const ItemRecord& row, int entryIndex, Family family);
    void fillEntry(const ItemRecord& row, ItemEntry& entry);
    // True or false when the outcome is known at once; nullopt for a picture taken later.
    std::optional<bool> loadSlot(Family family, int element, const ItemRecord& row, int entryIndex, int slot,
                                 bool emptyPathIsNoPicture);
    // Builds every row that rows hands to the function it is given; then the pictures go in and the
    // build's error-log lines are written (attachPictures), or both are dropped (discardBuildLog).
    void buildRows(const std::function<void(const std::function<void(ItemRecord&)>&)>& rows);
    void attachPictures();
    void discardBuildLog();
    // The first reading: rows read on a worker thread while the window is set up and built.
    Result<void> readAndBuild();
    bool placeElement(Family family, int element, const ItemRecord& row);
    bool setTooltip(Family family, int element, const ItemRecord& row);
    bool setFontFrom(Family family, int element, const ItemRecord& row);
    void step(bool succeeded);
    void stepSlot(std::optional<bool> succeeded);

    RuntimeContext& m_context;
    QString m_path;   // as it was given, for the window's title and messages
    ScenePath m_file; // the file it names
    std::unique_ptr<SceneReader> m_data1;
    GlobalRecord m_global; // the current Global row
    // The Items rows in the order the file gives them, until built; a deque grows without moving them.
    std::deque<ItemRecord> m_rows;
    size_t m_rowCount = 0;
    bool m_streamRows = false; // too many to hold: BuildItems reads them again from m_data1
    bool m_withTexts = false;
    QString m_streamError; // why reading the rows again failed
    // The rows' pictures, decoding on worker threads while the window is set up and the elements are
    // built. Mouse-over and activated pictures are decoded after the first paint (m_deferred).
    std::unique_ptr<ItemPictures> m_pictures;
    std::vector<CanvasPicture> m_deferred;
    PictureCache m_pictureCache;    // the items' pictures, from one state shown to the next
    PictureCache m_backgroundCache; // and the background
    QHash<QString, QFont> m_fonts;  // one font per FontSpec text: labels of one font share it

    OleColour m_backColour;
    QImage m_backPicture;

    SceneCanvas* m_canvas = nullptr;
    CaptionClock* m_timer1 = nullptr;

    std::vector<ItemEntry> m_itemTable;
    int m_hoveredIndex = -1;
    QString m_rememberedPath; // the picture path an error-log entry names while items are built
    struct PendingSlot {
        int entryIndex;
        int slot;
        Family family;
        int element;
        PictureSource source;
    };
    std::vector<PendingSlot> m_pendingSlots; // the pictures of the elements built, in order
    struct LogStep {
        QString path;
        int pendingSlot; // -1: failed; otherwise logged when that slot's picture fails
    };
    std::vector<LogStep> m_buildLog; // the error-log lines of the build, in order
    DateTimeLocale m_locale;         // built once: ticks must stay cheap
    CaptionPeriod m_captionPeriod = CaptionPeriod::Never;
    SystemCaptions m_systemCaptions;
    QCursor m_restoreCursor;
    bool m_closing = false;

    SceneFileWatcher* m_watcher = nullptr;
    int m_handlerDepth = 0;
    bool m_reloadWaiting = false;
    int m_reloads = 0;
    QList<FailureCause> m_failuresLogged; // since the last state read
    bool m_rectangleLogged = false;       // a stored place or size that cannot show, said once
    DisplayOptions m_display;
    bool m_allWorkspacesApplied = false;
    bool m_mapped = false;          // the native window has been exposed once
    bool m_shaped = false;          // a mask or an input region is set
    QRegion m_shape;                // the canvas's opaque pixels, while the background is transparent
    QRegion m_shapeStale;           // where they changed since m_shape was taken
    QTimer* m_shapeTimer = nullptr; // one new shape for the changes of one turn of the event loop
};

} // namespace zem
