"""Both programs on one scene file, end to end: the runtime keeps showing a scene while the editor
upgrades it and writes its layout; a second editor on the same file is refused while the first runs,
and a killed editor leaves no lock behind; a launcher whose program is missing is reported in a
message box of the scene window; and both programs show their scenes with HOME unset, an unwritable
~/.config or XDG_STATE_HOME naming a file, saying each failure once on stderr."""

import os
import shutil
import signal

import zemtest as zt
from zemtest import check

NAVY = (0, 0, 128)
RED = (255, 0, 0)
NOBODY = 65534
EDITOR_TITLE = "ZEM Desktop Scene Editor"


def click(s, x, y, button=1):
    s.move_mouse_to(x, y)
    s.xdotool("click", button)


def message_text(s, box):
    """The text of a message box, copied out of it the way a user would: click it, select all, copy."""
    x, y, _, _ = s.client_rect(box)

    def copy():
        click(s, x + 40, y + 17)
        s.key("ctrl+a")
        s.key("ctrl+c")
        return s.clipboard_text()

    return zt.wait_until(copy, what="message text on the clipboard")


def wait_new_window(s, pid, known):
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if w not in known and s.window_name(w)), None),
                         what="a new window of process %d" % pid)


def wait_geometry(s, pid, rect):
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if s.geometry(w) == rect), None),
                         what="window at %s" % (rect,))


# The design window of scene_at's scene: its client area is the scene's rectangle, the sizing border
# of 4 px around it.
DESIGN_WINDOW = (100 - 4, 100 - 4, 300 + 8, 200 + 8)


def scene_at(path, items=()):
    """A format-1 scene of 300 x 200 px at (100, 100), navy, with a red picture at its client (20, 20)."""
    return zt.write_scene(path, {
        "SceneLeft": 1500, "SceneTop": 1500, "SceneWidth": 4500, "SceneHeight": 3000,
        "BGColor": zt.colour_text(NAVY),
    }, [{"ItmType": 1, "ItmLeft": 300, "ItmTop": 300, "ItmWidth": 10, "ItmHeight": 10, "ItmPicEmbedded": -1,
         "ItmPicture": zt.png_bytes(30, 30, RED)}] + list(items))


def test_runtime_keeps_showing_while_the_editor_writes():
    with zt.session() as s:
        scene = scene_at(os.path.join(s.tmp, "shared.zem"), [
            # Opens its own scene file in a further window.
            {"ItmType": 0, "ItmLeft": 2250, "ItmTop": 1500, "ItmWidth": 600, "ItmHeight": 600, "ItmAction": 1,
             "ItmLaunchPath": os.path.join(s.tmp, "shared.zem")},
        ])
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        s.wait_pixel(100 + 30, 100 + 30, RED)
        s.wait_pixel(100 + 250, 100 + 180, NAVY)

        # The editor upgrades the file and writes its layout while the runtime has it open.
        editor = s.start([zt.program("ZEMEdit"), scene])
        wait_geometry(s, editor.pid, DESIGN_WINDOW)
        check(zt.query(scene, "PRAGMA user_version") == [(2,)], "the editor upgraded the file")
        editor.send_signal(signal.SIGTERM)
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        check(zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global") ==
              [(1500, 1500, 4500, 3000)], "the layout written")
        check(runtime.poll() is None, "the runtime still runs")

        # Uncovered again, the runtime's window shows its scene as before, and the same runtime reads
        # the file as it is now for a further window.
        s.wait_pixel(100 + 30, 100 + 30, RED)
        s.wait_pixel(100 + 250, 100 + 180, NAVY)
        before = len(s.windows(pid=runtime.pid))
        s.double_click(100 + 170, 100 + 120)
        zt.wait_until(lambda: len(s.windows(pid=runtime.pid)) == before + 1, what="a second scene window")
        out, err = s.output(runtime)
        check("Cannot" not in err, "the runtime reported nothing: %s" % err)


def test_second_editor_is_refused_and_a_killed_one_leaves_no_lock():
    with zt.session() as s:
        scene = scene_at(os.path.join(s.tmp, "edited.zem"))
        first = s.start([zt.program("ZEMEdit"), scene])
        wait_geometry(s, first.pid, DESIGN_WINDOW)

        second = s.start([zt.program("ZEMEdit"), scene])
        box = wait_new_window(s, second.pid, [])
        check(s.window_name(box) == EDITOR_TITLE, "the message box's title")
        text = message_text(s, box)
        check('"%s" is already being edited in another ZEM Desktop Scene Editor' % scene in text,
              "the second editor names the file as already being edited: %r" % text)
        s.key("Return")
        check(s.wait_exit(second) == 1, "the second editor ends")
        check(first.poll() is None, "the first editor still runs")

        # A killed editor's lock goes with it.
        first.send_signal(signal.SIGKILL)
        s.wait_exit(first)
        third = s.start([zt.program("ZEMEdit"), scene])
        wait_geometry(s, third.pid, DESIGN_WINDOW)
        check(len(s.windows(pid=third.pid)) == 1, "no message: the file is free again")
        third.send_signal(signal.SIGTERM)
        check(s.wait_exit(third) == 0, "the third editor ends normally")


