"""Items of every kind added through ZEMEdit's menus and Item Properties dialog, then shown and
double-clicked in ZEMDSK: each looks and acts as it was set in the dialog. Likewise a background
colour and embedded picture set in Scene Properties."""

import os
import stat

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
MAGENTA = (255, 0, 255)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
RED = (255, 0, 0)
TEAL = (0, 128, 128)
BORDER = 4  # the design window's sizing border, in pixels
# The scenes here lie at the screen's corner; the design window's client area shows them there, its
# sizing border around it (partly off the screen).
ORIGIN = 0
DESIGN_WINDOW = (-BORDER, -BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER)

# Places inside the Item Properties dialog, in pixels from its client corner (the dialog has a fixed
# size, so they hold wherever it opens).
TYPE_TAB = {"Hotspot": (38, 33), "Picture": (94, 33), "Animation": (157, 33), "Text": (213, 33),
            "Time/Date": (269, 33), "System Info": (348, 33)}
ACTION_TAB = {"Launch": (42, 167), "Scene Functions": (137, 167), "System Functions": (263, 167)}
PICTURE_PATH, PICTURE_DOTS, PICTURE_EMBED = (150, 66), (368, 66), (25, 95)
FRAME_PATH = [(150, 60), (150, 86), (150, 112)]  # inactive, mouse-over, activate
FRAME_EMBED = [(357, 60), (357, 86), (357, 112)]
TEXT_COLOUR_DOTS, HILITE_DOTS, TEXT_BOX = (141, 87), (368, 87), (198, 112)
TIME_COLOUR_DOTS, FORMAT_LIST = (207, 87), (198, 112)
SYSTEM_PATTERN, TOKEN_LIST = (152, 113), (303, 113)
LAUNCH_PATH, PARAMETERS = (150, 211), (100, 252)
SCENE_LIST, SCENE_FILE = (160, 198), (150, 244)
SYSTEM_LIST = (160, 198)
TOOLTIP = (168, 320)
SAVE = (354, 360)


def click(s, x, y, button=1):
    s.move_mouse_to(x, y)
    s.xdotool("click", button)


def window_named(s, pid, prefix):
    return next((w for w in s.windows(pid=pid) if s.window_name(w).startswith(prefix)), None)


class Dialog:
    """An open property dialog of the editor, driven the way a user drives it."""

    def __init__(self, s, proc, title="Item Properties"):
        self.s, self.proc, self.pid = s, proc, proc.pid
        self.window = zt.wait_until(lambda: window_named(s, proc.pid, title), what=title)
        self.x, self.y, _, _ = s.client_rect(self.window)

    def click(self, place):
        click(self.s, self.x + place[0], self.y + place[1])

    def type_into(self, place, text):
        self.click(place)
        self.s.key("ctrl+a")
        self.s.type_text(text)

    def pick(self, place, downs):
        """Opens a drop-down list and moves down from the selected entry."""
        before = len(self.s.windows(pid=self.pid))
        self.click(place)
        zt.wait_until(lambda: len(self.s.windows(pid=self.pid)) > before, what="the list to open")
        for _ in range(downs):
            self.s.key("Down")
        self.s.key("Return")
        zt.wait_until(lambda: len(self.s.windows(pid=self.pid)) == before, what="the list to close")

    def colour(self, dots, html):
        self.click(dots)
        box = zt.wait_until(lambda: window_named(self.s, self.pid, "Select Color"), what="the colour dialog")
        self.s.xdotool("windowfocus", "--sync", box)
        self.s.key("alt+h")
        self.s.key("ctrl+a")
        self.s.type_text(html)
        self.s.key("Return")
        zt.wait_until(lambda: box not in self.s.windows(pid=self.pid), what="the colour dialog to close")

    def file(self, dots, title, path):
        self.click(dots)
        box = zt.wait_until(lambda: window_named(self.s, self.pid, title), what="the file dialog")
        self.s.accept_file_dialog(self.proc, box, path)

    def save(self):
        self.click(SAVE)
        zt.wait_until(lambda: self.window not in self.s.windows(pid=self.pid), what="the dialog to close")


