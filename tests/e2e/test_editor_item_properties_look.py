"""ZEMEdit under an ordinary desktop set-up (DejaVu Sans 11 through qt6ct, Fusion) with the demo scene
open and Item Properties showing one of its animations: every tab caption is whole. Each caption is
found in the screenshot as a run of dark pixels and must be as wide as the same caption drawn on its
own in the same font (a cut caption is narrower). The screenshot is the README's picture of the
editor; it lands in build/e2e/editor-item-properties.png."""

import os
import shutil
import subprocess

import zemtest as zt
from zemtest import check

FONT_SIZE = 11
TYPE_TABS = ["Hotspot", "Picture", "Animation", "Text", "Time/Date", "System Info"]
ACTION_TABS = ["Launch", "Scene Functions", "System Functions"]
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
QT6CT_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so"
DARK = 110  # text pixels are darker than this in every channel; tab borders and backgrounds are not


def desktop_font(env, home):
    """qt6ct's settings: the font and style a user would pick."""
    folder = os.path.join(home, "config", "qt6ct")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\nstyle=Fusion\ncustom_palette=false\n\n[Fonts]\n"
                'general="DejaVu Sans,%d,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n'
                'fixed="DejaVu Sans Mono,%d,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n' % (FONT_SIZE, FONT_SIZE))
    env = dict(env)
    env["QT_QPA_PLATFORMTHEME"] = "qt6ct"
    return env


def caption_width(s, text):
    """The ink width of a caption drawn alone in the dialog's font, at the screen's 96 dpi."""
    r = s.run(["convert", "-font", DEJAVU, "-density", "96", "-pointsize", str(FONT_SIZE), "label:" + text,
               "-trim", "-format", "%w", "info:"])
    return int(r.stdout.decode())


def ink_runs(image, x0, x1, y0, y1, gap):
    """Runs of columns holding dark pixels between rows y0 and y1, merged across gaps up to gap."""
    dark = [any(max(image.pixel(x, y)) < DARK for y in range(y0, y1)) for x in range(x0, x1)]
    runs, start, last = [], None, None
    for i, d in enumerate(dark):
        if not d:
            continue
        if start is not None and i - last > gap:
            runs.append((x0 + start, x0 + last + 1))
            start = None
        if start is None:
            start = i
        last = i
    if start is not None:
        runs.append((x0 + start, x0 + last + 1))
    return runs


def tab_row(image, x0, x1, y_from, y_to, count, gap):
    """The band below y_from whose ink falls into count runs, the widest such: a tab bar's captions."""
    height = 10
    for y in range(y_from, y_to - height):
        runs = ink_runs(image, x0, x1, y, y + height, gap)
        if len(runs) != count:
            continue
        best = (y, runs)
        for below in range(y + 1, y + height):
            more = ink_runs(image, x0, x1, below, below + height, gap)
            if len(more) == count and sum(r - l for l, r in more) > sum(r - l for l, r in best[1]):
                best = (below, more)
        return best
    return None, []


def check_captions(s, image, rect, captions, y_from, what):
    x0, y0, w, h = rect
    widths = [caption_width(s, c) for c in captions]
    y, runs = tab_row(image, x0 + 2, x0 + w - 2, y_from, y0 + h, len(captions), gap=8)
    check(y is not None, "%s: no row of %d tab captions found" % (what, len(captions)))
    for caption, want, (left, right) in zip(captions, widths, runs):
        got = right - left
        check(abs(got - want) <= 3, "%s: tab \"%s\" shows %d pixels of ink, whole it is %d" % (what, caption, got, want))
    return y


def test_item_properties_tabs_whole_at_11_pt():
    check(os.path.exists(QT6CT_PLUGIN), "qt6ct is not installed (scripts/setup-deps.sh installs it)")
    with zt.session(window_manager=True) as s:
        env = desktop_font(s.env, s.home)
        demo = os.path.join(os.environ["ZEM_BUILD_DIR"], "demo", "demo.zem")
        scene = os.path.join(s.tmp, "demo.zem")
        shutil.copy(demo, scene)
        editor = s.start([zt.program("ZEMEdit"), scene], env=env)
        design = s.wait_window(pid=editor.pid)[0]
        dx, dy, dw, dh = s.client_rect(design)

        def open_dialog(x, y, downs):
            """Right-click at (x, y) in the design window, pick the menu's entry, wait for the dialog."""
            s.move_mouse_to(dx + 4 + x, dy + 4 + y)
            s.xdotool("click", 3)
            zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="the menu")
            for _ in range(downs):
                s.key("Down")
            s.key("Return")
            dialog = zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid)
                                                 if s.window_name(w) == "Item Properties"), None),
                                   what="Item Properties")
            s.move_mouse(5, 5)
            return dialog, s.client_rect(dialog)

        # Adding an item: every tab enabled, every caption in the text colour.
        dialog, rect = open_dialog(620, 250, 2)
        x0, y0, w, h = rect

        def drawn():
            image = s.screenshot()
            return image if tab_row(image, x0 + 2, x0 + w - 2, y0, y0 + h // 2, len(TYPE_TABS), 8)[0] else None

        image = zt.wait_until(drawn, what="the dialog drawn")
        top = check_captions(s, image, rect, TYPE_TABS, y0, "type tabs")
        check_captions(s, image, rect, ACTION_TABS, top + 40, "action tabs")
        s.key("Escape")
        zt.wait_until(lambda: dialog not in s.windows(pid=editor.pid), what="the dialog to close")

        # The terminal animation of the demo, at 570, 1890 twips, with its three pictures.
        dialog, rect = open_dialog(38 + 30, 126 + 30, 2)
        # The thumbnails of the three frames are in: the icons' slate blue, which nothing else of the
        # dialog is drawn in.
        def thumbnails():
            image = s.screenshot()
            x0, y0, w, h = rect
            slate = sum(1 for y in range(y0, y0 + h // 2, 2) for x in range(x0, x0 + w // 2, 2)
                        if max(image.pixel(x, y)) < 150 and image.pixel(x, y)[2] - image.pixel(x, y)[0] >= 12)
            return slate >= 3 * 20

        zt.wait_until(thumbnails, what="the frames' thumbnails")

        # The README's picture: the editor's window and the dialog, with their frames.
        out = os.path.join(os.environ["ZEM_BUILD_DIR"], "e2e")
        os.makedirs(out, exist_ok=True)
        shot = os.path.join(out, "editor-item-properties.png")
        dx, dy, dw, dh = s.client_rect(design)
        left, top_edge = min(dx, rect[0]) - 12, min(dy, rect[1]) - 40
        right, bottom = max(dx + dw, rect[0] + rect[2]) + 12, max(dy + dh, rect[1] + rect[3]) + 12
        s.run(["import", "-display", s.display, "-window", "root", "-crop",
               "%dx%d+%d+%d" % (right - left, bottom - top_edge, max(0, left), max(0, top_edge)), shot])
        print("screenshot of the editor with Item Properties:", shot)
        s.key("Escape")


if __name__ == "__main__":
    zt.run_tests([test_item_properties_tabs_whole_at_11_pt])
