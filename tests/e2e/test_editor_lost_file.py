"""ZEMEdit when its scene file goes away or its window is placed by someone else, end to end: the file
deleted while it is edited is said at once, a drag after it is kept and goes with the whole scene to a
recovery file, and a termination signal writes the layout there too; a window that another program
moves and sizes after it maps leaves the scene's stored rectangle as it was."""

import os
import signal

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
GREEN = (0, 255, 0)
BORDER = 4


def design_window(s, pid, rect):
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if s.geometry(w) == rect), None),
                         what="design window at %s" % (rect,))


def message_box(s, pid, design):
    """The window of the process that is not the design window: a message box over it."""
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if w != design and s.window_name(w)), None),
                         what="message box")


def message_text(s, box):
    """The text of a message box, copied out of it the way a user would: click it, select all, copy."""
    x, y, _, _ = s.client_rect(box)

    def copy():
        s.move_mouse_to(x + 40, y + 17)
        s.xdotool("click", 1)
        s.key("ctrl+a")
        s.key("ctrl+c")
        return s.clipboard_text()

    return zt.wait_until(copy, what="message text on the clipboard")


def drag(s, x0, y0, x1, y1):
    s.move_mouse_to(x0, y0)
    s.press(1)
    for i in range(1, 11):
        s.move_mouse_to(x0 + (x1 - x0) * i // 10, y0 + (y1 - y0) * i // 10)
    s.release(1)


def stored_rect(scene):
    return zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global")[0]


def test_deleted_file_goes_to_a_recovery_file_on_sigterm():
    with zt.session() as s:
        scene = zt.write_scene(os.path.join(s.tmp, "gone.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": 6000, "SceneHeight": 4500, "BGColor": zt.colour_text(NAVY),
        }, [
            {"ItmType": 1, "ItmLeft": 150, "ItmTop": 300, "ItmWidth": 750, "ItmHeight": 750, "ItmPicEmbedded": -1,
             "ItmPicture": zt.png_bytes(50, 50, GREEN), "ItmTooltip": "kept"},
            {"ItmType": 0, "ItmLeft": 1500, "ItmTop": 1500, "ItmWidth": 750, "ItmHeight": 750},
        ])
        editor = s.start([zt.program("ZEMEdit"), scene])
        design = design_window(s, editor.pid, (-BORDER, -BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER))
        s.wait_pixel(30, 40, GREEN)

        # Another program deletes it: the editor says so at once, and offers Save As... or Close.
        os.remove(scene)
        box = message_box(s, editor.pid, design)
        text = message_text(s, box)
        check(text.startswith('"%s" was deleted, moved or replaced by another program' % scene), "said: %r" % text)
        check('"Save As..."' in text and '"Close"' in text, "the choices are named: %r" % text)
        s.key("Escape")  # neither: go on editing
        zt.wait_until(lambda: box not in s.windows(), what="the message to close")

        # A drag after it is kept on screen, and the whole scene with it goes beside the old name.
        drag(s, 12, 23, 67, 136)
        box = message_box(s, editor.pid, design)
        recovered = os.path.join(s.tmp, "gone (recovered).zem")
        text = message_text(s, box)
        check(text.startswith('The change cannot be saved in "%s": the file was deleted or moved while it was being '
                              'edited.' % scene), "the cause: %r" % text)
        check('was saved in "%s" instead' % recovered in text, "the recovery file is named: %r" % text)
        s.save_screenshot("lost-file-message")
        s.key("Return")
        zt.wait_until(lambda: box not in s.windows(), what="the message to close")
        s.wait_pixel(65 + 25, 133 + 25, GREEN)  # the move stays on screen

        # Logging out ends it with SIGTERM: the layout goes to the recovery file too.
        editor.send_signal(signal.SIGTERM)
        s.wait_exit(editor)
        check(not os.path.exists(scene), "nothing is made under the old name")
        rows = zt.query(recovered, "SELECT Key, ItmLeft, ItmTop, ItmWidth, ItmHeight, ItmTooltip, "
                                   "length(ItmPicture) FROM Items ORDER BY Key")
        check(rows == [(1, 975, 1995, 750, 750, "kept", len(zt.png_bytes(50, 50, GREEN))),
                       (2, 1500, 1500, 750, 750, None, None)], "the recovery file's rows: %s" % rows)
        check(stored_rect(recovered) == (0, 0, 6000, 4500), "its window rectangle %s" % (stored_rect(recovered),))
        checked = s.run([zt.program("zemscene"), "check", recovered], check=False)
        check(checked.returncode == 0, "zemscene check: %s" % checked.stdout.decode())


def test_window_placed_elsewhere_keeps_the_stored_rectangle():
    with zt.session(window_manager=True) as s:
        scene = zt.write_scene(os.path.join(s.tmp, "tiled.zem"), {
            "SceneLeft": 1507, "SceneTop": 1201, "SceneWidth": 6004, "SceneHeight": 4499,
            "BGColor": zt.colour_text(NAVY),
        }, [{"ItmType": 0, "ItmLeft": 1500, "ItmTop": 1500, "ItmWidth": 750, "ItmHeight": 750}])
        editor = s.start([zt.program("ZEMEdit"), scene])
        design = design_window(s, editor.pid, (96, 76, 408, 308))
        # As a tiling manager would: somewhere else, at another size, once the window has mapped.
        s.xdotool("windowmove", "--sync", design, 640, 0)
        s.xdotool("windowsize", "--sync", design, 640, 1024)
        zt.wait_until(lambda: s.geometry(design)[2:] == (640, 1024), what="the window to be tiled")
        s.wait_pixel(640 + 300, 500, NAVY)

        # Closed without the user moving it: "Exit" on the background menu.
        s.move_mouse_to(640 + 300, 500)
        s.xdotool("click", 3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Down", "Down", "Return"):  # "Exit", above Undo and Redo
            s.key(key)
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        check(stored_rect(scene) == (1507, 1201, 6004, 4499), "the stored rectangle: %s" % (stored_rect(scene),))
        check(zt.query(scene, "SELECT ItmLeft, ItmTop FROM Items") == [(1500, 1500)], "the item as it was")


if __name__ == "__main__":
    zt.run_tests([test_deleted_file_goes_to_a_recovery_file_on_sigterm,
                  test_window_placed_elsewhere_keeps_the_stored_rectangle])
