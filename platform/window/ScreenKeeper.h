#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

class QScreen;
class QWidget;

namespace zem {

// Keeps a top-level window on the screens: it shows the window at its stored rectangle, or where
// fitOnScreens puts it, and checks again whenever a screen is added, removed or changes its
// available area. While the window stays where it was put, a check starts from the stored rectangle
// again (a monitor plugged back in gets its window back); once the user moved or sized it, from
// where the user left it. With a frame, the stored rectangle and the checks are of what lies inside
// it. A child of its window; made by placeOnScreen.
class ScreenKeeper : public QObject {
    Q_OBJECT
public:
    explicit ScreenKeeper(QWidget* window);

    // The keeper of a window, or nullptr when it was never placed on screen.
    static ScreenKeeper* of(const QWidget* window);

    void place(const QRect& stored, const QMargins& frame = {});
    QRect stored() const { return m_stored; }
    // False while the window is where the keeper last put it.
    bool movedByUser() const;
    // The rectangle the caller stored while the window is unmoved, else where the window is.
    QRect rectangleToStore() const;

private:
    void watch(QScreen* screen);
    void screensChanged();
    void check();

    // The window's rectangle less its frame.
    QRect inside() const;
    void placeInside(const QRect& inside);

    QWidget* m_window;
    QMargins m_frame;
    QRect m_stored;
    QRect m_placed; // inside the frame
    mutable bool m_moved = false;
    QTimer m_pending; // one check for a burst of screen changes, once Qt has settled them
};

} // namespace zem
