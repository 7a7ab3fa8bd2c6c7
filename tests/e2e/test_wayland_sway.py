"""Scene windows of the real ZEMDSK on the desktop layer of sway (headless, pixman), through a Wayland
connection of the runtime's own, while its menus, dialogs and tooltips go through XWayland: placed
at the stored pixel on the output they fall on, below normal windows and on every workspace,
translucent with clicks through the clear pixels to the client beneath, with hover, tooltips,
double-click actions, the background menu and its dialogs, live reload, the outputs changing, and
crisp at scale 2. Screenshots by grim, the pointer by zem_wltool's virtual pointer."""

import os
import select
import subprocess
import time

import wlsession
import zemtest as zt
from zemtest import check, wait_until

BG = (200, 30, 30)
UNDER = (30, 180, 60)
HOVER = (250, 40, 200)
FONT = "DejaVu Sans|True|False|16|False|False"


def twips(px):
    return px * 15


def scene(s, name, left, top, items=(), width=300, height=200, background=BG):
    path = zt.write_scene(s.path(name), {
        "SceneLeft": twips(left), "SceneTop": twips(top), "SceneWidth": twips(width),
        "SceneHeight": twips(height), "BGColor": zt.colour_text(background), "BGPath": ""}, items)
    s.own(path)
    return path


def label(left, top, text, tooltip="", colour=(255, 255, 255), width=120):
    return dict(ItmLeft=twips(left), ItmTop=twips(top), ItmWidth=twips(width), ItmHeight=twips(30), ItmType=3,
                ItmAction=0, ItmTooltip=tooltip, ItmString=text, ItmTextColor=zt.colour_text(colour),
                ItmHTextColor=zt.colour_text(HOVER), ItmFont=FONT)


def picture(left, top, png, size=40, **fields):
    row = dict(ItmLeft=twips(left), ItmTop=twips(top), ItmWidth=twips(size), ItmHeight=twips(size), ItmType=1,
               ItmAction=0, ItmTooltip="", ItmPicEmbedded=1, ItmPicture=png)
    row.update(fields)
    return row


def preset(s, path, **options):
    """Display options for a scene in the runtime's settings, as an earlier run would leave them."""
    keep = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
    key = "".join(chr(b) if b in keep else "_%02X" % b for b in os.fsencode(os.path.realpath(path)))
    conf = os.path.join(s.home, "config", "ZEMDSK.conf")
    with open(conf, "a") as f:
        f.write("[Display]\n")
        for name in ("KeepBelow", "AllWorkspaces", "Transparent"):
            f.write("%s\\%s=%s\n" % (key, name, "true" if options.get(name) else "false"))
    s.own(conf)


def start(s, path, env=None):
    """ZEMDSK on a scene, once its surface has shown its first frame."""
    env = dict(env or {})
    env.setdefault("QT_LOGGING_RULES", "zem.window.layer.debug=true")
    proc = s.start([s.program("ZEMDSK"), path], env=env)
    wait_until(lambda: "first frame shown" in s.output(proc)[1] or proc.poll() is not None,
               what="the scene's first frame")
    check(proc.poll() is None, "the runtime runs: %s" % (s.output(proc),))
    return proc


def shows(s, x, y, colour, tolerance=12):
    return zt.close_colour(s.pixel(x, y), colour, tolerance)


