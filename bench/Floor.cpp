// The floor for the start-up figure: the least a Qt program can do to show the same scene, a frameless
// window with N picture labels whose pictures are already in memory (drawn, not read from files).
// Reports its first paint the way ZEMDSK does.
//   zem_bench_floor N [PIXELS]
// PIXELS is the raw file the scene generator writes beside a mixed scene; it is mapped, not decoded.
// Without it the pictures are drawn at start.
#include "bench/BenchLayout.h"

#include "platform/app/FirstPaintReport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <vector>

using namespace zem::bench;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zem::reportFirstPaintWhenAsked();
    bool ok = false;
    const int count = argc >= 2 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || count < 0 || argc > 3) {
        std::fprintf(stderr, "usage: zem_bench_floor N [PIXELS]\n");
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
        label->show();
    }
    window.show();
    return app.exec();
}
