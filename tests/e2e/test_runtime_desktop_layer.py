"""Scene windows as desktop widgets, in the real ZEMDSK: kept below other windows, shown on all
workspaces, and a transparent background that shows and passes clicks to what lies beneath, with a
compositor (xcompmgr: a translucent window) and without one (a shaped window). Chosen in the
background menu or read from the settings of an earlier run. Tests that need a window manager say so
in their name and run under openbox; the others run with and without one."""

import os
import time

import zemtest as zt
from zemtest import check, wait_until

BG = (200, 30, 30)
UNDER = (30, 180, 60)
BLUE = (20, 40, 230)
ITEM = 40  # the picture item's size, pixels


def twips(px):
    return px * 15


def settings_key(path):
    """The Display section's key of a scene file: its canonical path's bytes, letters, digits, "."
    and "-" as they are, every other byte as "_" and two hex digits."""
    keep = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
    return "".join(chr(b) if b in keep else "_%02X" % b for b in os.fsencode(os.path.realpath(path)))


def preset(s, path, **options):
    """Writes display options for a scene into the runtime's settings, as an earlier run would."""
    conf = os.path.join(s.home, "config", "ZEMDSK.conf")
    key = settings_key(path)
    with open(conf, "a") as f:
        f.write("[Display]\n")
        for name in ("KeepBelow", "AllWorkspaces", "Transparent"):
            f.write("%s\\%s=%s\n" % (key, name, "true" if options.get(name) else "false"))


def stored_options(s, path):
    conf = os.path.join(s.home, "config", "ZEMDSK.conf")
    if not os.path.exists(conf):
        return {}
    key = settings_key(path) + "\\"
    with open(conf) as f:
        return {line.split("=")[0][len(key):]: line.strip().split("=")[1] for line in f if line.startswith(key)}


def scene(s, name, left, top, items=(), width=300, height=200, background=BG):
    return zt.write_scene(os.path.join(s.tmp, name), {
        "SceneLeft": twips(left), "SceneTop": twips(top), "SceneWidth": twips(width),
        "SceneHeight": twips(height), "BGColor": zt.colour_text(background), "BGPath": ""}, items)


def scene_window(s, proc):
    return wait_until(lambda: [w for w in s.windows(pid=proc.pid) if s.window_name(w).endswith(".zem")],
                      what="the scene window")[0]


def choose(s, proc, at, downs):
    """Right-clicks the background at `at`, then presses Down `downs` times and Return: 4 is "Keep
    Below Other Windows", 5 "Show on All Workspaces", 6 "Transparent Background"."""
    scene_win = scene_window(s, proc)
    s.click(at[0], at[1], button=3)
    wait_until(lambda: [w for w in s.windows(pid=proc.pid) if w != scene_win], what="the menu")
    for _ in range(downs):
        s.key("Down")
    s.key("Return")
    wait_until(lambda: not [w for w in s.windows(pid=proc.pid) if w != scene_win and s.window_name(w) == ""],
               what="the menu to close")


def below(s, a, b):
    """Whether window a is stacked below window b."""
    order = s.stacking()
    return a in order and b in order and order.index(a) < order.index(b)


def normal_window(s, x, y, w, h):
    proc = s.start(["xmessage", "-geometry", "%dx%d+%d+%d" % (w, h, x, y), "a normal window"])
    return proc, s.wait_window(pid=None, name="^xmessage$")[0]


def test_with_openbox_kept_below_stays_below_a_raised_window():
    with zt.session(window_manager=True) as s:
        _, normal = normal_window(s, 0, 0, 400, 300)
        kept = scene(s, "kept.zem", 100, 100)
        preset(s, kept, KeepBelow=True)
        runtime = s.start([s.private_program("ZEMDSK"), kept])
        window = scene_window(s, runtime)
        wait_until(lambda: below(s, window, normal), what="the new scene to open below the normal window")
        check("_NET_WM_STATE_BELOW" in s.property(window, "_NET_WM_STATE"), "the state is set")

        # Clicked and raised, it stays below.
        s.click(390, 280)
        s.xdotool("windowraise", window)
        s.xdotool("windowactivate", "--sync", window, check=False)
        s.xdotool("windowraise", normal)
        s.xdotool("windowraise", window)
        check(below(s, window, normal), "raised, the kept-below scene stays below: %s" % s.stacking())

        # A scene opened without the option covers the normal window, until its menu keeps it below.
        other = scene(s, "other.zem", 150, 50)
        second = s.start([s.private_program("ZEMDSK"), other])
        top = scene_window(s, second)
        wait_until(lambda: below(s, normal, top), what="the other scene above the normal window")
        choose(s, second, (440, 240), 4)
        wait_until(lambda: below(s, top, normal), what="the other scene to go below")
        check(stored_options(s, other) == {"KeepBelow": "true", "AllWorkspaces": "false", "Transparent": "false"},
              "remembered: %s" % stored_options(s, other))
        # And back.
        choose(s, second, (440, 240), 4)
        wait_until(lambda: "_NET_WM_STATE_BELOW" not in s.property(top, "_NET_WM_STATE"), what="the state to go")
        check(stored_options(s, other)["KeepBelow"] == "false", "remembered off")


