"""ZEMDSK follows its scene file while the real ZEMEdit, started from ZEMDSK's own menu ("Edit This
Scene..."), changes it: each step done in the editor shows in the runtime's window, which stays open,
within the step's deadline, checked by screenshot.

The steps are a list: each is a name, what is done in the editor, and what the runtime's window must
then show."""

import os
import signal
import time

import zemtest as zt
from zemtest import check
from test_editor_dialogs import BORDER, PICTURE_PATH, TOOLTIP, Dialog, add_item, click

NAVY = (0, 0, 128)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
SIZE = (400, 300)  # the scene window, in pixels
EDITOR_AT = (640, 0)  # where the design window is moved to, beside the runtime's window
ITEM = (20, 20)  # where the item is added, in pixels of the scene
STEP_DEADLINE = 30  # seconds for a change to show; reloads take well under one on an idle machine


class Live:
    """Both programs on one display: the runtime's window at the scene's place, the editor's design
    window beside it."""

    def __init__(self, s, scene, runtime, editor_pid, design):
        self.s, self.scene, self.runtime, self.design = s, scene, runtime, design
        self.editor = type("Editor", (), {"pid": editor_pid})()
        self.pictures = {}

    def editor_point(self, x, y):
        """A point of the design surface, in pixels of the scene, on the root window."""
        return EDITOR_AT[0] + BORDER + x, EDITOR_AT[1] + BORDER + y

    def runtime_shows(self, x, y, colour):
        return zt.close_colour(self.s.pixel(x, y), colour)


def add_picture_item(live):
    def fill(dialog):
        dialog.click((94, 33))  # the "Picture" tab
        dialog.type_into(PICTURE_PATH, live.pictures["green"])
        dialog.type_into(TOOLTIP, "live")
    x, y = ITEM
    add_item(live.s, live.editor, live.scene, *live.editor_point(x, y), fill)


def shows_green_item(live):
    x, y = ITEM
    return live.runtime_shows(x + 15, y + 10, GREEN) and live.runtime_shows(x + 45, y + 35, NAVY)


def change_picture(live):
    """Properties... on the item's menu: another picture, of another size."""
    x, y = live.editor_point(ITEM[0] + 15, ITEM[1] + 10)
    click(live.s, x, y, button=3)
    zt.wait_until(lambda: len(live.s.windows(pid=live.editor.pid)) >= 2, what="the object menu")
    for key in ("Down", "Down", "Return"):
        live.s.key(key)
    dialog = Dialog(live.s, live.editor)
    dialog.type_into(PICTURE_PATH, live.pictures["blue"])
    dialog.save()
    zt.wait_until(lambda: zt.query(live.scene, "SELECT ItmPath FROM Items") == [(live.pictures["blue"],)],
                  what="the changed row")


def shows_blue_item(live):
    # The element takes the new picture's natural size: 40 x 30 instead of 30 x 20.
    x, y = ITEM
    return live.runtime_shows(x + 15, y + 10, BLUE) and live.runtime_shows(x + 35, y + 25, BLUE)


MOVED = (120, 100)  # where the item is dragged to, in pixels of the scene


