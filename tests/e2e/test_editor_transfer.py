"""Copy and paste between two ZEMEdit processes, and a program's desktop entry dropped on the design
surface by an XDND drag source, end to end: the rows each writes."""

import os
import signal
import sqlite3
import stat

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
BORDER = 4  # the design window's sizing border, in pixels
FIELDS = [c for c, _ in zt.ITEM_COLUMNS]


def rows(scene, where="1"):
    try:
        con = sqlite3.connect("file:%s?mode=ro" % scene, uri=True)
        try:
            con.row_factory = sqlite3.Row
            return [dict(r) for r in con.execute("SELECT * FROM Items WHERE %s ORDER BY Key" % where)]
        finally:
            con.close()
    except sqlite3.Error:
        return None  # the editor is writing; asked again


def new_key(scene):
    return zt.query(scene, "SELECT NewKey FROM Global")[0][0]


def wait_design_window(s, pid, client):
    x, y, w, h = client
    rect = (x - BORDER, y - BORDER, w + 2 * BORDER, h + 2 * BORDER)
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if s.geometry(w) == rect), None),
                         what="design window at %s" % (rect,))


def scene_at(path, left_px, top_px, items):
    return zt.write_scene(path, {
        "SceneLeft": left_px * 15, "SceneTop": top_px * 15, "SceneWidth": 6000, "SceneHeight": 4500,
        "BGColor": zt.colour_text(NAVY),
    }, items)


def test_copy_in_one_editor_and_paste_in_another():
    with zt.session() as s:
        d = s.tmp
        source = scene_at(os.path.join(d, "source.zem"), 100, 80, [
            {"ItmType": 0, "ItmLeft": 3000, "ItmTop": 3000, "ItmWidth": 600, "ItmHeight": 600, "ItmAction": 6},
            {"ItmType": 2, "ItmLeft": 300, "ItmTop": 450, "ItmWidth": 10, "ItmHeight": 10, "ItmTooltip": "Copied",
             "ItmAction": 0, "ItmLaunchPath": "/usr/bin/xterm", "ItmLaunchParams": "-e \"top -d 5\"",
             "ItmLaunchStyle": 3, "ItmPicEmbedded": -1, "ItmPicture": zt.png_bytes(20, 20, (255, 0, 0)),
             "ItmHPicEmbedded": -1, "ItmHPicture": zt.png_bytes(20, 20, (0, 255, 0)),
             "ItmLPicEmbedded": 0, "ItmLPath": "", "ItmPassword": "kept"},
        ])
        target = scene_at(os.path.join(d, "target.zem"), 600, 80, [
            {"ItmType": 0, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 150, "ItmHeight": 150},
        ])
        s.move_mouse(1100, 900)
        first = s.start([zt.program("ZEMEdit"), source])
        second = s.start([zt.program("ZEMEdit"), target])
        a = wait_design_window(s, first.pid, (100, 80, 400, 300))
        b = wait_design_window(s, second.pid, (600, 80, 400, 300))
        s.wait_pixel(100 + 390, 80 + 290, NAVY)
        s.wait_pixel(600 + 390, 80 + 290, NAVY)

        # Select the animation in the first editor by clicking it, and copy.
        s.click(100 + 20 + 10, 80 + 30 + 10)
        s.xdotool("windowfocus", "--sync", a)
        s.key("ctrl+c")

        # Paste in the second with the pointer over its surface at (50, 60) pixels.
        s.xdotool("windowfocus", "--sync", b)
        s.move_mouse(600 + 50, 80 + 60)
        s.key("ctrl+v")
        pasted = zt.wait_until(lambda: (lambda r: r if r else None)(rows(target, "Key = 2")),
                               what="the pasted row")[0]
        original = rows(source, "Key = 2")[0]

        # Every field as it was, but a new key from the target's NewKey and the place under the
        # pointer; the size is the one the surface showed (the picture's natural 20 x 20 pixels).
        for field in FIELDS:
            if field in ("Key", "ItmLeft", "ItmTop", "ItmWidth", "ItmHeight"):
                continue
            check(pasted[field] == original[field], "%s: pasted %r, copied %r" % (field, pasted[field],
                                                                               original[field]))
        check((pasted["ItmLeft"], pasted["ItmTop"]) == (750, 900), "under the pointer: %r" % (pasted,))
        check((pasted["ItmWidth"], pasted["ItmHeight"]) == (300, 300), "shown size: %r" % (pasted,))
        check(new_key(target) == 3, "NewKey advanced")
        check(len(rows(target)) == 2, "one item pasted")
        check(len(rows(source)) == 2, "the source scene unchanged")
        # The pasted animation shows its red inactive picture there.
        s.wait_pixel(600 + 50 + 10, 80 + 60 + 10, (255, 0, 0))
        check(first.poll() is None and second.poll() is None, "both editors run on")


