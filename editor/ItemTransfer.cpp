/*
 * Brings item rows into the scene from the clipboard, the current selection or dropped URLs. Each
 * source yields a list of rows; paste and duplicate place theirs with moveRows, while drops get
 * their places from DropImport. All of them end in addRows, which checks the geometry and adds the
 * whole list or nothing. Drops arrive through an event filter on the surface and are carried out
 * later from the event loop.
 */
#include "editor/ItemTransfer.h"

#include "editor/Designmode.h"
#include "editor/DropImport.h"
#include "editor/EditCommands.h"
#include "editor/ItemClipboard.h"
#include "editor/SceneDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/Twips.h"
#include "scene/SceneSchema.h"
#include "sceneview/SceneCanvas.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Whether every place and size fits the file's fields.
bool geometryFits(const std::vector<ItemRecord>& rows, int formatVersion)
{
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmLeft), formatVersion);
    for (const ItemRecord& row : rows) {
        for (const auto& value : {row.itmLeft, row.itmTop, row.itmWidth, row.itmHeight}) {
            // A Null place or size passes, as there is no number to check.
            if (value && !range.contains(*value))
                return false;
        }
    }
    return true;
}

QString outsideText(int formatVersion)
{
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmLeft), formatVersion);
    return u"Nothing was added: the items would lie outside the positions and sizes this scene file holds "
           u"(%1 to %2 twips)."_s.arg(range.min)
               .arg(range.max);
}

} // namespace

