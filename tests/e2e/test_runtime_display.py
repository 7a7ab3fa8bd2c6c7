"""The real ZEMDSK under Xvfb: a scene written with Python's sqlite3 shows at its stored place and size,
with its background, pictures at their own size and labels in their colours; missing pictures go to
Errlog; a file that is no scene shows one message; hovering and the clock change what is shown."""

import os
import re

from zemtest import (check, close_colour, colour_text, png_bytes, run_tests, session, wait_until,
                     write_png, write_scene)

BG = (30, 60, 200)
RED = (220, 30, 30)
GREEN = (20, 200, 60)
BLUE = (40, 80, 240)
YELLOW = (250, 230, 20)
MAGENTA = (230, 20, 200)
FONT = "DejaVu Sans|True|False|20|False|False"


def twips(px):
    return px * 15


def item(left, top, width, height, kind, **fields):
    row = dict(ItmLeft=twips(left), ItmTop=twips(top), ItmWidth=twips(width), ItmHeight=twips(height),
               ItmType=kind, ItmAction=0, ItmTooltip="")
    row.update(fields)
    return row


def scene_window(s, proc):
    """The visible window of the runtime that is not a message box."""
    def find():
        for w in s.windows(pid=proc.pid):
            if s.window_name(w) != "ZEM Desktop":
                return w
        return None
    return wait_until(find, what="a scene window")


def errlog(program):
    path = os.path.join(os.path.dirname(program), "Errlog")
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def any_pixel(image, box, colour, tolerance=40):
    x0, y0, x1, y1 = box
    return any(close_colour(image.pixel(x, y), colour, tolerance) for y in range(y0, y1) for x in range(x0, x1))


def build_display_scene(folder):
    bg = write_png(os.path.join(folder, "bg.png"), 40, 30, RED)
    pic = write_png(os.path.join(folder, "pic.png"), 32, 32, GREEN)
    return write_scene(os.path.join(folder, "show.zem"), {
        "SceneLeft": twips(100), "SceneTop": twips(120), "SceneWidth": twips(300), "SceneHeight": twips(200),
        "BGColor": colour_text(BG), "BGEmbedded": 0, "BGPath": bg,
    }, [
        # Stored far larger than the picture: it is shown at the picture's own 32 x 32.
        item(100, 50, 133, 133, 1, ItmPicEmbedded=0, ItmPath=pic, ItmTooltip="linked"),
        item(10, 120, 100, 100, 1, ItmPicEmbedded=-1, ItmPicture=png_bytes(20, 20, BLUE), ItmTooltip="embedded"),
        item(160, 130, 130, 40, 3, ItmString="MMMM", ItmTextColor=colour_text(YELLOW),
             ItmHTextColor=colour_text(MAGENTA), ItmFont=FONT, ItmTooltip="label"),
    ])


def check_display(window_manager):
    with session(window_manager=window_manager) as s:
        program = s.private_program("ZEMDSK")
        scene = build_display_scene(s.tmp)
        proc = s.start([program, scene])
        w = scene_window(s, proc)
        wait_until(lambda: s.geometry(w) == (100, 120, 300, 200), what="the window at its stored place")
        s.wait_pixel(100 + 250, 120 + 20, BG)
        shot = s.screenshot()
        ox, oy = 100, 120
        # The background picture, unscaled at the top-left corner.
        check(close_colour(shot.pixel(ox + 1, oy + 1), RED), "background picture at the corner")
        check(close_colour(shot.pixel(ox + 39, oy + 29), RED), "background picture at its own size")
        check(close_colour(shot.pixel(ox + 41, oy + 31), BG), "background picture not stretched")
        # Picture items at their own size.
        check(close_colour(shot.pixel(ox + 100, oy + 50), GREEN), "linked picture at its place")
        check(close_colour(shot.pixel(ox + 131, oy + 81), GREEN), "linked picture 32 x 32")
        check(close_colour(shot.pixel(ox + 133, oy + 83), BG), "linked picture not stretched")
        check(close_colour(shot.pixel(ox + 15, oy + 125), BLUE), "embedded picture")
        check(close_colour(shot.pixel(ox + 31, oy + 141), BG), "embedded picture not stretched")
        check(any_pixel(shot, (ox + 160, oy + 130, ox + 290, oy + 170), YELLOW), "label in its colour")
        check(errlog(program) == b"", "nothing to log: %r" % errlog(program))
        check(proc.poll() is None, "the runtime keeps running")


def test_scene_shows_as_stored_without_window_manager():
    check_display(False)


def test_scene_shows_as_stored_with_window_manager():
    check_display(True)


def test_missing_pictures_are_logged_and_the_scene_shows():
    with session() as s:
        program = s.private_program("ZEMDSK")
        missing_bg = os.path.join(s.tmp, "no such background.bmp")
        missing_pic = os.path.join(s.tmp, "gone.png")
        scene = write_scene(os.path.join(s.tmp, "missing.zem"), {
            "SceneLeft": twips(50), "SceneTop": twips(50), "SceneWidth": twips(200), "SceneHeight": twips(150),
            "BGColor": colour_text(BG), "BGEmbedded": 0, "BGPath": missing_bg,
        }, [item(10, 10, 40, 40, 1, ItmPicEmbedded=0, ItmPath=missing_pic)])
        proc = s.start([program, scene])
        scene_window(s, proc)
        s.wait_pixel(60, 60, BG)
        log = errlog(program).decode()
        lines = log.split("\r\n")
        check(len(lines) == 3 and lines[2] == "", "two entries, each ending in CR LF: %r" % log)
        check(re.fullmatch(r".+: Background picture %s" % re.escape(missing_bg + "not found..."), lines[0]),
              "background entry: %r" % lines[0])
        check(re.fullmatch(r".+: Picture %s" % re.escape(missing_pic + "not found..."), lines[1]),
              "picture entry: %r" % lines[1])
        check(not any(s.window_name(w) == "ZEM Desktop" for w in s.windows(pid=proc.pid)), "no message box")