def drag_from_source(s, files):
    """Drags the files from a drag source at (700, 100) onto the design surface at (300, 230), with
    the pointer passing (320, 225) on its way, and drops them there."""
    # The source logs its side of the protocol, so that the test knows when the target has
    # answered the last position: a drop goes where the target last heard the pointer was.
    env = dict(s.env, QT_LOGGING_RULES="qt.qpa.xdnd=true")
    source = s.start([zt.program("zem_dragsource"), "700", "100"] + files, env=env)
    zt.wait_until(lambda: "ready" in s.output(source)[0], what="the drag source")
    s.wait_pixel(700 + 40, 100 + 30, (255, 128, 0))

    def xdnd_lines():
        return [l for l in s.output(source)[1].splitlines() if "XdndPosition" in l or "XdndStatus" in l]

    def rest_at(x, y):
        """Moves the pointer a pixel and back until the source has sent a position from there and
        the target has answered it: the target drops where it last heard the pointer was."""
        for _ in range(20):
            sent = sum("sending XdndPosition" in l for l in xdnd_lines())
            s.move_mouse(x + 1, y)
            s.move_mouse(x, y)
            try:
                return zt.wait_until(lambda: (lambda ls: sum("sending XdndPosition" in l for l in ls) > sent
                                              and "received XdndStatus" in ls[-1])(xdnd_lines()),
                                     timeout=5, what="the target to answer")
            except zt.TestFailure:
                continue
        raise zt.TestFailure("the target never answered the last position")

    # Press on the source, move over the design surface in steps as a hand would, rest there,
    # release.
    s.move_mouse(740, 130)
    s.press()
    for x, y in ((700, 140), (600, 160), (450, 200), (320, 225)):
        s.move_mouse(x, y)
    rest_at(300, 230)
    s.release()
    zt.wait_until(lambda: "dropped" in s.output(source)[0], what="the drag to end")