def viewable(s, window):
    return "IsViewable" in s.run(["xwininfo", "-id", str(window)]).stdout.decode()


def test_all_workspaces_without_window_manager():
    """The states are the window's own properties, for a window manager started later to read."""
    with zt.session() as s:
        path = scene(s, "sticky.zem", 100, 100)
        preset(s, path, AllWorkspaces=True)
        runtime = s.start([s.private_program("ZEMDSK"), path])
        window = scene_window(s, runtime)
        wait_until(lambda: "_NET_WM_STATE_STICKY" in s.property(window, "_NET_WM_STATE"), what="the sticky state")
        check("4294967295" in s.property(window, "_NET_WM_DESKTOP"), "on all desktops")
        choose(s, runtime, (250, 250), 5)
        wait_until(lambda: "_NET_WM_STATE_STICKY" not in s.property(window, "_NET_WM_STATE"), what="not sticky")
        check(s.property(window, "_NET_WM_DESKTOP") == "", "no desktop of its own")
        check(stored_options(s, path)["AllWorkspaces"] == "false", "remembered off")


def test_with_openbox_all_workspaces_stays_when_the_workspace_changes():
    with zt.session(window_manager=True) as s:
        _, normal = normal_window(s, 500, 500, 200, 100)
        path = scene(s, "sticky.zem", 100, 100)
        preset(s, path, AllWorkspaces=True)
        runtime = s.start([s.private_program("ZEMDSK"), path])
        window = scene_window(s, runtime)
        wait_until(lambda: "4294967295" in s.property(window, "_NET_WM_DESKTOP"), what="all desktops")
        s.xdotool("set_desktop", 1)
        wait_until(lambda: not viewable(s, normal), what="the normal window to go with its workspace")
        check(viewable(s, window), "the scene shows on the next workspace")
        s.xdotool("set_desktop", 0)
        wait_until(lambda: viewable(s, normal), what="the normal window back")

        # Off from the menu: the scene stays on the workspace it is on.
        choose(s, runtime, (250, 250), 5)
        wait_until(lambda: s.property(window, "_NET_WM_DESKTOP").endswith("= 0"), what="only desktop 0")
        check(stored_options(s, path)["AllWorkspaces"] == "false", "remembered off")
        s.xdotool("set_desktop", 1)
        wait_until(lambda: not viewable(s, window), what="the scene to stay on its workspace")
        s.xdotool("set_desktop", 0)
        # And on again.
        wait_until(lambda: viewable(s, window), what="the scene back")
        choose(s, runtime, (250, 250), 5)
        wait_until(lambda: "4294967295" in s.property(window, "_NET_WM_DESKTOP"), what="all desktops again")


