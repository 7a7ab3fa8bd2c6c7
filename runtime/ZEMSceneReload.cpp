// Reading a scene window's file, at the start and each time the file changes.
#include "runtime/ZEMScene.h"

#include "platform/log/ErrorLog.h"
#include "platform/window/WindowLayer.h"
#include "runtime/RowQueue.h"
#include "runtime/RuntimeContext.h"
#include "runtime/SceneFileWatcher.h"
#include "scene/SceneTypes.h"
#include "sceneview/ItemPictures.h"
#include "sceneview/SceneCanvas.h"

#include <QCursor>
#include <QTimer>

#include <thread>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Rows up to this much are held from the first reading to the building; beyond, only their pictures'
// sources are, and the rows are read a second time while building.
constexpr size_t kMaxHeldRowBytes = size_t(64) << 20;
// How long a reload waits for another program's commit before it tries again later.
constexpr int kReloadBusyTimeoutMs = 100;
constexpr int kBusyRetryMs = 250;

size_t heldBytes(const ItemRecord& row)
{
    size_t bytes = sizeof(ItemRecord);
    for (const std::optional<QString>* text :
         {&row.itmTooltip, &row.itmPath, &row.itmString, &row.itmHPath, &row.itmLPath, &row.itmTextColor,
          &row.itmHTextColor, &row.itmFont, &row.itmLaunchPath, &row.itmLaunchParams, &row.itmPassword}) {
        if (*text)
            bytes += size_t((*text)->size()) * sizeof(QChar);
    }
    for (const std::optional<QByteArray>* picture : {&row.itmPicture, &row.itmHPicture, &row.itmLPicture}) {
        if (*picture)
            bytes += size_t((*picture)->size());
    }
    return bytes;
}

bool isTextRow(const ItemRecord& row)
{
    return row.itmType && (*row.itmType == qint16(ItemType::Text) || *row.itmType == qint16(ItemType::TimeDate) ||
                           *row.itmType == qint16(ItemType::SystemInfo));
}

QString reloadFailureText(FailureCause failure)
{
    switch (failure) {
    case FailureCause::Missing:
        return u" not reloaded: the file is gone..."_s;
    case FailureCause::NotAScene:
        return u" not reloaded: it is no longer a scene file this program reads..."_s;
    default:
        return u" not reloaded: the file is damaged or cannot be read..."_s;
    }
}

} // namespace

ZEMScene::HandlerScope::HandlerScope(ZEMScene& scene) : m_scene(&scene)
{
    ++scene.m_handlerDepth;
}

ZEMScene::HandlerScope::~HandlerScope()
{
    if (!m_scene || --m_scene->m_handlerDepth > 0 || !m_scene->m_reloadWaiting)
        return;
    m_scene->m_reloadWaiting = false;
    // From the event loop: the handler that held this may still have work after it.
    QTimer::singleShot(0, m_scene.data(), &ZEMScene::reloadDue);
}

Result<GlobalRecord> ZEMScene::readState(SceneReader& reader)
{
    // Whatever fails once the snapshot is held is a file that cannot be read as it stands.
    const auto fail = [&](const Failure& failure, FailureCause cause) -> Result<GlobalRecord> {
        reader.endSnapshot();
        m_pictures.reset();
        m_rows = std::deque<ItemRecord>();
        return Failure{failure.text, cause};
    };
    if (const Result<void> snapshot = reader.beginSnapshot(); !snapshot)
        return fail(snapshot.failure(), snapshot.cause());
    Result<GlobalRecord> global = reader.readGlobal();
    if (!global)
        return fail(global.failure(), FailureCause::Damaged);
    // Every row's picture sources first, so that the pictures decode on worker threads while the
    // window is set up and the elements are built.
    m_pictures = std::make_unique<ItemPictures>(true, &m_pictureCache);
    m_rows = std::deque<ItemRecord>();
    m_rowCount = 0;
    m_streamRows = false;
    m_withTexts = false;
    size_t held = 0;
    const Result<void> read = reader.visitItems([&](ItemRecord& row) {
        m_pictures->addRow(row);
        m_withTexts = m_withTexts || isTextRow(row);
        ++m_rowCount;
        if (!m_streamRows) {
            held += heldBytes(row);
            m_streamRows = held > kMaxHeldRowBytes;
            if (m_streamRows)
                m_rows = std::deque<ItemRecord>();
            else
                m_rows.push_back(std::move(row));
        }
        return true;
    });
    if (!read)
        return fail(read.failure(), FailureCause::Damaged);
    m_pictureCache.beginBuild();
    m_pictures->start();
    // Held rows need the file no more; streamed ones are read again from the same state.
    if (!m_streamRows)
        reader.endSnapshot();
    return global;
}

