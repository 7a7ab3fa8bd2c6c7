"""ZEMEdit's design surface, end to end: a scene shown as the runtime shows it, "Picture not found: "
for a missing picture, dragging elements into place, deleting, and the layout written on "Exit"."""

import os

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
YELLOW = (255, 255, 0)
GREEN = (0, 255, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BORDER = 4  # the design window's sizing border, in pixels
TITLE = "ZEM Desktop Scene Editor"


def click(s, x, y, button=1):
    s.move_mouse_to(x, y)
    s.xdotool("click", button)


def message_text(s, box):
    """The text of a message box, copied out of it the way a user would: click it, select all, copy."""
    x, y, _, _ = s.client_rect(box)

    def copy():
        click(s, x + 40, y + 17)
        s.key("ctrl+a")
        s.key("ctrl+c")
        return s.clipboard_text()

    return zt.wait_until(copy, what="message text on the clipboard")


def wait_box(s, pid):
    """The one window of the process while a message box shows (the design window is not up yet,
    or is the larger of two)."""
    def box():
        ws = [(w, s.geometry(w)) for w in s.windows(pid=pid)]
        small = [w for w, g in ws if g[2] < 600 and g[3] < 200 and s.window_name(w)]
        return small[0] if small else None
    return zt.wait_until(box, what="message box")


def wait_design_window(s, pid, rect):
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if s.geometry(w) == rect), None),
                         what="design window at %s" % (rect,))


def window_gone(s, window):
    return window not in s.windows()


def test_scene_shown_as_the_runtime_shows_it():
    with zt.session() as s:
        d = s.tmp
        missing = os.path.join(d, "missing.bmp")
        scene = zt.write_scene(os.path.join(d, "shown.zem"), {
            "SceneLeft": 1500, "SceneTop": 1200, "SceneWidth": 6000, "SceneHeight": 4500,
            "BGColor": zt.colour_text(NAVY), "BGEmbedded": 0,
            "BGPath": zt.write_png(os.path.join(d, "bg.png"), 60, 40, YELLOW),
        }, [
            {"ItmType": 0, "ItmLeft": 1500, "ItmTop": 1200, "ItmWidth": 750, "ItmHeight": 600},
            {"ItmType": 1, "ItmLeft": 3000, "ItmTop": 300, "ItmWidth": 1500, "ItmHeight": 1500, "ItmPicEmbedded": 0,
             "ItmPath": zt.write_png(os.path.join(d, "green.png"), 30, 20, GREEN)},
            {"ItmType": 1, "ItmLeft": 4500, "ItmTop": 300, "ItmWidth": 10, "ItmHeight": 10, "ItmPicEmbedded": -1,
             "ItmPicture": zt.png_bytes(20, 20, RED)},
            {"ItmType": 2, "ItmLeft": 5250, "ItmTop": 1500, "ItmWidth": 10, "ItmHeight": 10,
             "ItmPicEmbedded": 0, "ItmPath": zt.write_png(os.path.join(d, "blue.png"), 20, 20, BLUE),
             "ItmHPicEmbedded": 0, "ItmHPath": zt.write_png(os.path.join(d, "magenta.png"), 20, 20, MAGENTA),
             "ItmLPicEmbedded": 0, "ItmLPath": ""},
            {"ItmType": 3, "ItmLeft": 300, "ItmTop": 1500, "ItmWidth": 3000, "ItmHeight": 600, "ItmString": "Hello",
             "ItmTextColor": zt.colour_text(WHITE), "ItmFont": "DejaVu Sans|True|False|20|False|False"},
            {"ItmType": 1, "ItmLeft": 300, "ItmTop": 3000, "ItmWidth": 450, "ItmHeight": 450, "ItmPicEmbedded": 0,
             "ItmPath": missing},
        ])
        s.move_mouse(1200, 1000)  # away from every item

        # What the runtime shows: its window's client area starts at the window's corner.
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        s.wait_pixel(100 + 30, 80 + 20, YELLOW)
        shown = s.screenshot()
        runtime.terminate()
        s.wait_exit(runtime)

        editor = s.start([zt.program("ZEMEdit"), scene])
        box = wait_box(s, editor.pid)
        check(message_text(s, box) == "Picture not found: " + missing, "the missing picture is reported")
        s.key("Return")
        zt.wait_until(lambda: window_gone(s, box), what="message box to close")
        # The client area lies where the runtime's window lay, the sizing border around it.
        wait_design_window(s, editor.pid, (100 - BORDER, 80 - BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER))
        ox, oy = 100, 80
        s.wait_pixel(ox + 30, oy + 20, YELLOW)
        editor_shot = s.screenshot()
        s.save_screenshot("editor")

        # The same colours at the same screen points: background picture and colour, a hotspot's
        # inside, pictures at their natural size (never stretched), an embedded picture, and an
        # animation in its inactive state.
        points = [(30, 20), (380, 280), (125, 100), (215, 30), (250, 70), (310, 30), (360, 110)]
        for cx, cy in points:
            got, want = editor_shot.pixel(ox + cx, oy + cy), shown.pixel(100 + cx, 80 + cy)
            check(zt.close_colour(got, want), "client point %s: editor %s, runtime %s" % ((cx, cy), got, want))
        expected = {(30, 20): YELLOW, (380, 280): NAVY, (125, 100): NAVY, (215, 30): GREEN, (250, 70): NAVY,
                    (310, 30): RED, (360, 110): BLUE}
        for (cx, cy), colour in expected.items():
            check(zt.close_colour(editor_shot.pixel(ox + cx, oy + cy), colour), "client point %s" % ((cx, cy),))

        # The label's white text lies in its rectangle in both.
        def has_white(img, x0, y0):
            return any(zt.close_colour(img.pixel(x0 + x, y0 + y), WHITE, 40)
                       for x in range(20, 220) for y in range(100, 140))
        check(has_white(editor_shot, ox, oy) and has_white(shown, 100, 80), "the label's text shows")

        # Hotspots and pictures that failed are empty boxes with a thin border on the surface.
        check(editor_shot.pixel(ox + 100, oy + 100) == BLACK, "hotspot border")
        check(editor_shot.pixel(ox + 20, oy + 215) == BLACK, "border of the picture that was not found")
        check(editor_shot.pixel(ox + 35, oy + 215) == NAVY, "nothing inside it")
        check(editor.poll() is None, "the editor runs on")