def test_launch_failure_is_shown_by_the_scene_window():
    with zt.session() as s:
        missing = os.path.join(s.tmp, "no-such-program")
        scene = scene_at(os.path.join(s.tmp, "launch.zem"), [
            {"ItmType": 0, "ItmLeft": 2250, "ItmTop": 1500, "ItmWidth": 600, "ItmHeight": 600, "ItmAction": 0,
             "ItmLaunchPath": missing, "ItmLaunchStyle": 1},
        ])
        runtime = s.start([s.private_program("ZEMDSK"), scene])
        s.wait_pixel(100 + 30, 100 + 30, RED)
        window = s.windows(pid=runtime.pid)[0]
        s.double_click(100 + 170, 100 + 120)
        box = wait_new_window(s, runtime.pid, [window])
        transient = s.run(["xprop", "-id", str(box), "WM_TRANSIENT_FOR"]).stdout.decode()
        check(transient.strip().endswith(hex(window)), "the box belongs to the scene window: %s" % transient)
        text = message_text(s, box)
        check(text.strip().endswith('Cannot open "%s": there is no file, folder or program of that name. Check the '
                                    "path in the item's properties, and then try again." % missing),
              "the message names the target and the reason: %r" % text)
        s.key("Return")
        zt.wait_until(lambda: box not in s.windows(), what="the message box to close")
        check(runtime.poll() is None, "the runtime still runs")


# --- unusual homes ------------------------------------------------------------------------------

def as_user(s, argv):
    """argv as the nobody user when we are root (who could write anywhere), else as ourselves."""
    if os.geteuid() == 0:
        return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + argv
    return argv


def give(path):
    if os.geteuid() == 0:
        for root, dirs, files in os.walk(path):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(name, NOBODY, NOBODY)


HOME_VARIANTS = [
    # name, changes to the environment given the home folder, whether the error log has nowhere to go
    ("HOME unset", lambda home: {"HOME": None, "XDG_CONFIG_HOME": None, "XDG_STATE_HOME": None,
                                 "XDG_DATA_HOME": None, "XDG_CACHE_HOME": None}, True),
    ("~/.config unwritable", lambda home: {"XDG_CONFIG_HOME": None, "XDG_STATE_HOME": None}, False),
    ("XDG_STATE_HOME names a file", lambda home: {"XDG_STATE_HOME": os.path.join(home, "a-file")}, True),
]


def test_unusual_homes():
    if os.geteuid() != 0:
        # Run as ourselves, HOME unset would reach the real home folder of the user running the tests.
        print("skip HOME unset: it needs root, to run the programs as nobody, whose home does not exist")
    with zt.session() as s:
        os.chmod(s.tmp, 0o755)
        folder = os.path.join(s.tmp, "bin")
        os.makedirs(folder, exist_ok=True)
        runtime_program = s.private_program("ZEMDSK")
        editor_program = os.path.join(folder, "ZEMEdit")
        shutil.copy2(zt.program("ZEMEdit"), editor_program)
        # The runtime's own folder cannot be written, so its error log goes to the state folder.
        os.chmod(folder, 0o555)
        for number, (name, changes, nowhere) in enumerate(HOME_VARIANTS):
            if name == "HOME unset" and os.geteuid() != 0:
                continue
            home = os.path.join(s.tmp, "home%d" % number)
            scenes = os.path.join(s.tmp, "scenes%d" % number)
            for sub in ("", ".config", "run"):
                os.makedirs(os.path.join(home, sub), exist_ok=True)
            os.makedirs(scenes)
            with open(os.path.join(home, "a-file"), "w") as f:
                f.write("not a folder\n")
            # Three items whose pictures are missing: entries for the error log.
            scene = scene_at(os.path.join(scenes, "scene.zem"), [
                {"ItmType": 1, "ItmLeft": 1500 + 300 * i, "ItmTop": 1500, "ItmWidth": 10, "ItmHeight": 10,
                 "ItmPicEmbedded": 0, "ItmPath": os.path.join(scenes, "missing%d.png" % i)} for i in range(3)])
            # The editor would stop at a message for each missing picture; its scene has none.
            edited = scene_at(os.path.join(scenes, "edited.zem"))
            give(home)
            give(scenes)
            os.chmod(os.path.join(home, ".config"), 0o555)
            os.chmod(os.path.join(home, "run"), 0o700)
            env = dict(s.env, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"))
            for key, value in changes(home).items():
                if value is None:
                    env.pop(key, None)
                else:
                    env[key] = value

            runtime = s.start(as_user(s, [runtime_program, scene]), env=env)
            s.wait_pixel(100 + 30, 100 + 30, RED)
            s.wait_pixel(100 + 250, 100 + 180, NAVY)
            runtime.send_signal(signal.SIGTERM)
            s.wait_exit(runtime)
            _, err = s.output(runtime)
            reports = [line for line in err.splitlines() if "the error log cannot be written" in line]
            check(len(reports) == (1 if nowhere else 0), "%s: the runtime said %r" % (name, err))
            lines = [line for line in err.splitlines() if line.strip()]
            check(len(lines) == len(set(lines)), "%s: the runtime said something twice: %r" % (name, err))
            if not nowhere:
                log = os.path.join(home, ".local", "state", "ZEMDSK", "Errlog")
                entries = open(log, "rb").read().decode()
                check(all("missing%d.png" % i in entries for i in range(3)),
                      "%s: the missing pictures in %s: %r" % (name, log, entries))

            editor = s.start(as_user(s, [editor_program, edited]), env=env)
            wait_geometry(s, editor.pid, DESIGN_WINDOW)
            editor.send_signal(signal.SIGTERM)
            check(s.wait_exit(editor) == 0, "%s: the editor ends normally" % name)
            _, err = s.output(editor)
            lines = [line for line in err.splitlines() if line.strip()]
            check(len(lines) == len(set(lines)), "%s: the editor said something twice: %r" % (name, err))
            check(zt.query(edited, "PRAGMA user_version") == [(2,)], "%s: the editor upgraded the scene" % name)


if __name__ == "__main__":
    zt.run_tests([test_runtime_keeps_showing_while_the_editor_writes,
                  test_second_editor_is_refused_and_a_killed_one_leaves_no_lock,
                  test_launch_failure_is_shown_by_the_scene_window,
                  test_unusual_homes])