def add_item(s, editor, scene, x, y, fill):
    """Right-click on the design surface at client pixel (x, y), "Add new Object...", fill, Save."""
    count = len(zt.query(scene, "SELECT Key FROM Items"))
    click(s, ORIGIN + x, ORIGIN + y, button=3)
    zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
    for key in ("Down", "Down", "Return"):
        s.key(key)
    dialog = Dialog(s, editor)
    fill(dialog)
    dialog.save()
    zt.wait_until(lambda: len(zt.query(scene, "SELECT Key FROM Items")) == count + 1, what="the new row")


def stub(folder, name, record):
    """A program that writes its arguments, one a line, to record."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write('#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s.tmp"\nmv "%s.tmp" "%s"\n'
                % (record, record, record))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def lines_of(path):
    with open(path) as f:
        return f.read().split("\n")[:-1]


def any_pixel(shot, rect, colour, tolerance=40):
    x0, y0, w, h = rect
    return any(zt.close_colour(shot.pixel(x, y), colour, tolerance)
               for x in range(x0, x0 + w) for y in range(y0, y0 + h))


def items_of_every_kind(window_manager):
    with zt.session(window_manager=window_manager) as s:
        d = s.tmp
        stubs = os.path.join(d, "stubs")
        os.makedirs(stubs)
        program_args, opened = os.path.join(d, "program.txt"), os.path.join(d, "opened.txt")
        stub(stubs, "zem-recorder", program_args)
        stub(stubs, "xdg-open", opened)
        document = os.path.join(d, "notes.txt")
        with open(document, "w") as f:
            f.write("notes\n")
        green = zt.write_png(os.path.join(d, "green.png"), 30, 20, GREEN)
        frames = [zt.write_png(os.path.join(d, n + ".png"), 20, 20, c)
                  for n, c in (("blue", BLUE), ("magenta", MAGENTA), ("yellow", YELLOW))]
        other = zt.write_scene(os.path.join(d, "other.zem"), {
            "SceneLeft": 9000, "SceneTop": 7500, "SceneWidth": 3000, "SceneHeight": 1500,
            "BGColor": zt.colour_text(TEAL)})
        scene = zt.write_scene(os.path.join(d, "new.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": 6000, "SceneHeight": 4500, "BGColor": zt.colour_text(NAVY)})
        s.move_mouse(700, 700)

        editor = s.start([zt.program("ZEMEdit"), scene])
        zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid) if s.geometry(w) == DESIGN_WINDOW),
                                   None), what="design window")
        s.wait_pixel(ORIGIN + 200, ORIGIN + 150, NAVY)

        def hotspot(dlg):
            dlg.type_into(LAUNCH_PATH, "zem-recorder")
            dlg.type_into(PARAMETERS, 'one "two words"')
            dlg.type_into(TOOLTIP, "  Run it  ")

        def picture(dlg):
            dlg.click(TYPE_TAB["Picture"])
            dlg.file(PICTURE_DOTS, "Select picture", green)
            dlg.click(PICTURE_EMBED)
            dlg.click(ACTION_TAB["System Functions"])
            dlg.pick(SYSTEM_LIST, 1)  # "Exit ZEM Desktop"

        def animation(dlg):
            dlg.click(TYPE_TAB["Animation"])
            for place, path in zip(FRAME_PATH, frames):
                dlg.type_into(place, path)
            dlg.click(ACTION_TAB["Scene Functions"])
            dlg.type_into(SCENE_FILE, other)  # "Load a new scene" is preselected

        def text(dlg):
            dlg.click(TYPE_TAB["Text"])
            dlg.type_into(TEXT_BOX, "Hello")
            dlg.colour(TEXT_COLOUR_DOTS, "#ffffff")
            dlg.colour(HILITE_DOTS, "#ff0000")
            dlg.type_into(LAUNCH_PATH, document)

        def time_date(dlg):
            dlg.click(TYPE_TAB["Time/Date"])
            dlg.colour(TIME_COLOUR_DOTS, "#ffff00")
            dlg.pick(FORMAT_LIST, 5)  # from "ddddd" to "hh:mm:ss"
            dlg.click(ACTION_TAB["Scene Functions"])
            dlg.pick(SCENE_LIST, 1)  # "Unload current scene"

        add_item(s, editor, scene, 20, 20, hotspot)
        add_item(s, editor, scene, 120, 20, picture)
        # The new element shows on the design surface at once.
        s.wait_pixel(ORIGIN + 120 + 15, ORIGIN + 20 + 10, GREEN)
        add_item(s, editor, scene, 200, 20, animation)
        s.wait_pixel(ORIGIN + 200 + 10, ORIGIN + 20 + 10, BLUE)
        add_item(s, editor, scene, 20, 150, text)
        add_item(s, editor, scene, 20, 220, time_date)
        zt.wait_until(lambda: any_pixel(s.screenshot(), (ORIGIN + 20, ORIGIN + 220, 140, 17), YELLOW),
                      what="the time/date label on the design surface")

        # "Exit" on the background menu.
        click(s, ORIGIN + 300, ORIGIN + 250, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Down", "Down"):  # "Exit", past the Undo and Redo below it
            s.key(key)
        s.key("Return")
        check(s.wait_exit(editor) == 0, "the editor ends normally")

        rows = zt.query(scene, "SELECT Key, ItmType, ItmLeft, ItmTop, ItmAction, ItmTooltip FROM Items ORDER BY Key")
        check(rows == [(1, 0, 300, 300, 0, "Run it"), (2, 1, 1800, 300, 4, ""), (3, 2, 3000, 300, 1, ""),
                       (4, 3, 300, 2250, 0, ""), (5, 4, 300, 3300, 2, "")], "rows: %r" % rows)
        check(zt.query(scene, "SELECT NewKey FROM Global") == [(6,)], "NewKey after five adds")
        check(zt.query(scene, "SELECT ItmLaunchPath, ItmLaunchParams, ItmLaunchStyle FROM Items WHERE Key = 1") ==
              [("zem-recorder", 'one "two words"', 1)], "the hotspot's launch fields")
        with open(green, "rb") as f:
            check(zt.query(scene, "SELECT ItmPicEmbedded, ItmPicture, ItmPath FROM Items WHERE Key = 2") ==
                  [(-1, f.read(), None)], "the picture is embedded as the file's bytes")
        check(zt.query(scene, "SELECT ItmPath, ItmHPath, ItmLPath, ItmLaunchPath FROM Items WHERE Key = 3") ==
              [tuple(frames) + (other,)], "the animation's pictures and scene")
        check(zt.query(scene, "SELECT ItmString, ItmTextColor, ItmHTextColor FROM Items WHERE Key = 4") ==
              [("Hello", zt.colour_text(WHITE), zt.colour_text(RED))], "the text item")
        check(zt.query(scene, "SELECT ItmString, ItmTextColor FROM Items WHERE Key = 5") ==
              [("hh:mm:ss", zt.colour_text(YELLOW))], "the time/date item")

        # The runtime, with the stub programs first on its PATH.
        env = dict(s.env, PATH=stubs + os.pathsep + s.env.get("PATH", ""))
        runtime = s.start([s.private_program("ZEMDSK"), scene], env=env)
        s.wait_pixel(120 + 15, 20 + 10, GREEN)
        shot = s.screenshot()
        s.save_screenshot("runtime")
        check(zt.close_colour(shot.pixel(20 + 33, 20 + 33), NAVY), "the hotspot is invisible")
        check(zt.close_colour(shot.pixel(200 + 10, 20 + 10), BLUE), "the animation shows its inactive picture")
        check(any_pixel(shot, (20, 150, 140, 17), WHITE), "the text in its colour")
        check(any_pixel(shot, (20, 220, 140, 17), YELLOW), "the time in its colour")

        s.move_mouse(200 + 10, 20 + 10)
        s.wait_pixel(200 + 10, 20 + 10, MAGENTA)
        s.move_mouse(30, 158)
        zt.wait_until(lambda: any_pixel(s.screenshot(), (20, 150, 140, 17), RED), what="the text's hover colour")

        s.double_click(50, 50)
        zt.wait_until(lambda: os.path.exists(program_args), what="the program to start")
        check(lines_of(program_args) == ["one", "two words"], "its arguments: %r" % lines_of(program_args))

        s.double_click(40, 157)
        zt.wait_until(lambda: os.path.exists(opened), what="the document to be opened")
        check(any(document in line for line in lines_of(opened)), "the opener got %r" % lines_of(opened))

        s.double_click(120 + 15, 20 + 10)
        box = zt.wait_until(lambda: window_named(s, runtime.pid, "Exit ZEM?"), what="the exit question")
        s.xdotool("windowfocus", "--sync", box)
        s.key("Escape")
        zt.wait_until(lambda: box not in s.windows(pid=runtime.pid), what="the question to close")

        scenes = lambda: [w for w in s.windows(pid=runtime.pid) if s.window_name(w).endswith(".zem")]
        first = scenes()
        check(len(first) == 1, "one scene window")
        s.double_click(200 + 11, 20 + 11)
        s.wait_pixel(600 + 50, 500 + 20, TEAL)
        check(len(scenes()) == 2, "the other scene opened in a window of its own")

        s.double_click(30, 225)
        zt.wait_until(lambda: first[0] not in s.windows(pid=runtime.pid), what="the scene to unload itself")
        check(runtime.poll() is None and len(scenes()) == 1, "the other scene stays")
        runtime.terminate()
        s.wait_exit(runtime)


def test_scene_properties_from_the_dialog_to_the_runtime():
    dark_red = (128, 0, 0)
    with zt.session() as s:
        d = s.tmp
        yellow = zt.write_png(os.path.join(d, "yellow.png"), 60, 40, YELLOW)
        scene = zt.write_scene(os.path.join(d, "scene.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": 6000, "SceneHeight": 4500, "BGColor": zt.colour_text(NAVY)})
        s.move_mouse(700, 700)
        editor = s.start([zt.program("ZEMEdit"), scene])
        zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid) if s.geometry(w) == DESIGN_WINDOW),
                                   None), what="design window")
        s.wait_pixel(ORIGIN + 200, ORIGIN + 150, NAVY)
        click(s, ORIGIN + 200, ORIGIN + 150, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        s.key("Down")
        s.key("Return")
        dlg = Dialog(s, editor, "Scene Properties")
        dlg.colour((348, 58), "#800000")
        dlg.file((172, 58), "Select background picture", yellow)
        dlg.click((63, 91))  # "Embed Picture"
        dlg.type_into((190, 175), "  My scene  ")
        dlg.click((344, 244))  # "&Save"
        zt.wait_until(lambda: dlg.window not in s.windows(pid=editor.pid), what="the dialog to close")

        # The design surface changes at once; the row holds the file's bytes.
        s.wait_pixel(ORIGIN + 30, ORIGIN + 20, YELLOW)
        s.wait_pixel(ORIGIN + 300, ORIGIN + 200, dark_red)
        with open(yellow, "rb") as f:
            row = zt.query(scene, "SELECT SceneInfo, BGColor, BGEmbedded, BGPath, BGPic FROM Global")
            check(row == [("My scene", zt.colour_text(dark_red), -1, "", f.read())], "Global: %r" % (row[0][:4],))

        click(s, ORIGIN + 300, ORIGIN + 250, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Down", "Down"):  # "Exit", past the Undo and Redo below it
            s.key(key)
        s.key("Return")
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        s.wait_pixel(30, 20, YELLOW)
        s.wait_pixel(300, 200, dark_red)
        runtime.terminate()
        s.wait_exit(runtime)


def test_items_of_every_kind_from_the_dialog_to_the_runtime():
    items_of_every_kind(False)


def test_items_of_every_kind_with_openbox():
    items_of_every_kind(True)


if __name__ == "__main__":
    zt.run_tests([test_items_of_every_kind_from_the_dialog_to_the_runtime, test_items_of_every_kind_with_openbox,
                  test_scene_properties_from_the_dialog_to_the_runtime])
