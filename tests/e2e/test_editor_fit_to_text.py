"""ZEMEdit's "Fit to Text", end to end: a label too narrow for its caption, fitted from its menu, shows
the whole caption and its row gets the new size at once, the top-left kept."""

import os

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
WHITE = (255, 255, 255)
BORDER = 4  # the design window's sizing border, in pixels
LABEL = (100, 100)  # the label's top-left, client pixels
OLD_WIDTH = 60  # pixels: "Open a" shows, "terminal" wraps out of sight


def click(s, x, y, button=1):
    s.move_mouse_to(x, y)
    s.xdotool("click", button)


def ink_beyond_old_width(s):
    """Whether letters show on the label's first line to the right of its old box."""
    shot = s.screenshot()
    x0, y0 = LABEL
    return any(zt.close_colour(shot.pixel(x, y), WHITE, 60)
               for x in range(x0 + OLD_WIDTH + 2, x0 + 200) for y in range(y0, y0 + 14))


def test_fit_to_text():
    with zt.session() as s:
        scene = zt.write_scene(os.path.join(s.tmp, "fit.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": 6000, "SceneHeight": 4500, "BGColor": zt.colour_text(NAVY),
        }, [
            {"ItmType": 3, "ItmLeft": LABEL[0] * 15, "ItmTop": LABEL[1] * 15, "ItmWidth": OLD_WIDTH * 15,
             "ItmHeight": 255, "ItmString": "Open a terminal", "ItmTextColor": zt.colour_text(WHITE),
             "ItmFont": "DejaVu Sans|False|False|10|False|False"},
        ])
        editor = s.start([zt.program("ZEMEdit"), scene])
        zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid)
                                    if s.geometry(w) == (-BORDER, -BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER)),
                                   None), what="design window")
        s.wait_pixel(300, 250, NAVY)
        zt.wait_until(lambda: any(zt.close_colour(s.pixel(x, y), WHITE, 60)
                                  for x in range(LABEL[0], LABEL[0] + 20) for y in range(LABEL[1], LABEL[1] + 14)),
                      what="the label's caption")
        check(not ink_beyond_old_width(s), "nothing of the caption beyond the narrow box")

        click(s, LABEL[0] + 5, LABEL[1] + 5, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="object menu")
        for key in ("Down", "Down", "Return"):  # "Resize Object...", "Fit to Text"
            s.key(key)

        row = lambda: zt.query(scene, "SELECT ItmLeft, ItmTop, ItmWidth, ItmHeight FROM Items")[0]
        zt.wait_until(lambda: row()[2] != OLD_WIDTH * 15, what="the fitted size in the file")
        left, top, width, height = row()
        check((left, top) == (LABEL[0] * 15, LABEL[1] * 15), "the top-left stays: %s" % (row(),))
        check(width % 15 == 0 and OLD_WIDTH * 15 < width < 200 * 15, "a width of whole pixels: %d" % width)
        check(15 * 12 <= height <= 15 * 24, "one line of 10 pt: %d" % height)
        zt.wait_until(lambda: ink_beyond_old_width(s), what="the whole caption on the surface")
        check(editor.poll() is None, "the editor runs on")
        editor.terminate()


if __name__ == "__main__":
    zt.run_tests([test_fit_to_text])
