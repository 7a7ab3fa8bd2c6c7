""""Edit This Scene..." on a scene the user cannot change, as a new user meets the installed demo: the
runtime offers a copy, makes it in the user's scenes folder, shows it, opens the editor on it, and
makes it the default scene in place of the one the package set."""

import os
import stat

import zemtest as zt
from zemtest import check, wait_until

from test_runtime_desktop_layer import BG, scene, scene_window
from test_shared_scene_files import as_user, give

TITLE = "ZEM Desktop"


def editing(s, window):
    """The arguments of the program that shows the window, without the option that hands the editor
    its path exactly."""
    pid = s.xdotool("getwindowpid", window, check=False).strip()
    if not pid:
        return None
    with open("/proc/%s/cmdline" % pid, "rb") as f:
        arguments = [a.decode() for a in f.read().split(b"\0")[1:-1]]
    return arguments[1:] if arguments[:1] == ["--exact-path"] else arguments


def test_read_only_default_scene_is_edited_as_a_copy():
    with zt.session() as s:
        os.chmod(s.tmp, 0o755)
        # The package's scene: readable, in a folder only its owner (root, or us) may change.
        installed = os.path.join(s.tmp, "share")
        os.makedirs(installed)
        demo = scene(s, os.path.join(installed, "demo.zem"), 100, 100)
        os.chmod(demo, 0o444)
        os.chmod(installed, 0o555)
        with open(os.path.join(s.env["XDG_CONFIG_DIRS"], "ZEMDSK.conf"), "w") as f:
            f.write("[Defaults]\nDefaultScene=%s\n" % demo)
        runtime_program = s.private_program("ZEMDSK")
        s.private_program("ZEMEdit")  # found beside the runtime
        give(s.home)
        runtime = s.start(as_user(s, [runtime_program]))
        window = scene_window(s, runtime)
        s.wait_pixel(250, 250, BG)
        check(s.window_name(window) == demo, "the first start shows the package's scene")

        # "Edit This Scene..." is the third entry.
        s.click(250, 250, button=3)
        wait_until(lambda: [w for w in s.windows(pid=runtime.pid) if w != window], what="the menu")
        for key in ("Down", "Down", "Down", "Return"):
            s.key(key)
        question = wait_until(lambda: [w for w in s.windows(pid=runtime.pid) if s.window_name(w) == TITLE],
                              what="the question")[0]
        s.xdotool("windowfocus", "--sync", question)
        s.key("Return")  # Yes

        copy = os.path.join(s.env["XDG_DATA_HOME"], "zem-desktop", "scenes", "demo.zem")
        wait_until(lambda: s.window_name(window) == copy, what="the window to show the copy")
        check(zt.query(copy, "SELECT BGColor FROM Global") == zt.query(demo, "SELECT BGColor FROM Global"),
              "the copy holds the scene")
        check(os.stat(copy).st_mode & stat.S_IWUSR, "the copy can be changed")
        wait_until(lambda: [w for w in s.windows() if w != window and editing(s, w) == [copy]],
                   what="the editor on the copy")
        with open(os.path.join(s.env["XDG_CONFIG_HOME"], "ZEMDSK.conf"), encoding="utf-8") as f:
            settings = f.read()
        check("DefaultScene=%s" % copy in settings, "the copy is the default now: %r" % settings)


if __name__ == "__main__":
    zt.run_tests([test_read_only_default_scene_is_edited_as_a_copy])
