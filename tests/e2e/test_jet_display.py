"""The real ZEMDSK shows a Jet 3 and a Jet 4 scene file exactly as it shows their conversions by
zemscene: every item kind, embedded pictures wrapped and bare, linked pictures, Nulls, a long memo.
Screenshots of the two, at rest and with the pointer on the animation, are compared pixel for pixel,
and both runs log the same entries."""

import os
import re
import subprocess

from zemtest import check, program, run_tests, session, wait_until

#Where make_jet_scene puts the scene window, in pixels.
LEFT, TOP, WIDTH, HEIGHT = 80, 60, 520, 380
#The animation item : its place inside the window, and its pictures' size.
ANIMATION = (20, 150, 70, 70)


def make_scenes(folder, version):
    jet = os.path.join(folder, "jet%d.zem" % version)
    converted = os.path.join(folder, "converted%d.zem" % version)
    made = subprocess.run([program("make_jet_scene"), str(version), jet, os.path.join(folder, "pictures")],
                          capture_output=True, text=True)
    check(made.returncode == 0, "make_jet_scene: %s" % made.stderr)
    done = subprocess.run([program("zemscene"), "convert", jet, converted], capture_output=True, text=True)
    check(done.returncode == 0, "zemscene convert: %s" % done.stderr)
    return jet, converted


def region(shot, box):
    x0, y0, x1, y1 = box
    return b"".join(shot.data[(y * shot.width + x0) * 3:(y * shot.width + x1) * 3] for y in range(y0, y1))


def settled(s, box, ready):
    """The pixels of box once two screenshots in a row agree and ready(shot) holds."""
    last = [None]

    def same_twice():
        shot = s.screenshot()
        now = region(shot, box) if ready(shot) else None
        agreed = now is not None and now == last[0]
        last[0] = now
        return now if agreed else None
    return wait_until(same_twice, what="a settled picture of %s" % (box,))


def log_entries(program_path):
    """Errlog entries without their time stamps."""
    path = os.path.join(os.path.dirname(program_path), "Errlog")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        lines = f.read().decode(errors="replace").split("\r\n")
    os.remove(path)
    return [re.sub(r"^.*?: ", "", line, count=1) for line in lines if line]


def show(s, runtime, scene):
    """What the runtime shows for scene: the window at rest, then the animation under the pointer."""
    s.move_mouse_to(5, 5)
    proc = s.start([runtime, scene])
    window = wait_until(lambda: next((w for w in s.windows(pid=proc.pid) if s.window_name(w) != "ZEM Desktop"),
                                     None), what="a scene window")
    wait_until(lambda: s.geometry(window) == (LEFT, TOP, WIDTH, HEIGHT), what="the window at its stored place")
    whole = (LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT)
#The background picture's black frame marks its top-left corner.
    at_rest = settled(s, whole, lambda shot: shot.pixel(LEFT, TOP) == (0, 0, 0))

    ax, ay, aw, ah = ANIMATION
    picture = (LEFT + ax, TOP + ay, LEFT + ax + aw, TOP + ay + ah)
    before = region(s.screenshot(), picture)
#Near the far corner, so a tooltip opens outside the compared pictures. Until the picture changes
#the pointer is nudged within it, in case a busy machine lost the first move.
    nudges = [0]

    def hover_shown(shot):
        if region(shot, picture) != before:
            return True
        nudges[0] += 1
        s.move_mouse(LEFT + ax + aw - 3 - nudges[0] % 2, TOP + ay + ah - 3)
        return False
    s.move_mouse(LEFT + ax + aw - 3, TOP + ay + ah - 3)
    hovered = settled(s, picture, hover_shown)

    check(proc.poll() is None, "the runtime keeps running")
    proc.terminate()
    s.wait_exit(proc)
    return at_rest, hovered, log_entries(runtime)


def compare(version):
    with session() as s:
        runtime = s.private_program("ZEMDSK")
        jet, converted = make_scenes(s.tmp, version)
        jet_rest, jet_hover, jet_log = show(s, runtime, jet)
        sql_rest, sql_hover, sql_log = show(s, runtime, converted)
        if jet_rest != sql_rest:
            s.save_screenshot("jet%d-differs" % version)
        check(jet_rest == sql_rest, "Jet %d: the scene shows differently from its conversion" % version)
        check(jet_hover == sql_hover, "Jet %d: the mouse-over picture differs from its conversion's" % version)
        check(jet_log == sql_log, "Jet %d: logged %r, the conversion %r" % (version, jet_log, sql_log))
#The pictures really are shown : neither run shows a bare background where they belong.
        check(len(set(jet_hover[i:i + 3] for i in range(0, len(jet_hover), 3))) > 10,
              "Jet %d: the mouse-over picture is shown" % version)


def test_jet3_scene_shows_as_its_conversion():
    compare(3)


def test_jet4_scene_shows_as_its_conversion():
    compare(4)


if __name__ == "__main__":
    run_tests([test_jet3_scene_shows_as_its_conversion, test_jet4_scene_shows_as_its_conversion])
