"""Scene windows of ZEMDSK and ZEMEdit stay on the screens: a stored place off every screen shows on
the nearest one, at its size, again when monitors go, come back or shrink while the programs run, and
the editor writes back the stored place of a window that the user did not move. Monitors are RandR 1.5
monitors of Xvfb's one screen (xrandr --setmonitor); the scale is QT_SCALE_FACTOR."""

import os
import signal

import zemtest as zt
from zemtest import check, wait_until

CLOCK = (250, 250, 40)
BG = (20, 40, 120)
FONT = "DejaVu Sans|True|False|14|False|False"
# The design window's sizing border, in device-independent pixels: its client area, inside the
# border, is where the runtime's window is.
BORDER = 4


def scene(s, name, left, top, width=300, height=200):
    """A scene at (left, top) pixels (15 twips each), with a clock at its top-left corner."""
    clock = dict(ItmLeft=150, ItmTop=150, ItmWidth=2400, ItmHeight=450, ItmType=4, ItmAction=0,
                 ItmTooltip="", ItmString="hh:mm:ss", ItmTextColor=zt.colour_text(CLOCK), ItmFont=FONT)
    return zt.write_scene(os.path.join(s.tmp, name), {
        "SceneLeft": left * 15, "SceneTop": top * 15, "SceneWidth": width * 15, "SceneHeight": height * 15,
        "BGColor": zt.colour_text(BG), "BGPath": ""}, [clock], version=2)


def stored(path):
    return zt.query(path, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global")[0]


def window_of(s, proc):
    return s.wait_window(pid=proc.pid)[0]


def wait_at(s, window, rect, why):
    wait_until(lambda: s.geometry(window) == rect, what="%s: window at %s (is %s)" % (why, rect, s.geometry(window)))


def clock_shows(s, rect):
    """Some pixel of the clock's colour inside rect (x, y, w, h) on the screen."""
    x, y, w, h = rect
    shot = s.screenshot()
    return any(zt.close_colour(shot.pixel(px, py), CLOCK, 40)
               for py in range(y + 5, min(y + h, y + 60)) for px in range(x + 5, min(x + w, x + 200)))


def check_monitors_come_and_go(window_manager):
    with zt.session(window_manager=window_manager) as s:
        s.set_monitors([("left", 0, 0, 640, 1024), ("right", 640, 0, 640, 512)])
        path = scene(s, "right.zem", 800, 100)
        runtime = s.start([s.private_program("ZEMDSK"), path])
        window = window_of(s, runtime)
        wait_at(s, window, (800, 100, 300, 200), "on its monitor")

        # The right monitor goes: the scene comes onto the left one, its right edge on the edge.
        s.set_monitors([("left", 0, 0, 640, 1024)])
        wait_at(s, window, (340, 100, 300, 200), "the right monitor gone")
        wait_until(lambda: clock_shows(s, (340, 100, 300, 200)), what="the clock to show")

        # The editor opens it there too, and writes back what it read.
        editor = s.start([zt.program("ZEMEdit"), path])
        design = window_of(s, editor)
        wait_until(lambda: s.geometry(design)[:2] == (340 - BORDER, 100 - BORDER),
                   what="the design window on the left monitor")
        editor.send_signal(signal.SIGTERM)
        s.wait_exit(editor)
        check(stored(path) == (12000, 1500, 4500, 3000), "the stored place is kept: %s" % (stored(path),))

        # The left monitor shrinks: the scene keeps its size and moves into what is left.
        s.set_monitors([("left", 0, 0, 400, 300)])
        wait_at(s, window, (100, 100, 300, 200), "the left monitor smaller")
        # The right monitor is back: so is the scene, where it was stored.
        s.set_monitors([("left", 0, 0, 640, 1024), ("right", 640, 0, 640, 512)])
        wait_at(s, window, (800, 100, 300, 200), "the right monitor back")
        check(runtime.poll() is None, "the runtime goes on")


def test_monitors_without_window_manager():
    check_monitors_come_and_go(False)


def test_monitors_with_openbox():
    check_monitors_come_and_go(True)


def test_made_at_1x_shown_at_2x():
    """At QT_SCALE_FACTOR 2 the 1280 x 1024 screen is 640 x 512 device-independent pixels: a scene
    made at (900, 700) runs off it, and shows with its right and bottom edges on the screen's."""
    with zt.session() as s:
        path = scene(s, "scaled.zem", 900, 700)
        env = dict(s.env, QT_SCALE_FACTOR="2")
        runtime = s.start([s.private_program("ZEMDSK"), path], env=env)
        window = window_of(s, runtime)
        wait_at(s, window, (680, 624, 600, 400), "the runtime at scale 2")
        wait_until(lambda: clock_shows(s, (680, 624, 600, 400)), what="the clock to show")

        editor = s.start([zt.program("ZEMEdit"), path], env=env)
        design = window_of(s, editor)
        wait_until(lambda: s.geometry(design)[:2] == (680 - 2 * BORDER, 624 - 2 * BORDER),
                   what="the design window at scale 2")
        editor.send_signal(signal.SIGTERM)
        s.wait_exit(editor)
        check(stored(path) == (13500, 10500, 4500, 3000), "the stored place is kept: %s" % (stored(path),))


def test_far_beyond_the_screen_and_moved_in_the_editor():
    """SceneLeft 60000 px on a 1280 px screen: shown at the right edge; once dragged in the editor,
    the place it was dragged to is written."""
    with zt.session() as s:
        path = scene(s, "far.zem", 60000, 300)
        runtime = s.start([s.private_program("ZEMDSK"), path])
        wait_at(s, window_of(s, runtime), (980, 300, 300, 200), "the runtime")
        runtime.terminate()
        s.wait_exit(runtime)

        editor = s.start([zt.program("ZEMEdit"), path])
        design = window_of(s, editor)
        # Its client area as the runtime's window, the border around it partly beyond the edge.
        x, y, w, h = wait_until(
            lambda: (lambda g: g if g[:2] == (980 - BORDER, 300 - BORDER) else None)(s.geometry(design)),
            what="the design window at the right edge")
        s.move_mouse_to(x + 150, y + 150)
        s.press(1)
        for i in range(1, 11):
            s.move_mouse_to(x + 150 - 10 * i, y + 150 + 5 * i)
        s.release(1)
        wait_until(lambda: s.geometry(design)[:2] == (880 - BORDER, 350 - BORDER), what="the design window to move")
        editor.send_signal(signal.SIGTERM)
        s.wait_exit(editor)
        left, top = stored(path)[:2]
        check((left, top) == (880 * 15, 350 * 15), "the moved place is written: %s" % (stored(path),))


if __name__ == "__main__":
    zt.run_tests([test_monitors_without_window_manager, test_monitors_with_openbox, test_made_at_1x_shown_at_2x,
                  test_far_beyond_the_screen_and_moved_in_the_editor])
