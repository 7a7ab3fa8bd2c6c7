"""The real ZEMDSK under Xvfb shows a System Info label with {mem.total} and {host}: its pixels are those
of a Text item, in the same font and colour, whose text Python made from /proc/meminfo and hostname."""

import os
import subprocess

from zemtest import check, close_colour, colour_text, run_tests, session, wait_until, write_scene

BG = (30, 60, 200)
YELLOW = (250, 230, 20)
FONT = "DejaVu Sans|True|False|16|False|False"


def twips(px):
    return px * 15


def label(top, kind, text):
    return dict(ItmLeft=twips(10), ItmTop=twips(top), ItmWidth=twips(460), ItmHeight=twips(40), ItmType=kind,
                ItmAction=0, ItmTooltip="", ItmString=text, ItmTextColor=colour_text(YELLOW),
                ItmHTextColor=colour_text(YELLOW), ItmFont=FONT)


def expected_text():
    """What the label shows in the C locale (the session's): the memory in three figures and binary
    units, and the host's name."""
    with open("/proc/meminfo") as f:
        value = int(next(line for line in f if line.startswith("MemTotal:")).split()[1]) * 1024.0
    units = ["B", "KiB", "MiB", "GiB", "TiB"]
    while value >= 1023.5 and len(units) > 1:
        value, units = value / 1024, units[1:]
    host = subprocess.run(["hostname"], capture_output=True, text=True, check=True).stdout.strip()
    return "%.*f %s on %s" % (1 if value < 99.95 else 0, value, units[0], host)


def test_memory_and_host_as_proc_and_hostname_say():
    with session() as s:
        program = s.private_program("ZEMDSK")
        scene = write_scene(os.path.join(s.tmp, "system.zem"), {
            "SceneLeft": 0, "SceneTop": 0, "SceneWidth": twips(480), "SceneHeight": twips(120),
            "BGColor": colour_text(BG), "BGPath": "",
        }, [label(10, 3, expected_text()), label(60, 5, "{mem.total} on {host}")], version=2)
        proc = s.start([program, scene])
        wait_until(lambda: s.windows(pid=proc.pid), what="the scene window")
        text_box, system_box = (10, 10, 470, 50), (10, 60, 470, 100)

        def shown(box):
            shot = s.screenshot()
            return any(close_colour(shot.pixel(x, y), YELLOW, 40) for y in range(box[1], box[3])
                       for x in range(box[0], box[2]))

        wait_until(lambda: shown(text_box) and shown(system_box), what="both labels")
        # The same text in the same font and colour: the same pixels, once the label has its values.
        def alike(shot):
            return shot.region(text_box) == shot.region(system_box)

        wait_until(lambda: alike(s.screenshot()),
                   what="the System Info label to show %r" % expected_text())
        check(proc.poll() is None, "ZEMDSK still runs")


if __name__ == "__main__":
    run_tests([test_memory_and_host_as_proc_and_hostname_say])
