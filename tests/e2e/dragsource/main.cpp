// A drag source for end-to-end tests: a small window at the given place that, when pressed, drags
// the URLs of its arguments over XDND as a file manager does. It prints "ready" once shown and
// "dropped <action>" when the drag ends.
//
// Usage: zem_dragsource X Y FILE-OR-URL...

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : QWidget(nullptr, Qt::FramelessWindowHint), m_urls(std::move(urls)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xff, 0x80, 0x00)); }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("dropped %s\n", action == Qt::IgnoreAction ? "nothing" : "copy");
        std::fflush(stdout);
        // Keeps running: the target may still ask for the data after the drop, as file managers do.
    }

    void showEvent(QShowEvent*) override
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: zem_dragsource X Y FILE-OR-URL...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& arg : args.mid(3)) {
        const QUrl url(arg);
        urls.append(url.scheme().size() > 1 ? url : QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()));
    }
    DragSource source(urls);
    source.setGeometry(args[1].toInt(), args[2].toInt(), 80, 60);
    source.show();
    return app.exec();
}
