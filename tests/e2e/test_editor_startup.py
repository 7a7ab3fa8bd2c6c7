"""ZEMEdit's start form, end to end: without a path it asks, creates the new scene file through the
real file dialog and opens it; closing the new scene writes its first layout."""

import os
import signal

import zemtest as zt
from zemtest import check

TITLE = "ZEM Desktop Scene Editor"


def wait_named(s, pid, prefix):
    return zt.wait_until(lambda: next((w for w in s.windows(pid=pid) if s.window_name(w).startswith(prefix)), None),
                         what="window %r" % prefix)


def click(s, x, y, button=1):
    s.move_mouse_to(x, y)
    s.xdotool("click", button)


def test_start_form_creates_a_scene():
    with zt.session(window_manager=True) as s:
        editor = s.start([zt.program("ZEMEdit")], cwd=s.tmp)
        intro = wait_named(s, editor.pid, TITLE)
        x, y, w, h = s.client_rect(intro)
        check((w, h) == (386, 274), "start form client area %sx%s" % (w, h))  # 5790 x 4110 twips

        click(s, x + 280 + 48, y + 240 + 12)  # "Go!", with "Create a new scene " selected
        wait_named(s, editor.pid, "Name your new scene file")
        s.type_text(os.path.join(s.tmp, "fresh"))
        s.key("Return")

        scene = os.path.join(s.tmp, "fresh.zem")  # the dialog adds the extension
        design = zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid)
                                             if s.geometry(w) == (0, 0, 355, 270)), None), what="design window")
        check(os.path.exists(scene), "the new scene file exists")
        check(zt.query(scene, "SELECT NewKey, SceneInfo, SceneTop FROM Global") == [(1, "ZEM Desktop Template", None)],
              "a new scene's Global row")
        check(not any(s.window_name(w).startswith(TITLE) and w == intro for w in s.windows(pid=editor.pid)),
              "the start form has closed")

        dx, dy, _, _ = s.client_rect(design)
        click(s, dx + 200, dy + 150, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Down", "Down"):  # "Exit", past the Undo and Redo below it
            s.key(key)
        s.key("Return")
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        # The window stayed where the editor put it: the scene keeps no rectangle of its own yet.
        check(zt.query(scene, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global") ==
              [(None, None, None, None)], "the first layout")


def test_start_form_closed_ends_editor():
    with zt.session() as s:
        editor = s.start([zt.program("ZEMEdit")], cwd=s.tmp)
        wait_named(s, editor.pid, TITLE)
        editor.send_signal(signal.SIGTERM)
        check(s.wait_exit(editor) == 0, "the editor ends normally")
        check(not any(f.endswith(".zem") for f in os.listdir(s.tmp)), "no scene file made")


def test_too_few_descriptors_are_named_and_end_the_editor():
    """With "ulimit -n 10" (soft and hard) nothing of the display would work, not even the text of a
    message: the editor says on stderr what ran out, shows no window and ends; with only the soft
    limit that low, it raises it and works."""
    with zt.session() as s:
        scene = zt.write_scene(os.path.join(s.tmp, "a.zem"), {"SceneLeft": 0, "SceneTop": 0, "SceneWidth": 3000,
                                                              "SceneHeight": 3000, "BGColor": "0"})
        editor = s.start(["prlimit", "--nofile=10", zt.program("ZEMEdit"), scene], cwd=s.tmp)
        check(s.wait_exit(editor) == 1, "the editor ends with status 1")
        _, err = s.output(editor)
        check("may have only 10 files open at once" in err and "ulimit -n" in err, "says what ran out: %r" % err)
        check(not s.windows(pid=editor.pid), "no window")

        raised = s.start(["prlimit", "--nofile=10:4096", zt.program("ZEMEdit"), scene], cwd=s.tmp)
        zt.wait_until(lambda: s.windows(pid=raised.pid), what="the design window")
        raised.send_signal(signal.SIGTERM)
        check(s.wait_exit(raised) == 0, "ends on SIGTERM")


if __name__ == "__main__":
    zt.run_tests([test_start_form_creates_a_scene, test_start_form_closed_ends_editor,
                  test_too_few_descriptors_are_named_and_end_the_editor])
