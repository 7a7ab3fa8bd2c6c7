"""The runtime's tray icon under a tray host (trayer): its menu lists the open scenes, each with the
scene's own popup menu, and "Exit"; "Show Tray Icon" in a scene's menu hides it, and the choice is
remembered."""

import os

import zemtest as zt
from zemtest import check, wait_until

from test_runtime_desktop_layer import choose, scene, scene_window, stored_options

def start_tray(s):
    s.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
             "--SetDockType", "false", "--SetPartialStrut", "false"])
    wait_until(lambda: s._selection_owned("_NET_SYSTEM_TRAY_S0"), what="trayer to take the tray")


def tray_icon(s, proc):
    """The runtime's icon, once docked in the tray (its window's parent is the tray's): the window
    and its middle."""
    def find():
        for w in s.windows(pid=proc.pid):
            tree = s.run(["xwininfo", "-tree", "-id", str(w)]).stdout.decode()
            if s.window_name(w).endswith(".zem") or "Parent window id:" not in tree or "(the root window)" in \
                    tree.split("Parent window id:", 1)[1].splitlines()[0]:
                continue
            x, y, width, height = s.client_rect(w)
            return w, (x + width // 2, y + height // 2)
        return None
    return wait_until(find, what="the tray icon")


def tray_menu(s, proc, icon, at, keys):
    """Right-clicks the icon, then presses the keys in its menu. A menu closed just before may take a
    moment to go, opens again as the same window, and, that soon, may let a press pass unseen: one
    that was taken opens the menu within seconds, and only then is the icon clicked again."""
    def menus():
        return [w for w in s.windows(pid=proc.pid) if w != icon and not s.window_name(w).endswith(".zem")]
    wait_until(lambda: not menus(), what="the menus to close")
    s.move_mouse_to(*at)
    for _ in range(3):
        s.xdotool("click", 3)
        try:
            wait_until(menus, timeout=5, what="the tray menu")
            break
        except zt.TestFailure:
            continue
    else:
        raise zt.TestFailure("the tray menu did not open")
    for key in keys:
        s.key(key)


def settings(s):
    conf = os.path.join(s.home, "config", "ZEMDSK.conf")
    return open(conf).read() if os.path.exists(conf) else ""


def test_tray_menu_serves_each_scene_and_exits():
    with zt.session() as s:
        start_tray(s)
        path = scene(s, "a.zem", 100, 100)
        runtime = s.start([s.private_program("ZEMDSK"), path])
        scene_window(s, runtime)
        icon, at = tray_icon(s, runtime)
        # The scene's entry, its submenu (on "Preferences..."), three entries down: "Keep Below Other
        # Windows" of that scene.
        tray_menu(s, runtime, icon, at, ["Down", "Right", "Down", "Down", "Down", "Return"])
        wait_until(lambda: stored_options(s, path).get("KeepBelow") == "true", what="the scene kept below")
        # "Exit", the menu's last entry.
        tray_menu(s, runtime, icon, at, ["Up", "Return"])
        check(s.wait_exit(runtime) == 0, "Exit ends the runtime")


def test_show_tray_icon_hides_it_and_is_remembered():
    with zt.session() as s:
        start_tray(s)
        path = scene(s, "a.zem", 100, 100)
        runtime = s.start([s.private_program("ZEMDSK"), path])
        icon, _ = tray_icon(s, runtime)
        # "Show Tray Icon" comes after the three display entries.
        choose(s, runtime, (250, 250), 7)
        wait_until(lambda: icon not in s.windows(pid=runtime.pid), what="the tray icon to go")
        check("[Tray]\nShow=false" in settings(s), "remembered: %r" % settings(s))
        runtime.terminate()
        s.wait_exit(runtime)

        # The next start shows none, until the entry is chosen again.
        runtime = s.start([s.private_program("ZEMDSK"), path])
        scene_window(s, runtime)
        s.wait_pixel(250, 250, (200, 30, 30))
        check(len(s.windows(pid=runtime.pid)) == 1, "no tray icon: %s" % s.windows(pid=runtime.pid))
        choose(s, runtime, (250, 250), 7)
        tray_icon(s, runtime)
        check("[Tray]\nShow=true" in settings(s), "remembered: %r" % settings(s))


if __name__ == "__main__":
    zt.run_tests([test_tray_menu_serves_each_scene_and_exits, test_show_tray_icon_hides_it_and_is_remembered])