Result<void> ZEMScene::readAndBuild()
{
    // The reader thread hands its rows over in chunks; the pictures start decoding once every row's
    // sources are known.
    m_pictures = std::make_unique<ItemPictures>(true, &m_pictureCache);
    m_pictureCache.beginBuild();
    RowQueue queue;
    Result<void> read = Failure{};
    std::thread reader([this, &queue, &read] {
        read = m_data1->visitItems([&queue](ItemRecord& row) {
            queue.push(std::move(row));
            return true;
        });
        queue.close();
    });
    ApplySceneSettings();
    m_display = readDisplayOptions(m_path);
    applyDesktopLayer();
    m_rowCount = 0;
    m_withTexts = false;
    buildRows([this, &queue](const std::function<void(ItemRecord&)>& build) {
        for (std::vector<ItemRecord> rows = queue.take(); !rows.empty(); rows = queue.take()) {
            for (ItemRecord& row : rows) {
                if (!m_withTexts && isTextRow(row)) {
                    m_withTexts = true;
                    m_context.zemMain().startFontSetUp();
                }
                ++m_rowCount;
                m_pictures->addRow(row);
                build(row);
            }
        }
    });
    m_pictures->start();
    reader.join();
    if (read) {
        attachPictures();
    } else {
        discardBuildLog();
        m_pictures.reset();
    }
    m_data1->endSnapshot();
    m_pictureCache.endBuild();
    settleShape();
    if (!read)
        return Failure{read.text(), FailureCause::Damaged};
    return read;
}

Result<void> ZEMScene::buildState()
{
    // With no rows the window shows only its background.
    if (m_rowCount > 0)
        BuildItems();
    m_data1->endSnapshot();
    m_pictures.reset();
    m_rows = std::deque<ItemRecord>();
    m_pictureCache.endBuild();
    settleShape();
    if (!m_streamError.isEmpty())
        return Failure{m_streamError, FailureCause::Damaged};
    return {};
}

void ZEMScene::reloadDue()
{
    // Due reloads come from the event loop, so never in the middle of HoverItem or a build, which do
    // not yield to it; an action, a menu or a dialog of this window may, and is waited for.
    if (m_closing)
        return;
    if (m_handlerDepth > 0) {
        m_reloadWaiting = true;
        return;
    }
    reloadScene();
}

void ZEMScene::reloadScene()
{
    if (m_closing || !m_data1)
        return;
    if (m_watcher)
        m_watcher->markSeen();
    Result<std::unique_ptr<SceneReader>> reader = openSceneForReading(m_file, kReloadBusyTimeoutMs);
    if (!reader) {
        reloadFailed(reader.cause());
        return;
    }
    const Result<GlobalRecord> global = readState(**reader);
    if (!global) {
        reloadFailed(global.cause());
        return;
    }
    m_failuresLogged.clear();
    m_data1 = std::move(*reader);
    m_global = *global;
    if (m_withTexts)
        m_context.zemMain().startFontSetUp();
    clearState();
    ApplySceneSettings();
    const bool built = buildState().ok();
    ++m_reloads;
    hoverUnderPointer();
    QTimer::singleShot(0, this, [this] {
        ItemPictures::decodeLater(m_deferred);
        m_deferred.clear();
    });
    // Rows that could not be read a second time leave the state part-built until the next change.
    if (!built)
        reloadFailed(FailureCause::Damaged);
}

bool ZEMScene::switchToFile(const QString& path)
{
    if (m_closing)
        return false;
    const ScenePath file(path);
    const FileStamp seen = fileStamp(file.text());
    if (!openSceneForReading(file))
        return false;
    m_path = path;
    m_file = file;
    setWindowTitle(path);
    saveDisplayOptions(path, m_display);
    delete m_watcher;
    m_watcher = new SceneFileWatcher(m_file, seen, m_context.watchTiming(), this);
    connect(m_watcher, &SceneFileWatcher::due, this, &ZEMScene::reloadDue);
    const int before = m_reloads;
    reloadScene();
    return m_reloads > before;
}

void ZEMScene::reloadFailed(FailureCause failure)
{
    if (failure == FailureCause::Locked) {
        // Another program is committing: not a failure, only not yet.
        if (m_watcher)
            m_watcher->retryLater(kBusyRetryMs);
        return;
    }
    if (m_failuresLogged.contains(failure))
        return;
    m_failuresLogged.append(failure);
    ErrorLog::append(u"Scene "_s, m_path, reloadFailureText(failure));
}

void ZEMScene::hoverUnderPointer()
{
    // The item under a resting pointer lights up as if the pointer had just moved onto it.
    if (!m_canvas->underMouse())
        return;
    const QPoint at = m_canvas->mapFromGlobal(m_context.windowLayer().pointerPosition().value_or(QCursor::pos()));
    CanvasMouse event;
    if (const CanvasElement* element = m_canvas->elementAt(at)) {
        event.family = element->family();
        event.index = element->index();
        event.elementId = element->id();
    }
    canvasMoved(event);
}

} // namespace zem
