"""Scene windows under KWin (kwin_x11 on Xvfb): "Show on All Workspaces" holds from the start, although
KWin places a new tool window on the desktop its main windows are on, whatever desktop it asks for.
Skips, saying why, where KWin cannot start."""

import os
import shutil

import zemtest as zt
from zemtest import check, wait_until

from test_runtime_desktop_layer import normal_window, preset, scene, scene_window, viewable

ALL = "4294967295"

# A session bus of the test's own that starts no services (KWin asks for kglobalaccel, which would
# outlive the test).
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_kwin(s):
    """KWin on the session's display with two desktops and no compositing; None, with the reason
    printed, where it cannot run."""
    for program in ("kwin_x11", "dbus-daemon"):
        if not shutil.which(program):
            print("SKIP: %s is not installed" % program)
            return None
    socket = os.path.join(s.home, "run", "bus")
    config = os.path.join(s.tmp, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG % socket)
    s.start(["dbus-daemon", "--config-file", config, "--nofork"])
    wait_until(lambda: os.path.exists(socket), what="the session bus")
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "kwinrc"), "w") as f:
        f.write("[Desktops]\nNumber=2\nRows=1\n\n[Compositing]\nEnabled=false\n")
    env = dict(s.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + socket, KWIN_COMPOSE="N")
    two_desktops = lambda: b"= 2" in s.run(["xprop", "-root", "_NET_NUMBER_OF_DESKTOPS"], check=False).stdout
    if s.start_or_skip(["kwin_x11", "--replace"], two_desktops, "KWin taking the screen", env=env) is None:
        return None
    return env


def test_with_kwin_all_workspaces_holds_from_the_start():
    with zt.session() as s:
        env = start_kwin(s)
        if env is None:
            return
        _, normal = normal_window(s, 500, 500, 200, 100)
        path = scene(s, "sticky.zem", 100, 100)
        preset(s, path, AllWorkspaces=True)
        runtime = s.start([s.private_program("ZEMDSK"), path], env=env)
        window = scene_window(s, runtime)
        wait_until(lambda: s.property(window, "_NET_WM_DESKTOP").endswith("= " + ALL), what="all desktops")
        s.xdotool("set_desktop", 1)
        wait_until(lambda: not viewable(s, normal), what="the normal window to go with its desktop")
        check(viewable(s, window), "the scene shows on the second desktop")
        check(s.property(window, "_NET_WM_DESKTOP").endswith("= " + ALL), "and stays on all of them")


if __name__ == "__main__":
    zt.run_tests([test_with_kwin_all_workspaces_holds_from_the_start])