def test_file_that_is_no_scene_shows_one_message_and_no_window():
    with session() as s:
        program = s.private_program("ZEMDSK")
        bad = os.path.join(s.tmp, "not a scene.zem")
        with open(bad, "w") as f:
            f.write("hello\n")
        proc = s.start([program, bad])
        box = s.wait_window(pid=proc.pid)[0]
        check(s.window_name(box) == "ZEM Desktop", "a message box titled with the application title")
        check(len(s.windows(pid=proc.pid)) == 1, "only the message box is open")
        s.xdotool("windowfocus", "--sync", box)
        s.key("Return")
        check(s.wait_exit(proc) == 1, "the program ends")
        check(errlog(program) == b"", "nothing logged")


def test_scene_of_no_size_far_away_shows_on_the_screen():
    """A place and size no window can take (format 2 holds 32 bits) show a mapped window on the
    screen, at a size that can be seen, and say so once in Errlog."""
    with session() as s:
        program = s.private_program("ZEMDSK")
        scene = write_scene(os.path.join(s.tmp, "nowhere.zem"), {
            "SceneLeft": -2**31, "SceneTop": 2**30, "SceneWidth": 0, "SceneHeight": -15, "BGColor": colour_text(BG),
            "BGEmbedded": 0}, version=2)
        proc = s.start([program, scene])
        w = scene_window(s, proc)
        x, y, width, height = s.geometry(w)
        check(width >= 48 and height >= 48, "a size that shows: %d x %d" % (width, height))
        check(0 <= x and x + width <= 1280 and 0 <= y and y + height <= 1024, "on the screen: %d, %d" % (x, y))
        s.wait_pixel(x + 10, y + 10, BG)
        log = errlog(program).decode()
        check(log.count("no screen can show") == 1 and "SceneWidth 0" in log, "one Errlog line: %r" % log)


def test_hover_swaps_animation_and_label_colour():
    with session() as s:
        program = s.private_program("ZEMDSK")
        pics = [write_png(os.path.join(s.tmp, "%s.png" % n), 40, 40, c)
                for n, c in (("inactive", RED), ("over", GREEN), ("activated", BLUE))]
        scene = write_scene(os.path.join(s.tmp, "hover.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": twips(300), "SceneHeight": twips(200),
            "BGColor": colour_text(BG), "BGPath": "",
        }, [
            item(20, 20, 40, 40, 2, ItmPicEmbedded=0, ItmPath=pics[0], ItmHPicEmbedded=0, ItmHPath=pics[1],
                 ItmLPicEmbedded=0, ItmLPath=pics[2], ItmTooltip="anim"),
            item(100, 20, 180, 40, 3, ItmString="MMMM", ItmTextColor=colour_text(YELLOW),
                 ItmHTextColor=colour_text(MAGENTA), ItmFont=FONT),
        ])
        proc = s.start([program, scene])
        scene_window(s, proc)
        s.move_mouse(200, 150)
        s.wait_pixel(40, 40, RED)
        check(len(s.windows(pid=proc.pid)) == 1, "only the scene window")
        s.move_mouse(40, 40)
        s.wait_pixel(40, 40, GREEN)
        # Its tooltip shows although the scene window need not be the active one.
        wait_until(lambda: len(s.windows(pid=proc.pid)) >= 2, what="the tooltip")
        s.move_mouse(150, 40)
        s.wait_pixel(40, 40, RED)
        wait_until(lambda: any_pixel(s.screenshot(), (100, 20, 280, 60), MAGENTA), what="label in its hover colour")
        s.move_mouse(200, 150)
        wait_until(lambda: not any_pixel(s.screenshot(), (100, 20, 280, 60), MAGENTA), what="hover colour gone")
        check(any_pixel(s.screenshot(), (100, 20, 280, 60), YELLOW), "label back in its colour")


def test_clock_label_changes():
    with session() as s:
        program = s.private_program("ZEMDSK")
        scene = write_scene(os.path.join(s.tmp, "clock.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": twips(300), "SceneHeight": twips(100),
            "BGColor": colour_text(BG), "BGPath": "",
        }, [item(10, 10, 280, 60, 4, ItmString="hh:mm:ss", ItmTextColor=colour_text(YELLOW), ItmFont=FONT)])
        proc = s.start([program, scene])
        scene_window(s, proc)
        box = (10, 10, 290, 70)

        def caption():
            return s.screenshot().region(box)

        wait_until(lambda: any_pixel(s.screenshot(), box, YELLOW), what="the clock")
        seen = {caption()}
        # Three different captions: the clock moves on with the seconds.
        wait_until(lambda: seen.add(caption()) or len(seen) >= 3, what="the clock to change twice")


if __name__ == "__main__":
    run_tests([
        test_scene_shows_as_stored_without_window_manager,
        test_scene_shows_as_stored_with_window_manager,
        test_missing_pictures_are_logged_and_the_scene_shows,
        test_file_that_is_no_scene_shows_one_message_and_no_window,
        test_scene_of_no_size_far_away_shows_on_the_screen,
        test_hover_swaps_animation_and_label_colour,
        test_clock_label_changes,
    ])
