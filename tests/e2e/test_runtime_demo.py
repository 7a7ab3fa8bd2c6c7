"""The bundled demo scenes: they show without a single Errlog entry, and their scene items work."""

import os

from zemtest import BUILD_DIR, check, run_tests, session, wait_until

DEMO = os.path.join(BUILD_DIR, "demo", "demo.zem")


def scene_windows(s, proc):
    return {s.window_name(w): w for w in s.windows(pid=proc.pid) if s.window_name(w).endswith(".zem")}


def test_demo_shows_and_opens_and_closes_its_second_scene():
    check(os.path.exists(DEMO), "demo scenes not built: %s" % DEMO)
    with session() as s:
        program = s.private_program("ZEMDSK")
        proc = s.start([program, DEMO])
        main = wait_until(lambda: scene_windows(s, proc).get(DEMO), what="the demo scene")
        wait_until(lambda: s.geometry(main) == (60, 60, 640, 320), what="the demo at its place")
        # "New window": the third icon of the row.
        s.double_click(60 + 270, 60 + 158)
        second = os.path.join(os.path.dirname(DEMO), "second.zem")
        wait_until(lambda: scene_windows(s, proc).get(second), what="the second scene")
        # Its "Close" icon.
        s.double_click(300 + 80, 420 + 124)
        wait_until(lambda: second not in scene_windows(s, proc), what="the second scene to close")
        log = os.path.join(os.path.dirname(program), "Errlog")
        check(not os.path.exists(log), "the demo logs nothing: %r" % (open(log, "rb").read() if os.path.exists(log)
                                                                       else b""))
        check(proc.poll() is None, "the demo scene stays open")


if __name__ == "__main__":
    run_tests([test_demo_shows_and_opens_and_closes_its_second_scene])