def rgba_png(width, height, pixel):
    """A PNG with alpha; pixel(x, y) gives (r, g, b, a)."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def half_picture(x, y):
    """Left half opaque blue; right half clear, but for a half-transparent blue band at the bottom."""
    if x < ITEM // 2:
        return BLUE + (255,)
    if y >= ITEM * 3 // 4:
        return BLUE + (128,)
    return (0, 0, 0, 0)


def touch(path):
    return dict(ItmAction=0, ItmLaunchPath="/usr/bin/touch", ItmLaunchParams=path, ItmLaunchStyle=1)


def check_transparent(window_manager, compositor, window_manager_later=False):
    """window_manager_later: openbox starts only once both scenes show, as when scenes start with the
    session before its window manager, and takes the windows that are there."""
    with zt.session(window_manager=window_manager and not window_manager_later) as s:
        if compositor:
            s.start_compositor()
        under_hit = os.path.join(s.tmp, "under-clicked")
        over_hit = os.path.join(s.tmp, "over-clicked")
        # Beneath: a green scene, all of it a hotspot.
        under = scene(s, "under.zem", 100, 100, [dict(
            ItmLeft=0, ItmTop=0, ItmWidth=twips(300), ItmHeight=twips(200), ItmType=0, ItmTooltip="",
            **touch(under_hit))], background=UNDER)
        below_runtime = s.start([s.private_program("ZEMDSK"), under])
        scene_window(s, below_runtime)
        s.wait_pixel(250, 250, UNDER)
        # Above, at the same place: a red scene with a transparent background, and a picture that is
        # half clear.
        over = scene(s, "over.zem", 100, 100, [dict(
            ItmLeft=twips(20), ItmTop=twips(20), ItmWidth=twips(ITEM), ItmHeight=twips(ITEM), ItmType=1,
            ItmTooltip="", ItmPicEmbedded=-1, ItmPicture=rgba_png(ITEM, ITEM, half_picture), **touch(over_hit))])
        preset(s, over, Transparent=True)
        runtime = s.start([s.private_program("ZEMDSK"), over])
        window = scene_window(s, runtime)
        opaque, clear = (125, 125), (150, 125)  # in the picture's left and right halves
        s.wait_pixel(*opaque, BLUE)
        if window_manager_later:
            s.start_window_manager()
            wait_until(lambda: s.property(window, "_NET_FRAME_EXTENTS"), what="openbox to take the scene window")
            s.wait_pixel(*opaque, BLUE)
        shot = s.screenshot()
        check(zt.close_colour(shot.pixel(250, 250), UNDER), "the background shows what is beneath: %s"
              % (shot.pixel(250, 250),))
        check(zt.close_colour(shot.pixel(*clear), UNDER), "so do the picture's clear pixels: %s"
              % (shot.pixel(*clear),))
        depth = s.run(["xwininfo", "-id", str(window)]).stdout.decode()
        if compositor:
            check("Depth: 32" in depth, "a window with alpha")
            band = shot.pixel(150, 150)
            check(zt.close_colour(band, tuple((a + b) // 2 for a, b in zip(BLUE, UNDER)), 24),
                  "half-transparent pixels are mixed with what is beneath: %s" % (band,))
        else:
            check("Depth: 24" in depth, "a window without alpha, shaped")

        # Clicks on opaque pixels reach the item; on clear ones, the window beneath (which a window
        # manager then raises: so the opaque pixels come first).
        s.double_click(*opaque)
        wait_until(lambda: os.path.exists(over_hit), what="the double-click on the opaque pixels")
        check(not os.path.exists(under_hit), "the scene beneath took no click")
        s.double_click(*clear)
        wait_until(lambda: os.path.exists(under_hit), what="the double-click to reach the scene beneath")
        check(runtime.poll() is None and below_runtime.poll() is None, "both go on")


def test_transparent_without_compositor():
    check_transparent(window_manager=False, compositor=False)


def test_transparent_without_compositor_with_openbox():
    check_transparent(window_manager=True, compositor=False)


def test_transparent_with_compositor():
    check_transparent(window_manager=False, compositor=True)


def test_transparent_with_compositor_and_openbox():
    check_transparent(window_manager=True, compositor=True)


def test_transparent_with_compositor_and_openbox_started_later():
    check_transparent(window_manager=True, compositor=True, window_manager_later=True)


def menu_opens(s, proc, window, at):
    """Right-clicks at `at` and tells whether the runtime's menu opened; closes it again."""
    s.move_mouse_to(*at)
    s.xdotool("click", 3)
    try:
        wait_until(lambda: [w for w in s.windows(pid=proc.pid) if w != window], timeout=10, what="the menu")
    except zt.TestFailure:
        return False
    s.key("Escape")
    wait_until(lambda: not [w for w in s.windows(pid=proc.pid) if w != window], what="the menu to close")
    return True


def check_menu_in_reach_in_every_combination(compositor):
    """A scene with nothing on it but its colour: whatever the three entries say, a right-click on it
    still opens its menu."""
    with zt.session(window_manager=True) as s:
        if compositor:
            s.start_compositor()
        path = scene(s, "bare.zem", 100, 100)
        unreachable = []
        for n in range(8):
            options = dict(KeepBelow=bool(n & 1), AllWorkspaces=bool(n & 2), Transparent=bool(n & 4))
            conf = os.path.join(s.home, "config", "ZEMDSK.conf")
            if os.path.exists(conf):
                os.remove(conf)
            preset(s, path, **options)
            runtime = s.start([s.private_program("ZEMDSK"), path])
            window = scene_window(s, runtime)
            s.wait_pixel(250, 200, BG)
            if not menu_opens(s, runtime, window, (250, 200)):
                unreachable.append(options)
            runtime.terminate()
            s.wait_exit(runtime)
        check(not unreachable, "no menu with %s" % unreachable)


def test_with_openbox_menu_in_reach_in_every_combination():
    check_menu_in_reach_in_every_combination(compositor=False)


