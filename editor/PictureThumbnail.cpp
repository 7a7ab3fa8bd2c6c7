/*
 * Shows a small preview of the picture a path box names. A text change reaches pathChanged(),
 * which either clears the preview at once or restarts a delay timer. When the timer runs out,
 * load() has a pool thread read and scale the picture, and the future watcher brings the result
 * back to the widget's thread for show().
 */
#include "editor/PictureThumbnail.h"

#include "platform/app/CommandLine.h"
#include "platform/graphics/PictureLoader.h"
#include "scene/SceneTypes.h"

#include <QLineEdit>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace zem {

namespace {

// Long enough to skip the keystrokes of a path being typed.
constexpr int kTypingPauseMs = 300;
// Thumbnails are kept at this size at most; painting scales them down further.
constexpr int kThumbnailSide = 128;

// Called on the worker thread, where QImage may be used. Small pictures are not enlarged; one of
// 1024 by 512 becomes 128 by 64.
QImage thumbnailOf(const Picture& picture)
{
    if (!picture.loaded() || picture.image.isNull())
        return QImage();
    if (picture.image.width() <= kThumbnailSide && picture.image.height() <= kThumbnailSide)
        return picture.image;
    return picture.image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

PictureThumbnail::PictureThumbnail(QLineEdit* pathBox, QWidget* parent) : QFrame(parent), m_pathBox(pathBox)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_delay.setSingleShot(true);
    m_delay.setInterval(kTypingPauseMs);
    connect(&m_delay, &QTimer::timeout, this, &PictureThumbnail::load);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        // A result that a later change has overtaken is dropped.
        if (m_watcher.future().isValid() && m_watcher.future().resultCount() > 0 && !m_delay.isActive())
            show(m_watcher.result());
    });
    connect(m_pathBox, &QLineEdit::textChanged, this, &PictureThumbnail::pathChanged);
    // The box may already hold a path, for which no change signal will come.
    pathChanged();
}

PictureThumbnail::~PictureThumbnail() = default;

void PictureThumbnail::setEmbeddedPicture(const QByteArray& bytes)
{
    // Stored before pathChanged() runs, which tests whether there are bytes for the placeholder.
    m_embedded = bytes;
    pathChanged();
}

void PictureThumbnail::pathChanged()
{
    const QString text = m_pathBox->text();
    m_pathBox->setToolTip(text);
    if (text.trimmed().isEmpty() || (text == embeddedPlaceholder() && m_embedded.isEmpty())) {
        m_delay.stop();
        // An empty future detaches the watcher from a load still running, so its late result
        // cannot refill the cleared preview.
        m_watcher.setFuture(QFuture<QImage>());
        show(QImage());
        return;
    }
    // Starting an active timer restarts it, so a run of keystrokes leads to one load after the
    // last.
    m_delay.start();
}

void PictureThumbnail::load()
{
    const QString text = m_pathBox->text();
    const bool embedded = text == embeddedPlaceholder();
    const QString path = trimSpaces(text);
    const QByteArray bytes = m_embedded;
    // QPromise can only be moved; the shared pointer keeps the lambda copyable.
    auto promise = std::make_shared<QPromise<QImage>>();
    // Watching the new future also drops the result of an earlier load.
    m_watcher.setFuture(promise->future());
    promise->start();
    // The worker owns copies of what it reads; the thumbnail may be gone before it ends.
    QThreadPool::globalInstance()->start([promise, embedded, path, bytes] {
        promise->addResult(thumbnailOf(embedded ? loadPictureBytes(bytes) : loadPictureFile(path)));
        promise->finish();
    });
}

void PictureThumbnail::show(const QImage& picture)
{
    m_picture = picture;
    update();
    emit pictureShown();
}

QSize PictureThumbnail::sizeHint() const
{
    // Square, as tall as a text box in the dialog's font.
    const int side = fontMetrics().height() + 2 * frameWidth() + 4;
    return QSize(side, side);
}

QSize PictureThumbnail::minimumSizeHint() const
{
    return sizeHint();
}

void PictureThumbnail::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    const QRect room = contentsRect().adjusted(1, 1, -1, -1);
    QSize size = m_picture.size();
    // Only ever scaled down: a picture of 128 by 64 in a room of 20 by 20 is drawn at 20 by 10,
    // centred.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(room.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

} // namespace zem
