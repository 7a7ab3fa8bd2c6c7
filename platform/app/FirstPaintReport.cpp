#include "platform/app/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace zem {

namespace {

class FirstPaintFilter : public QObject {
public:
    explicit FirstPaintFilter(int fd) : QObject(QCoreApplication::instance()), m_fd(fd) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        // A window whose content is one opaque child gets no paint event of its own: any widget counts.
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
            return false;
        // A window and its children paint in one go, and then the whole is flushed: report once that is done.
        m_done = true;
        QTimer::singleShot(0, this, [this] {
            static const char line[] = "painted\n";
            [[maybe_unused]] const ssize_t written = ::write(m_fd, line, sizeof line - 1);
            ::close(m_fd);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        });
        return false;
    }

private:
    int m_fd;
    bool m_done = false;
};

} // namespace

void reportFirstPaintWhenAsked()
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("ZEM_BENCH_FIRST_PAINT_FD", &ok);
    // Programs started from here must not inherit a descriptor number that means nothing to them.
    qunsetenv("ZEM_BENCH_FIRST_PAINT_FD");
    if (!ok || fd < 0 || !QCoreApplication::instance())
        return;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    QCoreApplication::instance()->installEventFilter(new FirstPaintFilter(fd));
}

} // namespace zem
