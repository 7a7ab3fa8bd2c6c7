"""zemscene with Jet scene files: convert gives a new scene file whose dump equals the Jet file's,
check and dump accept both, the original is never changed and an existing target never replaced;
a convert stopped at any moment leaves no target or a whole one."""

import hashlib
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ZEMSCENE, MAKE_JET_SCENE = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(*argv):
    return subprocess.run(argv, capture_output=True, text=True, timeout=120)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def dump(path):
    result = run(ZEMSCENE, "dump", path)
    check(result.returncode == 0, "dump %s: %s" % (path, result.stderr))
    document = json.loads(result.stdout or "{}")
    document.pop("file", None)
    return document


with tempfile.TemporaryDirectory() as tmp:
    for version in ("3", "4"):
        jet = os.path.join(tmp, "jet%s.zem" % version)
        new = os.path.join(tmp, "new%s.zem" % version)
        made = run(MAKE_JET_SCENE, version, jet, os.path.join(tmp, "pictures"))
        if made.returncode != 0:
            sys.exit("make_jet_scene: %s" % made.stderr)
        before = digest(jet)

        checked = run(ZEMSCENE, "check", jet)
        check(checked.returncode == 0, "Jet %s: check found: %s%s" % (version, checked.stdout, checked.stderr))

        converted = run(ZEMSCENE, "convert", jet, new)
        check(converted.returncode == 0, "Jet %s: convert: %s" % (version, converted.stderr))
        check(digest(jet) == before, "Jet %s: the original changed" % version)
        checked = run(ZEMSCENE, "check", new)
        check(checked.returncode == 0, "Jet %s: check of the new file found: %s%s" % (version, checked.stdout,
                                                                                    checked.stderr))
        old_dump, new_dump = dump(jet), dump(new)
        check(old_dump == new_dump, "Jet %s: dumps differ:\n%s\n%s" % (version, json.dumps(old_dump, indent=1),
                                                                       json.dumps(new_dump, indent=1)))
        # What the dump cannot show: the stored bytes are the unwrapped picture files, keys unchanged.
        with sqlite3.connect("file:%s?mode=ro" % new, uri=True) as db:
            keys = [row[0] for row in db.execute("SELECT Key FROM Items ORDER BY rowid")]
            check(keys == [2, 3, 5, 7, 9, 12, 15, 18], "Jet %s: keys %s" % (version, keys))
            check(db.execute("SELECT NewKey FROM Global").fetchone() == (20,), "Jet %s: NewKey" % version)
            pic, hpic = db.execute("SELECT ItmPicture, ItmHPicture FROM Items WHERE Key = 9").fetchone()
            check(pic[:8] == b"\x89PNG\r\n\x1a\n", "Jet %s: wrapped PNG not unwrapped" % version)
            check(hpic[:2] == b"BM", "Jet %s: bare bitmap without a file header" % version)
            bgpic = db.execute("SELECT BGPic FROM Global").fetchone()[0]
            check(bgpic[:2] == b"BM", "Jet %s: wrapped background not unwrapped" % version)

        again = run(ZEMSCENE, "convert", jet, new)
        check(again.returncode == 1 and "already exists" in again.stderr,
              "Jet %s: converting over an existing file: %s" % (version, again.stderr))
        not_jet = run(ZEMSCENE, "convert", new, os.path.join(tmp, "other.zem"))
        check(not_jet.returncode == 1 and "not a Jet" in not_jet.stderr, "converting a SQLite scene: %s"
              % not_jet.stderr)
        check(not os.path.exists(os.path.join(tmp, "other.zem")), "a failed conversion left a file")

    usage = run(ZEMSCENE, "convert", "only-one")
    check(usage.returncode == 2, "convert with one path: %s" % usage.returncode)



def items_in(path):
    with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
        return db.execute("SELECT count(*) FROM Items").fetchone()[0]


def stopped_conversions(tmp):
    """Converts a large Jet file again and again, each run stopped by SIGKILL or SIGINT at another
    moment: the target is missing or whole, nothing left beside it reads as a clean scene, and the
    next run is never kept from converting."""
    folder = os.path.join(tmp, "stopped")
    os.mkdir(folder)
    jet, new = os.path.join(tmp, "large.zem"), os.path.join(folder, "new.zem")
    made = run(MAKE_JET_SCENE, "4", jet, os.path.join(tmp, "large-pictures"), "20000")
    if made.returncode != 0:
        sys.exit("make_jet_scene: %s" % made.stderr)
    start = time.monotonic()
    whole = run(ZEMSCENE, "convert", jet, new)
    took = time.monotonic() - start
    check(whole.returncode == 0, "large convert: %s" % whole.stderr)
    expected = items_in(new)
    rng = random.Random(25)
    for attempt in range(12):
        os.remove(new)
        converting = subprocess.Popen([ZEMSCENE, "convert", jet, new], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, took * 1.1))
        converting.send_signal(signal.SIGINT if attempt % 4 == 3 else signal.SIGKILL)
        converting.wait(timeout=120)
        if os.path.exists(new):
            checked = run(ZEMSCENE, "check", new)
            check(checked.returncode == 0 and items_in(new) == expected,
                  "stopped convert %d left a target that is not whole: %s" % (attempt, checked.stdout))
        for name in os.listdir(folder):
            if name != "new.zem" and not name.endswith("-journal"):
                checked = run(ZEMSCENE, "check", os.path.join(folder, name))
                check(checked.returncode == 1 and "zemscene convert" in checked.stdout,
                      "stopped convert %d left %s, which check calls: %s" % (attempt, name, checked.stdout))
        if not os.path.exists(new):
            again = run(ZEMSCENE, "convert", jet, new)
            check(again.returncode == 0 and items_in(new) == expected,
                  "convert after stopped convert %d: %s" % (attempt, again.stderr))


with tempfile.TemporaryDirectory() as tmp:
    stopped_conversions(tmp)

if failures:
    sys.exit(1)
print("all passed")