def move_item(live):
    """Drags the item on the design surface; the editor writes its new place at once."""
    s = live.s
    (x0, y0), (x1, y1) = live.editor_point(ITEM[0] + 15, ITEM[1] + 15), live.editor_point(MOVED[0] + 15, MOVED[1] + 15)
    s.move_mouse_to(x0, y0)
    s.press(1)
    for i in range(1, 11):
        s.move_mouse_to(x0 + (x1 - x0) * i // 10, y0 + (y1 - y0) * i // 10)
    s.release(1)
    zt.wait_until(lambda: zt.query(live.scene, "SELECT ItmLeft, ItmTop FROM Items") == [(MOVED[0] * 15, MOVED[1] * 15)],
                  what="the new place in the file")


def shows_moved_item(live):
    x, y = MOVED
    return (live.runtime_shows(x + 15, y + 10, BLUE) and live.runtime_shows(x + 35, y + 25, BLUE)
            and live.runtime_shows(ITEM[0] + 15, ITEM[1] + 10, NAVY))


# name, what is done in the editor, what the runtime's window then shows.
STEPS = [
    ("adds an item", add_picture_item, shows_green_item),
    ("changes its properties", change_picture, shows_blue_item),
    ("moves it", move_item, shows_moved_item),
]


def end_editor(pid):
    """Ends the editor the test had ZEMDSK start, if it is still running."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL)


def editor_window(s, runtime):
    """The design window of an editor that ZEMDSK started: not the runtime's, its client area at the
    scene's place and its sizing border around it."""
    frame = (-BORDER, -BORDER, SIZE[0] + 2 * BORDER, SIZE[1] + 2 * BORDER)
    for w in s.windows():
        pid = s.xdotool("getwindowpid", w, check=False).strip()
        if pid and int(pid) != runtime.pid and s.geometry(w) == frame:
            return w, int(pid)
    return None


def edit_from_runtime(s, scene):
    """ZEMDSK showing the navy scene, and the editor it starts on it from its menu: the runtime, the
    editor's design window and the editor's process id."""
    # ZEMEdit beside ZEMDSK, where "Edit This Scene..." looks first.
    runtime = s.start([s.private_program("ZEMDSK"), scene])
    s.private_program("ZEMEdit")
    s.wait_pixel(200, 150, NAVY)
    s.click(200, 150, button=3)
    zt.wait_until(lambda: len(s.windows(pid=runtime.pid)) >= 2, what="the runtime's menu")
    for key in ("Down", "Down", "Down", "Return"):  # "Edit This Scene..."
        s.key(key)
    design, editor_pid = zt.wait_until(lambda: editor_window(s, runtime), what="the editor's design window")
    return runtime, design, editor_pid


def test_runtime_follows_the_editor():
    with zt.session() as s:
        d = s.tmp
        scene = zt.write_scene(os.path.join(d, "live.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": SIZE[0] * 15, "SceneHeight": SIZE[1] * 15,
            "BGColor": zt.colour_text(NAVY), "BGPath": ""})
        pictures = {"green": zt.write_png(os.path.join(d, "green.png"), 30, 20, GREEN),
                    "blue": zt.write_png(os.path.join(d, "blue.png"), 40, 30, BLUE)}
        s.move_mouse(1000, 900)

        runtime, design, editor_pid = edit_from_runtime(s, scene)
        try:
            s.xdotool("windowmove", "--sync", design, *EDITOR_AT)
            zt.wait_until(lambda: s.geometry(design)[:2] == EDITOR_AT, what="the design window beside")
            live = Live(s, scene, runtime, editor_pid, design)
            live.pictures = pictures
            s.wait_pixel(*live.editor_point(200, 150), NAVY)

            for name, act, shows in STEPS:
                act(live)
                start = time.monotonic()
                zt.wait_until(lambda: shows(live), timeout=STEP_DEADLINE, what="the runtime to show: " + name)
                print("  %s: in the runtime's window after %.2f s" % (name, time.monotonic() - start))
                check(runtime.poll() is None and len(s.windows(pid=runtime.pid)) == 1,
                      "the runtime keeps its one window after: " + name)
            s.save_screenshot("live")

            # "Exit" on the design surface's menu ends the editor; the runtime stays.
            click(s, *live.editor_point(300, 250), button=3)
            zt.wait_until(lambda: len(s.windows(pid=editor_pid)) >= 2, what="the editor's menu")
            for key in ("Down", "Down", "Down", "Down"):  # "Exit", past the Undo and Redo below it
                s.key(key)
            s.key("Return")
            zt.wait_until(lambda: not s.windows(pid=editor_pid), what="the editor to end")
        finally:
            end_editor(editor_pid)
        check(runtime.poll() is None, "the runtime runs on")
        with open(os.path.join(d, "bin", "Errlog"), "a+") as f:
            f.seek(0)
            log = f.read()
        check(" not reloaded: " not in log, "no failed reload: %r" % log)
        runtime.terminate()
        s.wait_exit(runtime)


def test_editor_opens_the_very_file_shown():
    """"Edit This Scene..." on a scene whose name ends in a blank: the editor opens that file, not the
    one the name without the blank names, which is there too and stays as it was."""
    with zt.session() as s:
        d = s.tmp
        rows = {"SceneLeft": 0, "SceneTop": 0, "SceneWidth": SIZE[0] * 15, "SceneHeight": SIZE[1] * 15,
                "BGPath": ""}
        scene = zt.write_scene(os.path.join(d, "x.zem "), dict(rows, BGColor=zt.colour_text(NAVY)))
        decoy = zt.write_scene(os.path.join(d, "x.zem"), dict(rows, BGColor=zt.colour_text(GREEN)))
        with open(decoy, "rb") as f:
            before = f.read()
        s.move_mouse(1000, 900)
        runtime, design, editor_pid = edit_from_runtime(s, scene)
        try:
            s.xdotool("windowmove", "--sync", design, *EDITOR_AT)
            live = Live(s, scene, runtime, editor_pid, design)
            s.wait_pixel(*live.editor_point(200, 150), NAVY)
        finally:
            end_editor(editor_pid)
        with open(decoy, "rb") as f:
            check(f.read() == before, "the file without the blank is as it was")
        runtime.terminate()
        s.wait_exit(runtime)


if __name__ == "__main__":
    zt.run_tests([test_runtime_follows_the_editor, test_editor_opens_the_very_file_shown])