def choose(s, *keys):
    """Picks a menu entry with the keyboard once the menu is open."""
    for k in keys:
        s.key(k)


def drag_delete_and_exit(window_manager):
    with zt.session(window_manager=window_manager) as s:
        d = s.tmp
        scene = zt.write_scene(os.path.join(d, "drag.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": 6000, "SceneHeight": 4500, "BGColor": zt.colour_text(NAVY),
        }, [
            {"ItmType": 1, "ItmLeft": 150, "ItmTop": 300, "ItmWidth": 750, "ItmHeight": 750, "ItmPicEmbedded": 0,
             "ItmPath": zt.write_png(os.path.join(d, "green.png"), 50, 50, GREEN)},
            {"ItmType": 0, "ItmLeft": 1500, "ItmTop": 1500, "ItmWidth": 750, "ItmHeight": 750},
            {"ItmType": 3, "ItmLeft": 3000, "ItmTop": 3000, "ItmWidth": 1500, "ItmHeight": 300, "ItmString": "Bye",
             "ItmTextColor": zt.colour_text(WHITE), "ItmFont": "DejaVu Sans|False|False|10|False|False"},
        ])
        editor = s.start([zt.program("ZEMEdit"), scene])
        wait_design_window(s, editor.pid, (-BORDER, -BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER))
        ox, oy = 0, 0
        s.wait_pixel(ox + 30, oy + 40, GREEN)

        def drag(x0, y0, x1, y1):
            s.move_mouse_to(ox + x0, oy + y0)
            s.press(1)
            for i in range(1, 11):
                s.move_mouse_to(ox + x0 + (x1 - x0) * i // 10, oy + y0 + (y1 - y0) * i // 10)
            s.release(1)

        # 15 twips make a pixel, so (1000, 2000) twips is no pixel: grabbed at (2, 3) px = (30, 45)
        # twips inside the picture at (10, 20) px, dropped at (67, 136) px = (1005, 2040) twips over
        # the background, its corner goes to (975, 1995). (Both drops lie more than the snapping
        # distance from every edge and centre.)
        drag(12, 23, 67, 136)
        s.wait_pixel(ox + 65 + 25, oy + 133 + 25, GREEN)
        check(zt.close_colour(s.pixel(ox + 30, oy + 40), NAVY), "the picture left its old place")
        # Grabbed the same way and dropped at (110, 120) px, onto the hotspot at (100, 100) px: the
        # corner goes where a drop on the background there would put it, (1650 - 30, 1800 - 45).
        drag(67, 136, 110, 120)
        s.wait_pixel(ox + 108 + 25, oy + 117 + 40, GREEN)

        # Delete the label: asked first; Cancel keeps it, OK removes its row at once.
        for answer, kept in (("Escape", True), ("Return", False)):
            click(s, ox + 205, oy + 205, button=3)
            zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="object menu")
            # A label's menu has "Fit to Text" after "Resize Object...".
            choose(s, "Down", "Down", "Down", "Down", "Return")
            box = wait_box(s, editor.pid)
            # Qt names the window after its title and the application's.
            check(s.window_name(box).startswith("Delete object?"), "the question's title")
            check(message_text(s, box) == "Are you sure you wish to delete this object?", "the question")
            s.key(answer)
            zt.wait_until(lambda: window_gone(s, box), what="question to close")
            count = lambda: zt.query(scene, "SELECT COUNT(*) FROM Items WHERE Key = 3")[0][0]
            if kept:
                check(count() == 1, "the label's row stays after Cancel")
            else:
                zt.wait_until(lambda: count() == 0, what="the label's row to go while the editor runs")
                check(editor.poll() is None, "the editor runs on")

        # "Exit" on the background menu writes the layout and ends the editor.
        click(s, ox + 300, oy + 250, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        choose(s, "Down", "Down", "Down", "Down", "Return")  # "Exit", above Undo and Redo
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        check(zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global") ==
              [(0, 0, 6000, 4500)], "the window's rectangle: %s" % zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global"))
        rows = dict((k, (l, t, w, h)) for k, l, t, w, h in
                    zt.query(scene, "SELECT Key, ItmLeft, ItmTop, ItmWidth, ItmHeight FROM Items"))
        check(rows == {1: (1620, 1755, 750, 750), 2: (1500, 1500, 750, 750)}, "items written: %s" % rows)

        # The runtime then shows the picture there.
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        s.wait_pixel(108 + 25, 117 + 25, GREEN)
        check(zt.close_colour(s.pixel(10 + 25, 20 + 25), NAVY), "nothing at the old place")
        runtime.terminate()


def test_drag_delete_and_exit():
    drag_delete_and_exit(False)


def test_drag_delete_and_exit_with_openbox():
    drag_delete_and_exit(True)


if __name__ == "__main__":
    zt.run_tests([test_scene_shown_as_the_runtime_shows_it, test_drag_delete_and_exit,
                  test_drag_delete_and_exit_with_openbox])
