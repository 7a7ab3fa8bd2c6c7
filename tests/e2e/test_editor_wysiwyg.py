"""What you see is where it shows: ZEMEdit's design window shows a scene at exactly the pixels where
ZEMDSK shows it, both programs running at once under one Xvfb, and a scene far to the right on a wide
screen (a format-2 file, SceneLeft 60000 twips) opens where it belongs in both and is written back
from there."""

import os

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
YELLOW = (255, 255, 0)
GREEN = (0, 255, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BORDER = 4  # the design window's sizing border, in pixels


def windows_at(s, pid, rect):
    return [w for w in s.windows(pid=pid) if s.geometry(w) == rect]


def wait_window_at(s, pid, rect):
    return zt.wait_until(lambda: next(iter(windows_at(s, pid, rect)), None), what="window at %s" % (rect,))


def ring(rect):
    """The pixels of a rectangle's one-pixel edge: where the editor draws a picture element's border."""
    x, y, w, h = rect
    edge = {(x + i, y) for i in range(w)} | {(x + i, y + h - 1) for i in range(w)}
    return edge | {(x, y + j) for j in range(h)} | {(x + w - 1, y + j) for j in range(h)}


def test_both_programs_show_the_scene_at_the_same_pixels():
    # The compared scene has what both programs draw alike: a background colour and picture, pictures
    # embedded and linked at their natural size, an animation's inactive picture, a hotspot, and text
    # labels wrapped and clipped in their boxes, in two fonts and colours. The editor's own additions
    # are left out of the comparison: the thin border of each picture-family element (masked, pixel by
    # pixel, from the elements' rectangles) and time/date captions, which the editor shows as they were
    # at loading while the runtime's tick (so the scene has none).
    with zt.session() as s:
        d = s.tmp
        left, top, width, height = 1500, 1200, 6000, 4500  # twips: (100, 80), 400 x 300 px
        scene = zt.write_scene(os.path.join(d, "compare.zem"), {
            "SceneLeft": left, "SceneTop": top, "SceneWidth": width, "SceneHeight": height,
            "BGColor": zt.colour_text(NAVY), "BGEmbedded": 0,
            "BGPath": zt.write_png(os.path.join(d, "bg.png"), 90, 60, TEAL),
        }, [
            {"ItmType": 0, "ItmLeft": 2250, "ItmTop": 150, "ItmWidth": 750, "ItmHeight": 600},
            {"ItmType": 1, "ItmLeft": 3000, "ItmTop": 1200, "ItmWidth": 10, "ItmHeight": 10, "ItmPicEmbedded": 0,
             "ItmPath": zt.write_png(os.path.join(d, "green.png"), 30, 20, GREEN)},
            {"ItmType": 1, "ItmLeft": 4507, "ItmTop": 307, "ItmWidth": 10, "ItmHeight": 10, "ItmPicEmbedded": -1,
             "ItmPicture": zt.png_bytes(24, 18, RED)},
            {"ItmType": 2, "ItmLeft": 5250, "ItmTop": 2250, "ItmWidth": 10, "ItmHeight": 10,
             "ItmPicEmbedded": 0, "ItmPath": zt.write_png(os.path.join(d, "blue.png"), 20, 20, BLUE),
             "ItmHPicEmbedded": 0, "ItmHPath": zt.write_png(os.path.join(d, "magenta.png"), 20, 20, MAGENTA),
             "ItmLPicEmbedded": 0, "ItmLPath": ""},
            {"ItmType": 3, "ItmLeft": 300, "ItmTop": 1500, "ItmWidth": 2400, "ItmHeight": 1200,
             "ItmString": "Hello there, a caption that wraps in its box", "ItmTextColor": zt.colour_text(WHITE),
             "ItmFont": "DejaVu Sans|True|False|14|False|False"},
            {"ItmType": 3, "ItmLeft": 310, "ItmTop": 3300, "ItmWidth": 2700, "ItmHeight": 300,
             "ItmString": "Clipped: far more text than its one line holds", "ItmTextColor": zt.colour_text(YELLOW),
             "ItmFont": "DejaVu Serif|False|True|11|False|True"},
        ])
        client = (100, 80, 400, 300)
        # Where the editor draws a border: the hotspot's box, the pictures' and the animation's natural size.
        bordered = [(100 + 150, 80 + 10, 50, 40), (100 + 200, 80 + 80, 30, 20), (100 + 300, 80 + 20, 24, 18),
                    (100 + 350, 80 + 150, 20, 20)]
        masked = set().union(*(ring(r) for r in bordered))
        s.move_mouse(1200, 1000)  # away from every item, so that nothing is highlighted

        runtime = s.start([s.private_program("ZEMDSK"), scene])
        shown = wait_window_at(s, runtime.pid, client)
        s.wait_pixel(100 + 5, 80 + 5, TEAL)
        editor = s.start([zt.program("ZEMEdit"), scene])
        # The design window is the stored rectangle grown by its border: its client area is the
        # runtime's window, and it lies above it now (mapped last, no window manager).
        design = wait_window_at(s, editor.pid, (100 - BORDER, 80 - BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER))
        zt.wait_until(lambda: s.pixel(*bordered[0][:2]) == BLACK, what="the editor's surface drawn")
        editor_shot = s.screenshot()
        s.xdotool("windowraise", shown)
        zt.wait_until(lambda: s.pixel(*bordered[0][:2]) == NAVY, what="the runtime's window above the editor's")
        runtime_shot = s.screenshot()
        check(runtime.poll() is None and editor.poll() is None, "both programs run")

        # The sizing border lies outside the scene's rectangle, and is not the scene's background.
        for x, y in ((99, 200), (500, 200), (300, 79), (300, 380)):
            check(editor_shot.pixel(x, y) == runtime_shot.pixel(x, y) and editor_shot.pixel(x, y) not in (NAVY, TEAL),
                  "the border at %s" % ((x, y),))
        # Inside it, every pixel the two programs both draw is the same.
        differ = [(x, y) for y in range(80, 380) for x in range(100, 500)
                  if (x, y) not in masked and editor_shot.pixel(x, y) != runtime_shot.pixel(x, y)]
        if differ:
            editor_shot.save_ppm(os.path.join(d, "editor.ppm"))
            runtime_shot.save_ppm(os.path.join(d, "runtime.ppm"))
        check(not differ, "%d pixels differ, first %s: editor %s, runtime %s" % (
            len(differ), differ[:5], differ and editor_shot.pixel(*differ[0]), differ and runtime_shot.pixel(*differ[0])))
        # The comparison saw what it was meant to: each kind of thing at its place.
        expected = {(105, 85): TEAL, (480, 360): NAVY, (275, 110): NAVY, (315, 170): GREEN, (412, 110): RED,
                    (460, 240): BLUE}
        for (x, y), colour in expected.items():
            check(runtime_shot.pixel(x, y) == colour, "runtime at %s: %s" % ((x, y), runtime_shot.pixel(x, y)))
        white = sum(1 for y in range(180, 160 + 80) for x in range(120, 260) if runtime_shot.pixel(x, y) == WHITE)
        yellow = sum(1 for y in range(300, 300 + 20) for x in range(120, 300) if runtime_shot.pixel(x, y) == YELLOW)
        check(white > 100 and yellow > 50, "both labels drawn (%d white, %d yellow pixels)" % (white, yellow))
        # The editor's borders are where the masks say: the hotspot's corner is black there.
        check(editor_shot.pixel(250, 90) == BLACK and editor_shot.pixel(299, 129) == BLACK, "the hotspot's border")


def drag(s, x0, y0, x1, y1, steps=10):
    s.move_mouse_to(x0, y0)
    s.press(1)
    for i in range(1, steps + 1):
        s.move_mouse_to(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
    s.release(1)


def test_scene_beyond_16_bits_on_a_wide_screen():
    with zt.session(width=5000, height=1200) as s:
        d = s.tmp
        scene = zt.write_scene(os.path.join(d, "wide.zem"), {
            "SceneLeft": 60000, "SceneTop": 1500, "SceneWidth": 9000, "SceneHeight": 6000,
            "BGColor": zt.colour_text(NAVY)}, [
            {"ItmType": 1, "ItmLeft": 1500, "ItmTop": 1500, "ItmWidth": 10, "ItmHeight": 10, "ItmPicEmbedded": -1,
             "ItmPicture": zt.png_bytes(40, 40, GREEN)},
        ], version=2)
        s.move_mouse(100, 1100)
        # 60000 twips are 4000 pixels: the runtime's window and the editor's client area lie there.
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        wait_window_at(s, runtime.pid, (4000, 100, 600, 400))
        s.wait_pixel(4000 + 100 + 20, 100 + 100 + 20, GREEN)
        runtime.terminate()
        s.wait_exit(runtime)

        editor = s.start([zt.program("ZEMEdit"), scene])
        window = wait_window_at(s, editor.pid, (4000 - BORDER, 100 - BORDER, 600 + 2 * BORDER, 400 + 2 * BORDER))
        s.wait_pixel(4000 + 100 + 20, 100 + 100 + 20, GREEN)
        # The item 50 px right and 30 px down, then the window 45 px right and 20 px down by its background.
        drag(s, 4000 + 100 + 20, 100 + 100 + 20, 4000 + 150 + 20, 100 + 130 + 20)
        s.wait_pixel(4000 + 150 + 20, 100 + 130 + 20, GREEN)
        drag(s, 4000 + 400, 100 + 300, 4000 + 445, 100 + 320)
        zt.wait_until(lambda: s.geometry(window) == (4041, 116, 608, 408), what="the window to move")
        s.move_mouse_to(4045 + 500, 120 + 350)
        s.xdotool("click", 3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Down", "Down"):  # "Exit", past the Undo and Redo below it
            s.key(key)
        s.key("Return")
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        stored = zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global")
        check(stored == [(60675, 1800, 9000, 6000)], "the window's rectangle written: %s" % stored)
        items = zt.query(scene, "SELECT ItmLeft, ItmTop, ItmWidth, ItmHeight FROM Items")
        check(items == [(2250, 1950, 600, 600)], "the item written: %s" % items)

        # The runtime shows it there again.
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        wait_window_at(s, runtime.pid, (4045, 120, 600, 400))
        s.wait_pixel(4045 + 150 + 20, 120 + 130 + 20, GREEN)
        runtime.terminate()
        s.wait_exit(runtime)


if __name__ == "__main__":
    zt.run_tests([test_both_programs_show_the_scene_at_the_same_pixels, test_scene_beyond_16_bits_on_a_wide_screen])
