// The floors for the start-up figure: the least a Qt program can do to show the same scene, a frameless
// window with N picture labels whose pictures are already in memory (drawn, not read from files),
// each with a tooltip and mouse tracking as scene items have, and one text laid out as a scene's
// first caption is. With --canvas, one widget paints the N pictures itself: the physical limit.
// Reports its first paint the way ZEMDSK does.
//   zem_bench_floor [--canvas] N [PIXELS]
// PIXELS is the raw file the scene generator writes beside a mixed scene; it is mapped, not decoded.
// Without it the pictures are drawn at start.
#include "bench/BenchLayout.h"

#include "platform/app/FirstPaintReport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <vector>

using namespace zem::bench;

namespace {

// One widget drawing every picture: no per-item widget at all.
class CanvasFloor : public QWidget {
public:
    CanvasFloor(std::vector<QPixmap> pixmaps)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_pixmaps(std::move(pixmaps))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x20, 0x30, 0x48));
        for (size_t i = 0; i < m_pixmaps.size(); ++i)
            painter.drawPixmap(itemRect(int(i)).topLeft(), m_pixmaps[i]);
    }

private:
    std::vector<QPixmap> m_pixmaps;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zem::reportFirstPaintWhenAsked();
    const bool canvas = argc >= 2 && qstrcmp(argv[1], "--canvas") == 0;
    if (canvas) {
        --argc;
        ++argv;
    }
    bool ok = false;
    const int count = argc >= 2 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || count < 0 || argc > 3) {
        std::fprintf(stderr, "usage: zem_bench_floor [--canvas] N [PIXELS]\n");
        return 2;
    }
    constexpr qsizetype kPictureBytes = qsizetype(kIconPixels) * kIconPixels * 4;
    QFile pixels;
    const uchar* mapped = nullptr;
    if (argc == 3 && count > 0) {
        pixels.setFileName(QString::fromLocal8Bit(argv[2]));
        if (!pixels.open(QIODevice::ReadOnly) || pixels.size() < count * kPictureBytes ||
            !(mapped = pixels.map(0, count * kPictureBytes))) {
            std::fprintf(stderr, "zem_bench_floor: cannot map %s\n", argv[2]);
            return 1;
        }
    }
    std::vector<QImage> pictures;
    pictures.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (mapped)
            pictures.emplace_back(mapped + i * kPictureBytes, kIconPixels, kIconPixels,
                                  QImage::Format_ARGB32_Premultiplied);
        else
            pictures.push_back(itemPicture(i));
    }

    if (canvas) {
        std::vector<QPixmap> pixmaps;
        pixmaps.reserve(pictures.size());
        for (const QImage& picture : pictures)
            pixmaps.push_back(QPixmap::fromImage(picture));
        CanvasFloor floor(std::move(pixmaps));
        floor.setGeometry(kWindowPixels);
        floor.show();
        return app.exec();
    }

    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x30, 0x48));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(kWindowPixels);
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(&window);
        label->setPixmap(QPixmap::fromImage(pictures[size_t(i)]));
        label->setGeometry(itemRect(i));
        label->setToolTip(QStringLiteral("Item %1").arg(i));
        label->setMouseTracking(true);
        label->show();
    }
    // A scene shows texts too: one caption laid out and drawn, word-wrapped, as the first label is.
    if (count > 0) {
        auto* caption = new QLabel(QStringLiteral("Caption 0"), &window);
        caption->setWordWrap(true);
        caption->setGeometry(itemRect(0).adjusted(0, 0, 60, 0));
        caption->show();
    }
    window.show();
    return app.exec();
}
