"""Frameless tool windows placed with placeTopLevel are where they were put, on the screen and in
Qt's own idea of their geometry, with a reparenting window manager and without one."""

import zemtest
from zemtest import check, wait_until

TARGETS = [(300, 200, 400, 300), (37, 911, 120, 80), (640, 0, 200, 150), (1000, 500, 250, 260)]


def reported(session, proc):
    """The last geometry the probe printed for each window."""
    last = {}
    for line in session.output(proc)[0].splitlines():
        parts = line.split()
        if len(parts) == 5:
            last[int(parts[0])] = tuple(int(p) for p in parts[1:])
    return last


def check_placement(window_manager, show_first):
    with zemtest.session(window_manager=window_manager) as s:
        args = [zemtest.program("placement_probe")] + (["--show-first"] if show_first else [])
        args += ["%d,%d,%d,%d" % t for t in TARGETS]
        proc = s.start(args)
        for n, target in enumerate(TARGETS):
            window = s.wait_window(name="^probe %d$" % n)[0]
            wait_until(lambda: s.geometry(window) == target,
                       what="probe %d on screen at %s (is %s)" % (n, target, s.geometry(window)))
            wait_until(lambda: reported(s, proc).get(n) == target,
                       what="probe %d known to Qt at %s (says %s)" % (n, target, reported(s, proc).get(n)))
        check(proc.poll() is None, "the probe ended early")


def test_without_window_manager():
    check_placement(window_manager=False, show_first=False)


def test_without_window_manager_shown_first():
    check_placement(window_manager=False, show_first=True)


def test_with_openbox():
    check_placement(window_manager=True, show_first=False)


def test_with_openbox_shown_first():
    check_placement(window_manager=True, show_first=True)


if __name__ == "__main__":
    zemtest.run_tests([test_without_window_manager, test_without_window_manager_shown_first, test_with_openbox,
                       test_with_openbox_shown_first])
