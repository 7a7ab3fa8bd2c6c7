"""The benchmarks' limit program shows the same window as ZEMDSK: on the generated bench scenes (every
kind of item, pictures embedded and linked, PNG and BMP, piled up in layers beyond one screenful),
both windows are pixel-identical. Otherwise the start-up figures would compare different work."""

import os
import subprocess

from zemtest import check, program, run_tests, session, wait_until


def settled_window(s, proc):
    """The window of proc once it is shown and two screenshots of it in a row agree: its geometry and
    its pixels, row by row."""
    window = s.wait_window(pid=proc.pid)[0]
    last = [None]

    def stable():
        x, y, w, h = s.geometry(window)
        shot = s.screenshot()
        rows = [shot.data[((y + r) * shot.width + x) * 3:((y + r) * shot.width + x + w) * 3] for r in range(h)]
        now = ((x, y, w, h), rows)
        same = now == last[0]
        last[0] = now
        return now if same else None
    return wait_until(stable, interval=0.3, what="the window of %s to settle" % proc.args[0])


def differences(a, b):
    (ga, rows_a), (gb, rows_b) = a, b
    if ga != gb:
        return "geometry %s against %s" % (ga, gb)
    wrong = [(r, next(i for i, (p, q) in enumerate(zip(ra, rb)) if p != q) // 3)
             for r, (ra, rb) in enumerate(zip(rows_a, rows_b)) if ra != rb]
    if wrong:
        return "%d rows differ, the first at (%d, %d)" % (len(wrong), wrong[0][1], wrong[0][0])
    return None


def test_limit_window_is_zemdsk_window():
    with session() as s:
        for count in (300, 2500):
            scene = os.path.join(s.tmp, "mixed%d.zem" % count)
            subprocess.run([program("zem_bench_scene"), scene, str(count)], env=s.env, check=True)
            s.move_mouse(0, 0)  # nothing hovered
            # A second try only for a clock that turned over between the two windows.
            for attempt in range(2):
                shown = {}
                for name, argv in (("limit", [program("zem_bench_limit"), scene]),
                                   ("ZEMDSK", [s.private_program("ZEMDSK"), scene])):
                    proc = s.start(argv)
                    shown[name] = settled_window(s, proc)
                    proc.kill()
                    proc.wait()
                problem = differences(shown["limit"], shown["ZEMDSK"])
                if problem is None:
                    break
            check(problem is None, "%d items: the limit's window is not ZEMDSK's: %s" % (count, problem))

if __name__ == "__main__":
    run_tests([test_limit_window_is_zemdsk_window])
