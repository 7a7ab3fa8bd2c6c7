"""ZEMEdit's design window, end to end, with and without a window manager: its client area placed at
the scene's rectangle with the sizing border around it, moved by dragging its background and sized by
its border, and the client area's rectangle written back when it closes, by "Exit" or by a
termination signal."""

import os
import signal

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
BORDER = 4


def wait_rect(s, pid, rect):
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if s.geometry(w) == rect), None),
                         what="window at %s" % (rect,))


def drag(s, x0, y0, x1, y1, steps=10):
    s.move_mouse_to(x0, y0)
    s.press(1)
    for i in range(1, steps + 1):
        s.move_mouse_to(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
    s.release(1)


def stored_rect(scene):
    return zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global")[0]


def scene_at(s, name):
    return zt.write_scene(os.path.join(s.tmp, name), {
        "SceneLeft": 1500, "SceneTop": 1200, "SceneWidth": 6000, "SceneHeight": 4500,
        "BGColor": zt.colour_text(NAVY)})


def move_and_size(window_manager):
    with zt.session(window_manager=window_manager) as s:
        scene = scene_at(s, "window.zem")
        editor = s.start([zt.program("ZEMEdit"), scene])
        # The stored rectangle is the client area; the window is it grown by the border.
        window = wait_rect(s, editor.pid, (100 - BORDER, 80 - BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER))
        s.wait_pixel(100 + 200, 80 + 150, NAVY)

        # Its background moves it, like a title bar.
        drag(s, 300, 200, 345, 230)
        zt.wait_until(lambda: s.geometry(window) == (141, 106, 408, 308), what="the window to move")
        # Its bottom-right corner sizes it.
        drag(s, 141 + 407, 106 + 307, 141 + 437, 106 + 322)
        zt.wait_until(lambda: s.geometry(window) == (141, 106, 438, 323), what="the window to grow")

        # Exit from the background menu.
        s.move_mouse_to(300, 250)
        s.xdotool("click", 3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Down", "Down"):  # "Exit", past the Undo and Redo below it
            s.key(key)
        s.key("Return")
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        got = stored_rect(scene)
        check(got == (2175, 1650, 6450, 4725), "written back %s" % (got,))

        # Opened again, the window comes up where it was left.
        editor = s.start([zt.program("ZEMEdit"), scene])
        window = wait_rect(s, editor.pid, (141, 106, 438, 323))
        # A termination signal closes it the normal way: the layout is written.
        drag(s, 300, 200, 270, 185)
        zt.wait_until(lambda: s.geometry(window) == (111, 91, 438, 323), what="the window to move again")
        editor.send_signal(signal.SIGTERM)
        s.wait_exit(editor)
        got = stored_rect(scene)
        check(got == (1725, 1425, 6450, 4725), "written back on SIGTERM %s" % (got,))


def test_without_window_manager():
    move_and_size(False)


def test_with_openbox():
    move_and_size(True)


def test_untouched_scene_keeps_its_rectangle():
    with zt.session(window_manager=True) as s:
        # Twips that are no whole pixel come back unchanged when the window did not move.
        scene = zt.write_scene(os.path.join(s.tmp, "odd.zem"), {
            "SceneLeft": 1507, "SceneTop": 1201, "SceneWidth": 6004, "SceneHeight": 4499})
        editor = s.start([zt.program("ZEMEdit"), scene])
        wait_rect(s, editor.pid, (96, 76, 408, 308))
        editor.send_signal(signal.SIGTERM)
        s.wait_exit(editor)
        check(stored_rect(scene) == (1507, 1201, 6004, 4499), "unchanged: %s" % (stored_rect(scene),))


if __name__ == "__main__":
    zt.run_tests([test_without_window_manager, test_with_openbox, test_untouched_scene_keeps_its_rectangle])
