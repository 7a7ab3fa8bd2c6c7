#pragma once

#include <QByteArray>
#include <QFrame>
#include <QFutureWatcher>
#include <QImage>
#include <QTimer>

class QLineEdit;

namespace zem {

// The picture of a picture slot, small, beside the slot's path box: the embedded picture while the
// box shows the placeholder, else the picture of the file the box names. Files are read through the
// picture loader on a worker thread, a moment after typing stops, so that typing stays quick; a
// missing or unreadable file, or none, shows an empty thumbnail and says nothing. Hovering the path
// box shows the whole path.
class PictureThumbnail : public QFrame {
    Q_OBJECT
public:
    PictureThumbnail(QLineEdit* pathBox, QWidget* parent);
    ~PictureThumbnail() override;

    // The picture stored in the scene file, shown while the box holds the placeholder.
    void setEmbeddedPicture(const QByteArray& bytes);

    // What it shows now, scaled to fit; null when empty.
    const QImage& picture() const { return m_picture; }
    // True while a picture is still being read.
    bool loading() const { return m_delay.isActive() || m_watcher.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After each change of what it shows, also to nothing.
    void pictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pathChanged();
    void load();
    void show(const QImage& picture);

    QLineEdit* m_pathBox;
    QByteArray m_embedded;
    QImage m_picture;
    QTimer m_delay;
    QFutureWatcher<QImage> m_watcher;
};

} // namespace zem