ItemTransfer::ItemTransfer(Designmode& surface) : QObject(&surface), m_surface(surface)
{
    // The actions belong to the surface, while the connection is tied to this object. The
    // command's bool result is dropped here, because the commands show their own messages.
    const auto bind = [&](const QKeySequence& keys, const QString& text, bool (ItemTransfer::*command)()) {
        auto* action = new QAction(text, &m_surface);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        m_surface.addAction(action);
        connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    bind(QKeySequence::Copy, u"Copy"_s, &ItemTransfer::copySelection);
    bind(QKeySequence::Paste, u"Paste"_s, &ItemTransfer::paste);
    bind(QKeySequence(Qt::CTRL | Qt::Key_D), u"Duplicate"_s, &ItemTransfer::duplicateSelection);

    // Qt delivers drag and drop events only to a widget that accepts drops, so the filter on the
    // next line depends on this.
    m_surface.setAcceptDrops(true);
    m_surface.installEventFilter(this);
}

void ItemTransfer::moveRows(std::vector<ItemRecord>& rows, const std::optional<QPointF>& topLeft, const QPointF& offset)
{
    QPointF delta = offset;
    // A given topLeft replaces offset altogether. Rows at left 300 and 900 with a target of 1500
    // shift by 1200, to 1500 and 2100. The smallest left and the smallest top may come from
    // different rows, and an axis where every value is Null doesn't move.
    if (topLeft) {
        std::optional<qint32> left;
        std::optional<qint32> top;
        for (const ItemRecord& row : rows) {
            if (row.itmLeft)
                left = std::min(left.value_or(*row.itmLeft), *row.itmLeft);
            if (row.itmTop)
                top = std::min(top.value_or(*row.itmTop), *row.itmTop);
        }
        delta = QPointF(left ? topLeft->x() - *left : 0, top ? topLeft->y() - *top : 0);
    }
    // In 64 bits, so that a place far out is refused by the range check rather than wrapped.
    const auto shifted = [](std::optional<qint32>& value, double by) {
        if (!value)
            return;
        // For example, 2147483600 + 150 is clamped to 2147483647, where 32-bit arithmetic would
        // overflow.
        const qint64 moved = qint64(*value) + qint64(std::llround(by));
        value =
            qint32(std::clamp<qint64>(moved, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    };
    for (ItemRecord& row : rows) {
        shifted(row.itmLeft, delta.x());
        shifted(row.itmTop, delta.y());
    }
}

std::optional<std::vector<ItemRecord>> ItemTransfer::selectedRows()
{
    // A copy is sorted, so the document's own selection keeps its order.
    ItemKeys keys = m_surface.document()->selection();
    // In key order, so that copies stack as their originals do.
    std::sort(keys.begin(), keys.end());
    std::vector<ItemRecord> rows;
    for (const ItemKey key : keys) {
        // One row that can't be read gives up the whole list, so a copy or duplicate is never
        // partial.
        Result<ItemRecord> row = m_surface.document()->shownRow(key);
        if (!row) {
            MessageBox::show(&m_surface, row.text());
            return std::nullopt;
        }
        rows.push_back(std::move(*row));
    }
    if (rows.empty())
        return std::nullopt;
    return rows;
}

bool ItemTransfer::copySelection()
{
    const std::optional<std::vector<ItemRecord>> rows = selectedRows();
    if (!rows)
        return false;
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(ItemClipboard::toMimeData(*rows).release());
    return true;
}

bool ItemTransfer::paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Foreign clipboard content is passed over silently; a message appears only when items are
    // present but refused.
    if (!ItemClipboard::holdsItems(data))
        return false;
    QString error;
    std::optional<std::vector<ItemRecord>> rows = ItemClipboard::fromMimeData(data, &error);
    if (!rows) {
        MessageBox::show(&m_surface, error);
        return false;
    }
    moveRows(*rows, m_surface.pointerTwips(), QPointF(kOffsetTwips, kOffsetTwips));
    return addRows(u"Paste"_s, std::move(*rows));
}

bool ItemTransfer::duplicateSelection()
{
    std::optional<std::vector<ItemRecord>> rows = selectedRows();
    if (!rows)
        return false;
    // With no target corner the offset always applies, wherever the pointer is.
    moveRows(*rows, std::nullopt, QPointF(kOffsetTwips, kOffsetTwips));
    return addRows(u"Duplicate"_s, std::move(*rows));
}

bool ItemTransfer::dropUrls(const QList<QUrl>& urls, const QPointF& at)
{
    SceneDocument* document = m_surface.document();
    // eventFilter queues this call, so the scene may have been closed since the drop was accepted.
    if (!document->isOpen())
        return false;
    const double rightEdge = m_surface.sceneTwips().width();
    DropImport::Outcome outcome = DropImport::itemsFor(urls, at, rightEdge, document->formatVersion());
    // The good items are added before the message box opens, so refused URLs don't hold them back.
    // If all were refused, addRows returns false without a message and only the refusals are
    // shown.
    const bool added = addRows(u"Drop"_s, std::move(outcome.rows));
    if (!outcome.refusals.isEmpty())
        MessageBox::show(&m_surface, outcome.refusals.join(u"\n\n"_s));
    return added;
}

bool ItemTransfer::addRows(const QString& text, std::vector<ItemRecord> rows)
{
    SceneDocument* document = m_surface.document();
    if (!document->isOpen() || rows.empty())
        return false;
    // Checked before anything is written: a single row out of range keeps the whole list out.
    if (!geometryFits(rows, document->formatVersion())) {
        MessageBox::show(&m_surface, outsideText(document->formatVersion()));
        return false;
    }
    for (ItemRecord& row : rows)
        row.malformed = {};
    // The new keys are taken with the rows, in one transaction.
    const Result<ItemKeys> added = m_surface.commands()->addItems(text, std::move(rows));
    if (!added) {
        MessageBox::show(&m_surface, added.text());
        return false;
    }
    return true;
}

bool ItemTransfer::eventFilter(QObject* watched, QEvent* event)
{
    // False lets an event go on to its normal handling; true, further down, ends it here.
    if (watched != &m_surface)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Drag-enter and drag-move events derive from QDropEvent, so one cast serves all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    // Never a move: the file manager would delete what the new item links to or launches.
    const Qt::DropActions possible = drop->possibleActions();
    // Copy is preferred to link, and a source that offers only a move ends up with IgnoreAction
    // and is turned away below.
    const Qt::DropAction action = possible & Qt::CopyAction   ? Qt::CopyAction
                                  : possible & Qt::LinkAction ? Qt::LinkAction
                                                              : Qt::IgnoreAction;
    const QList<QUrl> urls = drop->mimeData()->hasUrls() ? drop->mimeData()->urls() : QList<QUrl>();
    if (action == Qt::IgnoreAction || urls.isEmpty() || !m_surface.document()->isOpen()) {
        drop->ignore();
        return true;
    }
    // Set explicitly, because the action proposed by the source could be a move.
    drop->setDropAction(action);
    drop->accept();
    if (type == QEvent::Drop) {
        // The position is relative to the surface, so it is mapped to the canvas first; canvas
        // pixel (40, 20) becomes (600, 300) twips. The queued call below holds its own copies of
        // the position and URLs, since the event is gone by then.
        const QPointF at = m_surface.canvas()->mapFrom(&m_surface, drop->position()) * kTwipsPerPixel;
        // After the drop has ended, so that a message box does not hold up the program it came from.
        QMetaObject::invokeMethod(
            this, [this, urls, at] { dropUrls(urls, at); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace zem
