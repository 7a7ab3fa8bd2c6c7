"""run.sh without a display: it builds, shows the demo scene under its own Xvfb, saves a screenshot of
the drawn scene, prints its path and stops."""

import os
import shutil
import subprocess
import tempfile

import zemtest
from zemtest import BUILD_DIR, SOURCE_DIR, check, query, run_tests


def test_run_script_saves_a_screenshot_of_the_demo_and_stops():
    home = tempfile.mkdtemp(prefix="zem-runsh-")
    try:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                    "XDG_STATE_HOME": os.path.join(home, "state"), "ZEM_BUILD_DIR": os.path.abspath(BUILD_DIR)})
        # A generous deadline: the script may have to build the runtime and the demo first.
        r = subprocess.run(["bash", os.path.join(SOURCE_DIR, "run.sh")], env=env, capture_output=True,
                           timeout=max(600, zemtest.DEFAULT_TIMEOUT), stdin=subprocess.DEVNULL)
        out = r.stdout.decode(errors="replace")
        check(r.returncode == 0, "run.sh failed (%d):\n%s%s" % (r.returncode, out, r.stderr.decode(errors="replace")))
        lines = [line for line in out.splitlines() if line.startswith("Screenshot of the demo scene: ")]
        check(len(lines) == 1, "the screenshot's path is printed: %r" % out)
        shot = lines[0].split(": ", 1)[1]
        check(os.path.isfile(shot), "the screenshot exists: %s" % shot)

        image = zemtest._parse_ppm(subprocess.run(["/usr/bin/convert", shot, "-depth", "8", "ppm:-"],
                                                  capture_output=True, check=True).stdout)
        demo = os.path.join(BUILD_DIR, "demo", "demo.zem")
        left, top, width, height = (v // 15 for v in query(
            demo, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight FROM Global")[0])
        inside = [image.pixel(left + dx * width // 8, top + dy * height // 8) for dx in range(1, 8) for dy in range(1, 8)]
        check(sum(1 for p in inside if p != (0, 0, 0)) > len(inside) * 3 // 4,
              "the scene is drawn at its stored place: %r" % inside[:8])
        check(image.pixel(left // 2, top // 2) == (0, 0, 0) and
              image.pixel(min(left + width + 20, image.width - 1), min(top + height + 20, image.height - 1)) == (0, 0, 0),
              "nothing else on the screen")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run_tests([test_run_script_saves_a_screenshot_of_the_demo_and_stops])