class Lines:
    """The lines a program writes to its pipe, each waited for up to a deadline (unbuffered, so that
    waiting sees what has come)."""

    def __init__(self, proc):
        self.fd = proc.stdout.fileno()
        self.pending = b""

    def next(self, timeout=zt.DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return ""
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return ""
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()


def test_placed_at_the_stored_pixel_on_each_output_and_never_an_x_window():
    with wlsession.Session(outputs=2) as s:
        first = scene(s, "first.zem", 100, 80)
        second = scene(s, "second.zem", 900, 50, background=(20, 40, 230))
        proc = start(s, first)
        other = start(s, second)
        shot = s.screenshot()
        for (x, y), colour in (((100, 80), BG), ((399, 279), BG), ((900, 50), (20, 40, 230)),
                               ((1199, 249), (20, 40, 230))):
            check(zt.close_colour(s.pixel(x, y, shot), colour), "(%d,%d) shows the scene: %s" % (x, y, s.pixel(x, y, shot)))
        for x, y in ((99, 80), (100, 79), (400, 150), (899, 50), (900, 49)):
            check(not zt.close_colour(s.pixel(x, y, shot), BG) and not zt.close_colour(s.pixel(x, y, shot), (20, 40, 230)),
                  "(%d,%d) is outside the scenes" % (x, y))
        check(s.x_windows(proc) == [] and s.x_windows(other) == [], "the scenes are no X windows")
        err = s.output(other)[1]
        check('on "HEADLESS-2" at QPoint(100,50)' in err, "the second goes on the second output: %s" % err)


def test_below_a_normal_window_and_on_every_workspace():
    with wlsession.Session() as s:
        path = scene(s, "a.zem", 100, 80)
        below = scene(s, "b.zem", 450, 80, background=(20, 40, 230))
        preset(s, below, KeepBelow=True)
        start(s, path)
        start(s, below)
        check(shows(s, 150, 150, BG) and shows(s, 500, 150, (20, 40, 230)), "both scenes show")
        # A normal window, tiled over the whole workspace, covers both layers.
        other = s.start(["xmessage", "-bg", "white", "a normal window"])
        wait_until(lambda: shows(s, 150, 150, (255, 255, 255), 30) and shows(s, 500, 150, (255, 255, 255), 30),
                   what="the normal window above both scenes")
        s.swaymsg("workspace", "2")
        wait_until(lambda: shows(s, 150, 150, BG) and shows(s, 500, 150, (20, 40, 230)),
                   what="both scenes on the second workspace")
        s.swaymsg("workspace", "1")
        wait_until(lambda: shows(s, 150, 150, (255, 255, 255), 30), what="the window back above")
        s.kill(other)
        wait_until(lambda: shows(s, 150, 150, BG), what="the scene again once the window went")


def test_transparent_scene_blends_and_passes_clicks_to_the_client_beneath():
    with wlsession.Session() as s:
        beneath = Lines(s.start([s.program("zem_wltool"), "clicks"] + [str(c) for c in UNDER], stdout=subprocess.PIPE))
        check(beneath.next().startswith("ready"), "the client beneath shows")
        path = scene(s, "a.zem", 100, 80, [
            picture(20, 20, zt.png_bytes(40, 40, (20, 40, 230, 255))),
            picture(100, 20, zt.png_bytes(40, 40, (255, 255, 255, 128))),
        ])
        preset(s, path, Transparent=True)
        proc = start(s, path)
        wait_until(lambda: shows(s, 250, 200, UNDER), what="the clear background to show the client beneath")
        check(shows(s, 130, 110, (20, 40, 230)), "an opaque picture shows as it is")
        half = s.pixel(130 + 90, 110)
        check(zt.close_colour(half, tuple((u + 255) // 2 for u in UNDER), 20), "50 %% alpha blends: %s" % (half,))

        # A click on a clear pixel reaches the client beneath, once the input region follows the items
        # built after the window showed; one on a picture does not.
        def pressed_beneath():
            s.click(250, 200)
            line = beneath.next(timeout=2)
            while line and not line.startswith("press"):
                line = beneath.next(timeout=2)
            return line.split()[:3] == ["press", "250", "200"]
        wait_until(pressed_beneath, what="a click on a clear pixel to reach the client beneath")
        check(beneath.next().startswith("release"), "and its release")
        s.click(125, 115)
        s.click(260, 210)
        line = beneath.next().split()
        check(line[:3] == ["press", "260", "210"], "the click on the picture stayed with the scene: %s" % line)
        check(proc.poll() is None, "the runtime goes on")


def test_hover_tooltip_and_double_click_action():
    with wlsession.Session() as s:
        done = s.path("done")
        script = s.path("action.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\n" % done)
        os.chmod(script, 0o755)
        path = scene(s, "a.zem", 100, 80, [
            label(20, 20, "Hover", tooltip="the tip"),
            picture(20, 100, zt.png_bytes(40, 40, (20, 40, 230, 255)), ItmType=0, ItmLaunchPath=script,
                    ItmLaunchParams="", ItmLaunchStyle=1),
            picture(100, 100, zt.png_bytes(40, 40, (20, 40, 230, 255)), ItmType=0, ItmAction=6),
        ])
        proc = start(s, path)

        def highlighted():
            shot = s.screenshot()
            return any(zt.close_colour(s.pixel(x, y, shot), HOVER, 40) for x in range(120, 200) for y in range(100, 125))
        s.move(125, 112)
        wait_until(highlighted, what="the label's hover colour")
        tip = wait_until(lambda: s.x_windows(proc), what="the tooltip, through XWayland")[0]
        x, y, _, _ = s.geometry(tip)
        check(120 <= x <= 180 and 110 <= y <= 160, "the tooltip by the pointer: %s" % ((x, y),))
        s.move(300, 250)
        wait_until(lambda: not highlighted(), what="the label back to its colour")
        s.double_click(140, 200)
        wait_until(lambda: os.path.exists(done), what="the item's action")
        # A dialog the scene owns shows through XWayland.
        s.double_click(220, 200)
        wait_until(lambda: [w for w in s.x_windows(proc) if s.window_name(w) == "Corwath's ZEM Desktop"],
                   what="the Run dialog")
        check(proc.poll() is None, "the runtime goes on")


def test_menu_at_the_pointer_closes_on_a_press_and_opens_its_dialogs():
    with wlsession.Session() as s:
        path = scene(s, "a.zem", 100, 80)
        proc = start(s, path)
        s.click(300, 250, button=3)
        menu = wait_until(lambda: s.x_windows(proc), what="the menu")[0]
        x, y, w, h = s.geometry(menu)
        check((x, y) == (300, 250), "the menu opens at the pointer: %s" % ((x, y),))
        # A press anywhere on a scene closes it (and does nothing more).
        s.click(150, 120)
        wait_until(lambda: not s.x_windows(proc), what="the menu to close")
        # "About..." is the last but one entry, right above "Exit".
        s.click(300, 250, button=3)
        menu = wait_until(lambda: s.x_windows(proc), what="the menu")[0]
        x, y, w, h = s.geometry(menu)
        s.move(x + w // 2, y + 5)
        s.xdotool("key", "Up", "Up", "Return")
        about = wait_until(lambda: [win for win in s.x_windows(proc) if s.window_name(win).startswith("About")],
                           what="the about box")[0]
        check(proc.poll() is None, "the runtime goes on")
        # It has the keyboard, as a new window does.
        s.xdotool("key", "Escape")
        wait_until(lambda: about not in s.x_windows(proc), what="the about box to close")
        # "Edit This Scene..." starts the editor beside the runtime: the third entry, with the pointer
        # still at the menu's corner, on no entry.
        s.program("ZEMEdit")
        s.click(300, 250, button=3)
        wait_until(lambda: s.x_windows(proc), what="the menu")
        s.xdotool("key", "--delay", "100", "Down", "Down", "Down", "Return")
        editor = wait_until(lambda: subprocess.run(["pgrep", "-f", s.program("ZEMEdit")],
                                                   capture_output=True).stdout.split(), what="the editor")[0]
        wait_until(lambda: s.xdotool("search", "--onlyvisible", "--pid", editor.decode(), check=False).split(),
                   what="the editor's window")


def test_live_reload_and_output_changes():
    with wlsession.Session(outputs=2) as s:
        path = scene(s, "a.zem", 900, 100)
        proc = start(s, path)
        check(shows(s, 950, 150, BG), "on the second output")
        zt.write_scene(path + ".new", {
            "SceneLeft": twips(900), "SceneTop": twips(100), "SceneWidth": twips(300), "SceneHeight": twips(200),
            "BGColor": zt.colour_text((20, 40, 230)), "BGPath": ""})
        s.own(path + ".new")
        os.replace(path + ".new", path)
        wait_until(lambda: shows(s, 950, 150, (20, 40, 230)), what="the scene read again")
        # Its output moves away below the first: the scene comes onto the nearest screen, at its edge,
        # and back to its place when the output does.
        s.swaymsg("output", "HEADLESS-2", "position", "0", "600")
        wait_until(lambda: shows(s, 510, 110, (20, 40, 230)) and shows(s, 790, 290, (20, 40, 230)),
                   what="the scene at the first output's edge")
        s.swaymsg("output", "HEADLESS-2", "position", "800", "0")
        wait_until(lambda: shows(s, 950, 150, (20, 40, 230)), what="the scene back at its place")
        check(proc.poll() is None, "the runtime goes on")


def test_scenes_become_x_windows_when_the_compositor_goes():
    with wlsession.Session() as s:
        path = scene(s, "a.zem", 100, 80)
        proxy = wlsession.WaylandProxy(s)
        proc = start(s, path, env={"WAYLAND_DISPLAY": proxy.name})
        check(shows(s, 150, 150, BG), "on its surface")
        proxy.cut()
        window = wait_until(lambda: [w for w in s.x_windows(proc) if s.window_name(w).endswith("a.zem")],
                            what="the scene as an X window")[0]
        wait_until(lambda: any(shows(s, x, y, BG) for x in range(0, 800, 50) for y in range(0, 600, 50)),
                   what="the scene on the screen again")
        errlog = os.path.join(s.bin, "Errlog")
        with open(errlog, encoding="utf-8") as f:
            lines = f.read().splitlines()
        check(len(lines) == 1 and lines[0].endswith(": Wayland compositor %s closed the connection: scene windows "
                                                     "show as X11 windows from now on" % proxy.name),
              "one Errlog line says so: %r" % lines)
        check(proc.poll() is None and window, "the runtime goes on")


def edge_softness(s, left, top, width, height, scale):
    """Of the pixels of black text on white in a box (layout coordinates), the share that is neither:
    the softer the edges, the larger."""
    shot = s.screenshot()
    grey = ink = 0
    for y in range(top * scale, (top + height) * scale):
        for x in range(left * scale, (left + width) * scale):
            value = sum(shot.pixel(x, y)) // 3
            if value < 64:
                ink += 1
            elif value < 192:
                grey += 1
    check(ink > 0, "text shows")
    return grey / (grey + ink)


def test_crisp_text_at_scale_2():
    with wlsession.Session() as s:
        path = scene(s, "a.zem", 40, 40, [label(10, 10, "Crisp ZEM text", colour=(0, 0, 0), width=250)],
                     background=(255, 255, 255))
        start(s, path)
        soft1 = edge_softness(s, 50, 50, 250, 30, 1)
        s.swaymsg("output", "HEADLESS-1", "scale", "2")
        s.scale = 2

        # Drawn at twice the pixels, an edge takes a smaller share of them than at scale 1; a scale-1
        # picture made larger (as XWayland's are) keeps that share, or, smoothed, a larger one.
        def crisp():
            return edge_softness(s, 50, 50, 250, 30, 2) < soft1 * 0.9
        wait_until(crisp, what="text drawn at the output's scale (soft at scale 1: %.2f)" % soft1)


if __name__ == "__main__":
    wlsession.run_tests([
        test_placed_at_the_stored_pixel_on_each_output_and_never_an_x_window,
        test_below_a_normal_window_and_on_every_workspace,
        test_transparent_scene_blends_and_passes_clicks_to_the_client_beneath,
        test_hover_tooltip_and_double_click_action,
        test_menu_at_the_pointer_closes_on_a_press_and_opens_its_dialogs,
        test_live_reload_and_output_changes,
        test_crisp_text_at_scale_2,
        test_scenes_become_x_windows_when_the_compositor_goes,
    ])
