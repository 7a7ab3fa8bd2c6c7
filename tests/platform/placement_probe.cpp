// Places frameless tool windows with placeTopLevel and reports where Qt believes they are, for the
// end-to-end placement test. Arguments: [--show-first] x,y,w,h ...
// Each window is titled "probe <n>"; every change of its geometry prints "<n> x y w h".

#include "platform/window/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class Reporter : public QObject {
public:
    Reporter(QWidget* window, int number) : QObject(window), m_window(window), m_number(number)
    {
        window->installEventFilter(this);
    }
    void report()
    {
        const QRect g = m_window->geometry();
        std::printf("%d %d %d %d %d\n", m_number, g.x(), g.y(), g.width(), g.height());
        std::fflush(stdout);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
            report();
        return false;
    }

private:
    QWidget* m_window;
    int m_number;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool showFirst = args.removeAll(u"--show-first"_s) > 0;

    std::vector<std::unique_ptr<QWidget>> windows;
    for (const QString& arg : args) {
        const QStringList v = arg.split(u',');
        if (v.size() != 4)
            return 2;
        const QRect target(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
        auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        const int number = int(windows.size());
        window->setWindowTitle(u"probe %1"_s.arg(number));
        window->setAutoFillBackground(true);
        window->setPalette(QColor::fromHsv(number * 70 % 360, 200, 220));
        new Reporter(window.get(), number);
        if (showFirst) {
            // As the runtime does: shown at the design place, then moved to the scene's.
            window->setGeometry(0, 0, 336, 303);
            window->show();
        }
        zem::placeTopLevel(window.get(), target);
        window->show();
        windows.push_back(std::move(window));
    }
    return app.exec();
}