def test_with_openbox_and_compositor_menu_in_reach_in_every_combination():
    check_menu_in_reach_in_every_combination(compositor=True)


def test_right_click_on_an_item_of_a_transparent_scene_opens_the_menu():
    for compositor in (False, True):
        with zt.session() as s:
            if compositor:
                s.start_compositor()
            path = scene(s, "items.zem", 100, 100, [dict(
                ItmLeft=twips(20), ItmTop=twips(20), ItmWidth=twips(ITEM), ItmHeight=twips(ITEM), ItmType=1,
                ItmTooltip="", ItmPicEmbedded=-1, ItmPicture=zt.png_bytes(ITEM, ITEM, BLUE))])
            preset(s, path, Transparent=True)
            runtime = s.start([s.private_program("ZEMDSK"), path])
            scene_window(s, runtime)
            s.wait_pixel(130, 130, BLUE)
            # The menu from the item turns the transparency off again.
            choose(s, runtime, (130, 130), 6)
            s.wait_pixel(250, 250, BG)
            check(stored_options(s, path)["Transparent"] == "false", "remembered: %s" % stored_options(s, path))


def check_clock_leaves_no_stale_pixels(compositor):
    """A transparent scene's clock over a green scene, and beside it the same clock on an opaque green
    scene, which paints each tick whole: over ten ticks the two look alike. Without a compositor only
    the pixels that the opaque clock shows plain green or plain white count: the shaped window draws
    the anti-aliased edges over black."""
    white = (255, 255, 255)
    with zt.session() as s:
        if compositor:
            s.start_compositor()
        clock = dict(ItmLeft=twips(20), ItmTop=twips(20), ItmWidth=twips(200), ItmHeight=twips(60), ItmType=4,
                     ItmAction=0, ItmTooltip="", ItmString="hh:mm:ss", ItmTextColor=zt.colour_text(white),
                     ItmFont="DejaVu Sans|True|False|28|False|False")
        over = scene(s, "over.zem", 100, 100, [clock])
        preset(s, over, Transparent=True)
        for path in (scene(s, "under.zem", 100, 100, background=UNDER),
                     scene(s, "reference.zem", 100, 400, [clock], background=UNDER), over):
            scene_window(s, s.start([s.private_program("ZEMDSK"), path]))
        s.wait_pixel(110, 110, UNDER)
        s.wait_pixel(110, 410, UNDER)
        area = [(x, y) for y in range(120, 180) for x in range(120, 320)]

        def differences(shot):
            bad = []
            for x, y in area:
                shown, expected = shot.pixel(x, y), shot.pixel(x, y + 300)
                if (compositor or expected in (UNDER, white)) and not zt.close_colour(shown, expected, 24):
                    bad.append((x, y, shown, expected))
            return bad

        ticks = set()
        deadline = time.monotonic() + 20 + zt.DEFAULT_TIMEOUT
        while len(ticks) < 11:
            check(time.monotonic() < deadline, "the clocks showed only %d times" % len(ticks))
            shot = s.screenshot()
            ticks.add(bytes(b for x, y in area for b in shot.pixel(x, y + 300)))
            # A screenshot taken while the two clocks tick may catch one before the other: a stale
            # pixel stays in the next shots too.
            for _ in range(3):
                bad = differences(shot)
                if not bad:
                    break
                shot = s.screenshot()
            check(not bad, "%d stale pixels after %d ticks, such as %s" % (len(bad), len(ticks), bad[:3]))


def test_transparent_clock_leaves_no_stale_pixels_without_compositor():
    check_clock_leaves_no_stale_pixels(compositor=False)


def test_transparent_clock_leaves_no_stale_pixels_with_compositor():
    check_clock_leaves_no_stale_pixels(compositor=True)


if __name__ == "__main__":
    zt.run_tests([test_with_openbox_kept_below_stays_below_a_raised_window, test_all_workspaces_without_window_manager,
                  test_with_openbox_all_workspaces_stays_when_the_workspace_changes, test_transparent_without_compositor,
                  test_transparent_without_compositor_with_openbox, test_transparent_with_compositor,
                  test_transparent_with_compositor_and_openbox,
                  test_transparent_with_compositor_and_openbox_started_later,
                  test_with_openbox_menu_in_reach_in_every_combination,
                  test_with_openbox_and_compositor_menu_in_reach_in_every_combination,
                  test_right_click_on_an_item_of_a_transparent_scene_opens_the_menu,
                  test_transparent_clock_leaves_no_stale_pixels_without_compositor,
                  test_transparent_clock_leaves_no_stale_pixels_with_compositor])