def test_desktop_entry_dropped_from_a_drag_source():
    with zt.session() as s:
        d = s.tmp
        scene = scene_at(os.path.join(d, "drop.zem"), 100, 80, [])
        entry = os.path.join(d, "lister.desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=File Lister\nName[de]=Dateiliste\n"
                    "Icon=utilities-terminal\nTerminal=true\nExec=ls -l %F\n")
        s.move_mouse(1100, 900)
        editor = s.start([zt.program("ZEMEdit"), scene])
        wait_design_window(s, editor.pid, (100, 80, 400, 300))
        s.wait_pixel(100 + 200, 80 + 150, NAVY)

        drag_from_source(s, [entry])

        row = zt.wait_until(lambda: (lambda r: r[0] if r else None)(rows(scene, "Key = 1")), what="the dropped row")
        check(row["ItmType"] == 2, "an animation: %r" % row["ItmType"])
        # Where the target last heard the pointer was: on a busy machine the source may not have sent
        # the resting place before the release, so any place the pointer passed over the surface is
        # a drop point (the drop arithmetic itself is checked by the widget tests).
        passed = [(x - 100, y - 80) for x, y in ((320, 225), (301, 230), (300, 230))]
        check(any(abs(row["ItmLeft"] - px * 15) <= 15 and abs(row["ItmTop"] - py * 15) <= 15 for px, py in passed),
              "at a drop point: %r" % ((row["ItmLeft"], row["ItmTop"]),))
        check((row["ItmWidth"], row["ItmHeight"]) == (720, 720), "48 pixels square")
        check(row["ItmTooltip"] == "File Lister", "the entry's name: %r" % row["ItmTooltip"])
        check(row["ItmAction"] == 0 and row["ItmLaunchStyle"] == 1, "a launch, normal window")
        check(row["ItmLaunchPath"] == "x-terminal-emulator", "through the terminal: %r" % row["ItmLaunchPath"])
        check(row["ItmLaunchParams"] == "-e ls -l", "field codes removed: %r" % row["ItmLaunchParams"])
        for flag, picture, path in (("ItmPicEmbedded", "ItmPicture", "ItmPath"),
                                    ("ItmHPicEmbedded", "ItmHPicture", "ItmHPath"),
                                    ("ItmLPicEmbedded", "ItmLPicture", "ItmLPath")):
            check(row[flag] == -1 and row[picture][:8] == b"\x89PNG\r\n\x1a\n" and row[path] is None,
                  "%s embedded as PNG" % picture)
        check(row["ItmHPicture"] != row["ItmPicture"], "the mouse-over picture differs")
        check(new_key(scene) == 2, "NewKey advanced")
        # The icon shows where it was dropped.
        zt.wait_until(lambda: not zt.close_colour(s.pixel(300 + 24, 230 + 24), NAVY), what="the icon on the surface")
        check(editor.poll() is None, "the editor runs on")


def test_drops_that_must_not_wait():
    """A FIFO named like a desktop entry, and an entry whose icon is a FIFO, dropped together: the
    editor reads neither as a file, says which it refused, makes the other's item with an icon of its
    own, and ends on SIGTERM."""
    with zt.session() as s:
        d = s.tmp
        scene = scene_at(os.path.join(d, "drop.zem"), 100, 80, [])
        pipe_entry, pipe_icon = os.path.join(d, "pipe.desktop"), os.path.join(d, "pipe.png")
        for fifo in (pipe_entry, pipe_icon):
            os.mkfifo(fifo)
        entry = os.path.join(d, "lister.desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Lister\nIcon=%s\nExec=ls -l %%F\n" % pipe_icon)
        s.move_mouse(1100, 900)
        editor = s.start([zt.program("ZEMEdit"), scene])
        design = wait_design_window(s, editor.pid, (100, 80, 400, 300))
        s.wait_pixel(100 + 200, 80 + 150, NAVY)

        drag_from_source(s, [pipe_entry, entry])
        row = zt.wait_until(lambda: (lambda r: r[0] if r else None)(rows(scene, "Key = 1")), what="the dropped row")
        check(row["ItmTooltip"] == "Lister" and row["ItmPicture"][:8] == b"\x89PNG\r\n\x1a\n",
              "the entry's item, with an icon of its own: %r" % row["ItmTooltip"])
        check(rows(scene, "Key = 2") == [], "nothing for the FIFO")
        box = zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid) if w != design), None),
                            what="the message saying what was refused")
        s.xdotool("windowfocus", "--sync", box)
        s.key("Return")
        zt.wait_until(lambda: box not in s.windows(pid=editor.pid), what="the message to close")
        editor.send_signal(signal.SIGTERM)
        check(s.wait_exit(editor) == 0, "the editor ends on SIGTERM")
        for fifo in (pipe_entry, pipe_icon):
            check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "%s left as it was" % fifo)


if __name__ == "__main__":
    zt.run_tests([test_copy_in_one_editor_and_paste_in_another, test_desktop_entry_dropped_from_a_drag_source,
                  test_drops_that_must_not_wait])
