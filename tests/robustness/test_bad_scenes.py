#!/usr/bin/env python3
"""Bad scene files, each opened by the runtime, by the editor and by `zemscene check`.

    test_bad_scenes.py RUNTIME_PROBE EDITOR_PROBE ZEMSCENE [--show] [--case NAME]
    test_bad_scenes.py --list

Every case must give a clear message and no crash or hang in all three; the cases a reader
accepts must open. Each file is also put in place of a sound scene the runtime shows: one the
runtime refuses leaves the window with its last state and one error-log line; one it opens is
shown instead. The files come from tests/data/badscenes (see make_bad_scenes.py); what needs
the running machine (folders, FIFOs, devices, permissions, a lock, long paths) is made here.
--show prints what each program did instead of checking it."""

import contextlib
import json
import os
import shutil
import sqlite3
import stat
import subprocess
import sys
import tempfile
import threading

NOBODY = 65534
DATA = os.path.join(os.environ.get("ZEM_TEST_DATA_DIR", os.path.join(os.path.dirname(__file__), "..", "data")),
                    "badscenes")
PROBE_TIMEOUT = 120


# What the table can run besides the runtime and the editor: zemscene's commands on the case's file.
ZEMSCENE_COMMANDS = ("check", "dump", "upgrade")


class Failure(Exception):
    pass


class Skip(Exception):
    pass


class Runner:
    def __init__(self, runtime, editor, zemscene):
        self.top = tempfile.mkdtemp(prefix="zem-badscenes-")
        os.chmod(self.top, 0o755)
        # Copies the helper user can run: the build folder may be one it cannot enter.
        self.programs = {}
        for key, program in (("runtime", runtime), ("editor", editor), ("check", zemscene)):
            copy = os.path.join(self.top, os.path.basename(program))
            shutil.copy(program, copy)
            os.chmod(copy, 0o755)
            self.programs[key] = copy
        self.count = 0

    def close(self):
        for root, dirs, _ in os.walk(self.top):
            for d in dirs:
                with contextlib.suppress(OSError):
                    os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(self.top, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.top, name)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, 0o755)
        return path

    def copy(self, name, folder=None, as_name=None):
        target = os.path.join(folder or self.folder("files"), as_name or name)
        shutil.copy(os.path.join(DATA, name), target)
        os.chmod(target, 0o666)
        return target

    def environment(self, nobody):
        self.count += 1
        home = self.folder(f"home{self.count}")
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_STATE_HOME=f"{home}/state",
                   XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/run",
                   TMPDIR=home, QT_QPA_PLATFORM="offscreen")
        for sub in ("config", "state", "data", "cache", "run"):
            os.makedirs(f"{home}/{sub}")
        os.chmod(f"{home}/run", 0o700)
        if nobody:
            for root, dirs, files in os.walk(home):
                for entry in [root] + [os.path.join(root, d) for d in dirs]:
                    os.chown(entry, NOBODY, NOBODY)
        return env, home

    def run(self, key, path, nobody, read_only_mount=False, replacement=None, no_inotify=False):
        env, home = self.environment(nobody)
        tool = key in ZEMSCENE_COMMANDS
        args = [self.programs["check" if tool else key]] + ([key] if tool else []) + [path]
        if replacement:
            args = [self.programs[key], "--replace", path, replacement]
        if nobody:
            args = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + args
        if read_only_mount:
            # The file's folder read-only in a mount namespace of the program's own, so that nothing
            # outside it sees the mount.
            args = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" || exit 90; exec "$@"',
                    os.path.dirname(path)] + args
        if no_inotify:
            # A user namespace of the program's own, in which no inotify watch is left: as when the
            # user's programs have taken them all, without taking them from anyone else's.
            args = ["unshare", "--user", "--map-root-user", "sh", "-c",
                    'echo 0 > /proc/sys/user/max_inotify_watches || exit 90; exec "$@"', "sh"] + args
        try:
            done = subprocess.run(args, env=env, cwd=home, capture_output=True, timeout=PROBE_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{key}: no answer within {PROBE_TIMEOUT} s")
        out = done.stdout.decode("utf-8", "replace")
        err = done.stderr.decode("utf-8", "replace")
        if no_inotify and (done.returncode == 90 or err.startswith("unshare:")):
            raise Skip(f"this machine cannot make a user namespace here: {err.strip()}")
        if read_only_mount and (done.returncode == 90 or err.startswith("unshare:")):
            raise Skip(f"this machine cannot make a read-only mount here (needs root and mount namespaces): "
                       f"{err.strip()}")
        if nobody and (done.returncode in (126, 127) or err.startswith("setpriv:")):
            raise Skip(f"cannot run as another user: {err.strip()}")
        if "Sanitizer" in err or "runtime error:" in err:
            raise Failure(f"{key}: the sanitizers reported:\n{err[-4000:]}")
        if tool:
            if done.returncode not in (0, 1):
                raise Failure(f"{key}: exit status {done.returncode}\n{err[-2000:]}")
            return {"exit": done.returncode, "lines": out.splitlines(), "stderr": err, "path": path}
        if done.returncode != 0:
            raise Failure(f"{key}: exit status {done.returncode}\n{err[-4000:]}")
        try:
            return json.loads(out.strip().splitlines()[-1])
        except (ValueError, IndexError):
            raise Failure(f"{key}: no result in its output:\n{out[-2000:]}\n{err[-2000:]}")


# --- what each program must do ---------------------------------------------------------------

def refused(*fragments):
    """The file is refused: no window, one message holding every fragment, and the program ends."""
    def check(result, key):
        if result["opened"]:
            return "opened the file"
        if len(result["messages"]) != 1:
            return f"showed {len(result['messages'])} messages: {result['messages']}"
        text = result["messages"][0]
        missing = [f for f in fragments if f not in text]
        if missing:
            return f"message {text!r} lacks {missing}"
        if result["ends"] != [1]:
            return f"asked to end with {result['ends']}"
        return None
    check.refuses = True
    return check


def kept_last_state(result):
    """A replacement the runtime cannot read: the window stays with good.zem's state, and says so once."""
    if result.get("replaceError"):
        return f"could not replace the file: {result['replaceError']}"
    if not result.get("stillOpen"):
        return "the window did not stay"
    if result.get("reloads") != 0 or result.get("background") != GREEN:
        return f"reloaded ({result.get('reloads')}, background {result.get('background')})"
    lines = [e for e in result["errlog"] if e.startswith("Scene ") and " not reloaded: " in e]
    if len(lines) != 1:
        return f"error log {result['errlog']}, expected one line saying the scene was not reloaded"
    if result["messages"] or result["ends"]:
        return f"messages {result['messages']}, ends {result['ends']}"
    return None


def shown_instead(result):
    """A replacement the runtime reads: the window shows it."""
    if result.get("replaceError"):
        return f"could not replace the file: {result['replaceError']}"
    if not result.get("stillOpen") or result.get("reloads", 0) < 1:
        return f"not reloaded: {result}"
    if any(" not reloaded: " in e for e in result["errlog"]) or result["messages"] or result["ends"]:
        return f"error log {result['errlog']}, messages {result['messages']}, ends {result['ends']}"
    return None


def opens(background=None, messages=(), errlog=None):
    """The file opens; the message boxes are exactly those holding the fragments given, in order,
    and the runtime's error log has an entry holding each fragment of errlog. The runtime's window
    lies on a screen, with room to be seen."""
    def check(result, key):
        if not result["opened"]:
            return f"refused the file: {result['messages']}"
        if key == "runtime" and not result.get("onScreen", True):
            return "the window is on no screen, or has no room to be seen"
        if background and result.get("background") != background:
            return f"background {result.get('background')}, expected {background}"
        shown = result["messages"] + result.get("closeMessages", [])
        if len(shown) != len(messages) or any(f not in m for f, m in zip(messages, shown)):
            return f"messages {shown}, expected ones holding {list(messages)}"
        if key == "runtime" and errlog is not None:
            entries = result["errlog"]
            if any(not any(f in e for e in entries) for f in errlog):
                return f"error log {entries}, expected entries holding {errlog}"
        # The editor ends normally once its window has closed.
        if result["ends"] not in ([], [0]):
            return f"asked to end with {result['ends']}"
        return None
    return check


def check_says(status, *fragments, quiet=False):
    """zemscene check exits with status and prints a line for each fragment (in any order); quiet:
    nothing on stderr either."""
    def check(result, key):
        if quiet and result["stderr"]:
            return f"wrote to stderr: {result['stderr'][-1000:]!r}"
        if result["exit"] != status:
            return f"exit status {result['exit']}, expected {status}: {result['lines']}"
        for f in fragments:
            if not any(f in line for line in result["lines"]):
                return f"no line holds {f!r}: {result['lines']}"
        if status == 0 and result["lines"]:
            return f"printed {result['lines']}"
        if status != 0 and not result["lines"]:
            return "failed without saying why"
        return None
    return check


def tool_refuses(*fragments, unchanged=False):
    """A zemscene command fails with one message on stderr holding every fragment; unchanged: the
    file it was given is byte for byte the case's file afterwards."""
    def check(result, key):
        if result["exit"] != 1:
            return f"exit status {result['exit']}, expected 1: {result['stderr'][-1000:]!r}"
        missing = [f for f in fragments if f not in result["stderr"]]
        if missing:
            return f"stderr {result['stderr'][-1000:]!r} lacks {missing}"
        if unchanged and not same_bytes(result["path"], result["path"].rsplit(".", 1)[0]):
            return "the file was changed"
        return None
    return check


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


# --- making the cases ------------------------------------------------------------------------

def committed(name):
    return lambda r: r.copy(name)


def window_rect(left, top, width, height):
    """good.zem (format 2) with the window rectangle given, in twips."""
    def make(r):
        scene = r.copy("good.zem", as_name=f"rect-{len(os.listdir(r.folder('files')))}.zem")
        db = sqlite3.connect(scene)
        db.execute("UPDATE Global SET SceneLeft = ?, SceneTop = ?, SceneWidth = ?, SceneHeight = ?",
                   [left, top, width, height])
        db.commit()
        db.close()
        return scene
    return make


def fresh(name):
    """A copy of the committed file under a name of its own, for a case that puts things beside it."""
    return lambda r: r.copy(name, as_name=f"{len(os.listdir(r.folder('files')))}-{name}")


def linked(field, target):
    """good.zem with one picture path pointing at what target(runner) makes."""
    def make(r):
        scene = r.copy("good.zem", as_name=f"linked-{r.count}-{len(os.listdir(r.top))}.zem")
        path = target(r)
        db = sqlite3.connect(scene)
        if field == "BGPath":
            db.execute("UPDATE Global SET BGEmbedded = 0, BGPath = ?", [path])
        else:
            db.execute(f"UPDATE Items SET {field} = ?", [path])
        db.commit()
        db.close()
        return scene
    return make


def many_items(count, kinds):
    """good.zem with count Items rows made by SQLite itself: kinds cycles through the item types,
    laid out in a grid and piled up in layers; pictures share one embedded PNG."""
    def make(r):
        scene = r.copy("good.zem", as_name=f"items{count}.zem")
        picture = sqlite3.Binary(png_bytes(32, 32))
        db = sqlite3.connect(scene)
        db.execute("DELETE FROM Items")
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Items (Key, ItmLeft, ItmTop, ItmWidth, ItmHeight, ItmTooltip, ItmType, ItmAction, "
            "ItmPicEmbedded, ItmPicture, ItmHPicEmbedded, ItmHPicture, ItmLPicEmbedded, ItmLPicture, ItmString, "
            "ItmTextColor, ItmHTextColor, ItmFont) "
            "SELECT i, (i % 40) * 150, (i / 40 % 50) * 150, 600, 450, 'Item ' || i, i % ?, 9, -1, ?, -1, ?, -1, ?, "
            "CASE i % ? WHEN 4 THEN 'hh:mm:ss' ELSE 'Label ' || i END, '0', '255', "
            "'DejaVu Sans|False|False|10|False|False' FROM n", [count, kinds, picture, picture, picture, kinds])
        db.commit()
        db.close()
        return scene
    return make


def png_bytes(width, height):
    import struct
    import zlib

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\0" + b"\x40\x80\xc0" * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def responsive(expect):
    """As expect; the probe also reports how long loading, a mouse move (in the editor also a drag with
    its outline) and the repaint after it took, and the memory it held, which the output shows
    (figures, not checks: a freeze ends in the timeout)."""
    def check(result, key):
        print(f"     {key}: load {result.get('loadMs')} ms, mouse move {result.get('moveMs')} ms, "
              f"repaint {result.get('repaintMs')} ms, peak RSS {result.get('peakRssKiB')} KiB")
        return expect(result, key)
    return check


def a_folder(r):
    return r.folder("a-folder.zem")


def a_fifo(r):
    path = os.path.join(r.folder("fifos"), f"fifo{len(os.listdir(r.folder('fifos')))}.zem")
    os.mkfifo(path)
    return path


def missing(r):
    return os.path.join(r.folder("files"), "not-there.zem")


def long_path(r):
    """good.zem at a path of exactly 255 characters."""
    base = r.folder("long")
    name = "n" * (255 - len(base) - 1 - len(".zem")) + ".zem"
    path = r.copy("good.zem", folder=base, as_name=name)
    assert len(path) == 255, len(path)
    return path


def read_only_folder(r):
    folder = r.folder("read-only")
    path = r.copy("good.zem", folder=folder, as_name="scene.zem")
    os.chmod(path, 0o666)
    os.chmod(folder, 0o555)
    return path


@contextlib.contextmanager
def locked_by_writer(path):
    """Holds a write transaction open on the file, as a program in the middle of saving does."""
    db = sqlite3.connect(path, isolation_level=None, timeout=0)
    db.execute("BEGIN EXCLUSIVE")
    db.execute("UPDATE Global SET SceneInfo = 'being written'")
    try:
        yield
    finally:
        db.execute("ROLLBACK")
        db.close()


def wal_pending(r):
    """A copy of a scene and its -wal taken while another program had written to it in write-ahead
    mode: the written row is only in the -wal."""
    folder = r.folder(f"wal{r.count}-{len(os.listdir(r.top))}")
    source = r.copy("good.zem", folder=folder, as_name="source.zem")
    db = sqlite3.connect(source, isolation_level=None)
    db.execute("PRAGMA journal_mode = WAL")
    db.execute("PRAGMA wal_autocheckpoint = 0")
    db.execute("UPDATE Global SET BGColor = '255'")
    path = os.path.join(folder, "pending.zem")
    shutil.copy(source, path)
    shutil.copy(source + "-wal", path + "-wal")
    db.close()
    os.remove(source)
    for name in (path, path + "-wal"):
        os.chmod(name, 0o666)
    return path


def read_only_file(r):
    """good.zem with mode 0444 in a folder anyone may write: only the file itself is read-only."""
    folder = r.folder("read-only-file")
    os.chmod(folder, 0o777)
    path = r.copy("good.zem", folder=folder, as_name="scene.zem")
    os.chmod(path, 0o444)
    return path


def on_read_only_mount(r):
    """good.zem in a folder of its own, which the run mounts read-only (see Runner.run)."""
    folder = r.folder(f"ro-mount-{len(os.listdir(r.top))}")
    return r.copy("good.zem", folder=folder, as_name="scene.zem")


def dot_file(r):
    return r.copy("good.zem", as_name=".hidden-scene.zem")


def wal_in_read_only_folder(r):
    folder = r.folder("wal-read-only")
    path = r.copy("wal-mode.zem", folder=folder, as_name="scene.zem")
    os.chmod(folder, 0o555)
    return path


def large_values(sizes, picture_type=0):
    """good.zem with one item whose three picture fields hold zero bytes of the given sizes (MiB)."""
    def make(r):
        scene = r.copy("good.zem", as_name=f"large-{len(os.listdir(r.folder('files')))}.zem")
        db = sqlite3.connect(scene)
        db.execute("INSERT INTO Items (Key, ItmType, ItmLeft, ItmTop, ItmWidth, ItmHeight, ItmPicture, ItmHPicture, "
                   "ItmLPicture) VALUES (2, ?, 0, 0, 300, 300, zeroblob(?), zeroblob(?), zeroblob(?))",
                   [picture_type] + [size * 1024 * 1024 + extra for size, extra in sizes])
        db.commit()
        db.close()
        return scene
    return make


def not_utf8_name(r):
    """good.zem under a name whose bytes are not UTF-8."""
    folder = os.fsencode(r.folder("names"))
    path = folder + b"/sc\xe8ne\xff.zem"
    shutil.copy(os.path.join(DATA, "good.zem"), path)
    os.chmod(path, 0o666)
    return os.fsdecode(path)


def fifo_beside(suffix):
    """A FIFO where SQLite keeps the scene's journal or write-ahead log."""
    def make(path):
        os.mkfifo(path + suffix)
    return make


def link_beside(suffix, target):
    """A symbolic link there, to what target(path) names."""
    def make(path):
        os.symlink(target(path), path + suffix)
    return make


def journal_with_data(path):
    """A regular file with bytes in it, beside the scene, for a link to point at."""
    other = path + ".elsewhere"
    with open(other, "wb") as f:
        f.write(b"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7" + bytes(504))
    return other


def swapped_pages(r):
    """format1.zem with 400 items, of which the file's own table scan sees only one page's worth once
    the table's root page and its last page trade places (with dd, as damage does it)."""
    path = r.copy("format1.zem", as_name=f"swapped-{len(os.listdir(r.folder('files')))}.zem")
    db = sqlite3.connect(path)
    db.execute("DELETE FROM Items")
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
               "INSERT INTO Items (Key, ItmType, ItmLeft, ItmTop, ItmWidth, ItmHeight, ItmTooltip) "
               "SELECT i, 0, i, i, 300, 300, 'Item number ' || i FROM n")
    db.commit()
    db.execute("VACUUM")
    root = db.execute("SELECT rootpage FROM sqlite_schema WHERE name = 'Items'").fetchone()[0]
    pages, size = db.execute("PRAGMA page_count").fetchone()[0], db.execute("PRAGMA page_size").fetchone()[0]
    db.close()

    def dd(source, target, skip, seek):
        subprocess.run(["dd", f"if={source}", f"of={target}", f"bs={size}", f"skip={skip}", f"seek={seek}",
                        "count=1", "conv=notrunc", "status=none"], check=True)
    kept = path + ".page"
    dd(path, kept, root - 1, 0)
    dd(path, path, pages - 1, root - 1)
    dd(kept, path, 0, pages - 1)
    os.remove(kept)
    db = sqlite3.connect(path)
    seen = len(db.execute("SELECT rowid FROM Items NOT INDEXED").fetchall())
    db.close()
    assert 0 < seen < 400, seen
    return path


def no_side_files(path):
    left = [p for p in (path + "-wal", path + "-shm", path + "-journal") if os.path.exists(p)]
    return f"left {left} beside the file" if left else None


def items_kept(count):
    """After the editor has written the layout back, the file still has its rows."""
    def check(path):
        db = sqlite3.connect(path)
        left = db.execute("SELECT count(*) FROM Items").fetchone()[0]
        db.close()
        return None if left == count else f"the file has {left} Items rows after the editor closed, not {count}"
    return check


def format_is(version):
    def check(path):
        db = sqlite3.connect(path)
        found = db.execute("PRAGMA user_version").fetchone()[0]
        db.close()
        return None if found == version else f"the file is of format {found} after the editor closed, not {version}"
    return check


GREEN = "#00ff00"  # good.zem's background
POLLING = "is followed by looking at it every"
NO_SCREEN = "has a place or size no screen can show"
DAMAGED = ("is damaged, so it is not upgraded", "zemscene check")
UPGRADE_REFUSED = "cannot be upgraded to format 2"
# The runtime takes only regular files as scenes and says so in its own words.
RUNTIME_NO_FILE = "does not exist.  Please specify a valid scene file."
BUSY = "another program is in the middle of changing it"
READ_ONLY = "cannot be changed: the file is read-only."

# name, how the file is made, runtime, editor, check; options: nobody (run as an ordinary user),
# read_only_mount (the file's folder mounted read-only for the run), hold (a context manager around
# the runs, given the path), after_editor (checks the editor's copy once it has closed),
# leaves_nothing (no -wal, -shm or -journal beside the file afterwards), beside (makes what lies
# beside each program's copy of the file, given its path), tools (other zemscene commands and what
# each must do, run on a copy of their own), no_inotify (no inotify watch left for the run).
CASES = [
    # Not a database, or not ours.
    ("empty file", committed("empty.zem"), refused("is not a ZEM Desktop scene file"),
     refused("is not a ZEM Desktop scene file"), check_says(1, "is not a ZEM Desktop scene file")),
    ("random bytes", committed("random.zem"), refused("is not a ZEM Desktop scene file"),
     refused("is not a ZEM Desktop scene file"), check_says(1, "is not a ZEM Desktop scene file")),
    ("random bytes after a database header", committed("random-after-header.zem"), refused("file is not a database"),
     refused("file is not a database"), check_says(1, "file is not a database")),
    ("truncated database", committed("truncated.zem"), refused("malformed"), refused("malformed"),
     check_says(1, "malformed")),
    ("database of another application", committed("other-application.zem"),
     refused("is not a ZEM Desktop scene file"), refused("is not a ZEM Desktop scene file"),
     check_says(1, "is not a ZEM Desktop scene file")),
    ("newer format", committed("newer-version.zem"), refused("newer version", "format 7"),
     refused("newer version", "format 7"), check_says(1, "format 7")),
    # Tables and columns.
    ("no Items table", committed("no-items-table.zem"), refused("There is no table Items"),
     refused("There is no table Items"), check_says(1, "There is no table Items")),
    ("no Global table", committed("no-global-table.zem"), refused("There is no table Global"),
     refused("There is no table Global"), check_says(1, "There is no table Global")),
    ("missing column", committed("missing-column.zem"), refused("has no column ItmFont"),
     refused("has no column ItmFont"), check_says(1, "has no column ItmFont")),
    ("Items is a view", committed("items-is-view.zem"), refused("Items is a view"), refused("Items is a view"),
     check_says(1, "Items is a view")),
    ("extra columns are accepted", committed("extra-column.zem"), opens(), opens(), check_says(0)),
    ("triggers in the file never run", committed("trigger.zem"), opens(), opens(), check_says(0),
     {"after_editor": items_kept(2)}),
    # The Global row.
    ("Global without a row", committed("global-no-row.zem"), refused("Global table is empty"),
     refused("Global table is empty"), check_says(1, "Global table is empty")),
    ("the first of two Global rows counts", committed("global-two-rows.zem"), opens(background="#ff0000"),
     opens(background="#ff0000"), check_says(0)),
    # Values no sound editor writes.
    # These three are format 1, and what they hold keeps the editor from upgrading them: it says so and
    # edits them as they are.
    ("Null in every field", committed("all-null.zem"), opens(), opens(messages=[UPGRADE_REFUSED]),
     check_says(1, "Key holds a value"), {"after_editor": format_is(1)}),
    ("text where numbers belong", committed("text-for-numbers.zem"), opens(), opens(messages=[UPGRADE_REFUSED]),
     check_says(1, "SceneTop holds a value", "BGPic holds a value"), {"after_editor": format_is(1)}),
    ("out-of-range values and codes", committed("out-of-range.zem"), opens(), opens(messages=[UPGRADE_REFUSED]),
     check_says(1, "SceneWidth holds a value", "ItmWidth holds a value"), {"after_editor": format_is(1)}),
    ("colour and font texts that do not parse", committed("bad-colour-font.zem"), opens(), opens(),
     check_says(1, "BGColor", "ItmTextColor", "ItmFont")),
    # Paths.
    ("255-character picture and launch paths", committed("long-paths.zem"), opens(errlog=["b" * 200, "p" * 200]),
     opens(messages=["b" * 200, "p" * 200]), check_says(1, "b" * 200, "p" * 200)),
    ("scene file at a 255-character path", long_path, opens(background=GREEN), opens(background=GREEN),
     check_says(0)),
    ("missing file", missing, refused(RUNTIME_NO_FILE), refused("does not exist"), check_says(1, "does not exist")),
    ("a folder", a_folder, refused(RUNTIME_NO_FILE), refused("is a folder"), check_says(1, "is a folder")),
    ("a FIFO", a_fifo, refused(RUNTIME_NO_FILE), refused("not a regular file"),
     check_says(1, "not a regular file")),
    ("/dev/zero", lambda r: "/dev/zero", refused(RUNTIME_NO_FILE), refused("not a regular file"),
     check_says(1, "not a regular file")),
    # What SQLite keeps beside the file: never opened unless it is a regular file, so nothing blocks.
    ("a FIFO at the journal", fresh("good.zem"), refused('-journal" is a named pipe, not a file'),
     refused('-journal" is a named pipe, not a file'), check_says(1, '-journal" is a named pipe, not a file'),
     {"beside": fifo_beside("-journal"),
      "tools": [("dump", tool_refuses("is a named pipe")), ("upgrade", tool_refuses("is a named pipe"))]}),
    ("a FIFO at the write-ahead log", fresh("wal-mode.zem"), refused('-wal" is a named pipe, not a file'),
     refused('-wal" is a named pipe, not a file'), check_says(1, '-wal" is a named pipe, not a file'),
     {"beside": fifo_beside("-wal")}),
    ("a symbolic link at the journal", fresh("good.zem"), refused('-journal" is a symbolic link'),
     refused('-journal" is a symbolic link'), check_says(1, '-journal" is a symbolic link'),
     {"beside": link_beside("-journal", journal_with_data),
      "tools": [("upgrade", tool_refuses("is a symbolic link"))]}),
    ("a dangling symbolic link at the journal", fresh("good.zem"), refused('-journal" is a symbolic link'),
     refused('-journal" is a symbolic link'), check_says(1, '-journal" is a symbolic link'),
     {"beside": link_beside("-journal", lambda p: p + ".gone")}),
    # Pictures.
    ("embedded pictures that are not pictures", committed("not-pictures.zem"), opens(), opens(),
     check_says(1, "not a BMP, GIF, JPEG, PNG or ICO picture", "GIF data is truncated")),
    ("picture claiming 100000 x 100000 pixels", committed("huge-picture.zem"), opens(), opens(),
     check_says(1, "too large (100000 x 100000 pixels)")),
    ("truncated JPEG", committed("truncated-jpeg.zem"), opens(), opens(), check_says(1, "JPEG data is truncated")),
    ("linked picture that is not a picture", linked("ItmPath", lambda r: r.copy("not-a-picture.png")),
     opens(errlog=["not-a-picture.png"]), opens(messages=["not-a-picture.png"]),
     check_says(1, "not-a-picture.png")),
    ("linked picture claiming 100000 x 100000 pixels", linked("ItmPath", lambda r: r.copy("huge.png")),
     opens(errlog=["huge.png"]), opens(messages=["huge.png"]), check_says(1, "too large (100000 x 100000")),
    ("linked truncated JPEG", linked("ItmPath", lambda r: r.copy("truncated.jpg")),
     opens(errlog=["truncated.jpg"]), opens(messages=["truncated.jpg"]), check_says(1, "JPEG data is truncated")),
    ("background path naming a folder", linked("BGPath", a_folder), opens(errlog=["a-folder.zem"]),
     opens(messages=["a-folder.zem"]), check_says(1, "a-folder.zem")),
    ("picture path naming a FIFO", linked("ItmPath", a_fifo), opens(errlog=["fifo"]), opens(messages=["fifo"]),
     check_says(1, "fifo")),
    ("picture path naming /dev/zero", linked("ItmPath", lambda r: "/dev/zero"), opens(errlog=["/dev/zero"]),
     opens(messages=["/dev/zero"]), check_says(1, "/dev/zero")),
    # Where the file is and who else has it.
    ("file in a read-only folder", read_only_folder, opens(background=GREEN), refused("its folder is read-only"),
     check_says(0), {"nobody": True}),
    ("read-only file, as another user", read_only_file, opens(background=GREEN), refused(READ_ONLY),
     check_says(0), {"nobody": True, "leaves_nothing": True}),
    ("file on a read-only mount", on_read_only_mount, opens(background=GREEN), refused(READ_ONLY), check_says(0),
     {"read_only_mount": True, "leaves_nothing": True}),
    ("file on a read-only mount, as another user", on_read_only_mount, opens(background=GREEN), refused(READ_ONLY),
     check_says(0), {"read_only_mount": True, "nobody": True, "leaves_nothing": True}),
    # Linux has no hidden attribute: a name starting with a dot is an ordinary scene file.
    # With no inotify watch to be had, the runtime looks at the file's stamp instead, and says so once.
    ("no file watches left", committed("good.zem"), opens(background=GREEN, errlog=[POLLING]),
     opens(background=GREEN), check_says(0), {"no_inotify": True}),
    ("name starting with a dot", dot_file, opens(background=GREEN), opens(background=GREEN), check_says(0)),
    ("file locked by a writer mid-transaction", committed("good.zem"), refused(BUSY), refused(BUSY),
     check_says(1, BUSY), {"hold": locked_by_writer}),
    # Format versions.
    ("format 3", committed("format3.zem"), refused("newer version", "format 3"), refused("newer version", "format 3"),
     check_says(1, "format 3")),
    ("format 1 is read as it was, and the editor upgrades it", committed("format1.zem"), opens(background=GREEN),
     opens(background=GREEN), check_says(0), {"after_editor": format_is(2)}),
    # A table scan of a damaged file sees only some rows: nothing copies them as if they were all.
    ("format 1 with two pages swapped", swapped_pages, refused("malformed"), refused(*DAMAGED),
     check_says(1, "Database check"), {"tools": [("upgrade", tool_refuses(*DAMAGED, unchanged=True))]}),
    # Window rectangles no window can take: shown on the nearest screen at a size that shows, said
    # once in the error log; check names each value.
    ("window rectangle at -2^31", window_rect(-2**31, -2**31, -2**31, -2**31), opens(errlog=[NO_SCREEN]),
     opens(), check_says(1, "SceneLeft -2147483648 lies beyond", "SceneWidth -2147483648 leaves the window")),
    ("window of width 0", window_rect(600, 600, 0, 3000), opens(errlog=[NO_SCREEN]), opens(),
     check_says(1, "SceneWidth 0 leaves the window no width")),
    ("window of negative height", window_rect(600, 600, 3000, -15), opens(errlog=[NO_SCREEN]), opens(),
     check_says(1, "SceneHeight -15 leaves the window no height")),
    ("window far off every screen", window_rect(600, 2**30, 3000, 3000), opens(errlog=[NO_SCREEN]), opens(),
     check_says(1, "SceneTop 1073741824 lies beyond the reach of every screen")),
    ("format 2 values beyond 32 bits", committed("beyond-32-bits.zem"), opens(), opens(),
     check_says(1, "SceneLeft holds a value", "Item with Key 1: ItmLeft holds a value")),
    # Write-ahead mode: read without side files, or refused with the fix; the editor returns it to
    # the rollback journal.
    ("write-ahead file", committed("wal-mode.zem"), opens(background=GREEN), opens(background=GREEN),
     check_says(0), {"leaves_nothing": True}),
    ("write-ahead file with changes waiting in -wal", wal_pending,
     refused("is in write-ahead (WAL) mode", "zemscene upgrade"), opens(background="#ff0000"),
     check_says(1, "is in write-ahead (WAL) mode", "zemscene upgrade"), {"after_editor": no_side_files}),
    ("write-ahead file in a read-only folder", wal_in_read_only_folder, opens(background=GREEN),
     refused("its folder is read-only"), check_says(0), {"nobody": True, "leaves_nothing": True}),
    # Values: several large ones in a row fit; one over 64 MiB reads as malformed.
    ("a row of large values", large_values([(22, 0)] * 3), opens(), opens(), check_says(0)),
    ("a value over 64 MiB", large_values([(64, 1), (0, 0), (0, 0)]), opens(), opens(),
     check_says(1, "ItmPicture holds a value")),
    # Names and what Qt says.
    ("name that is not UTF-8", not_utf8_name, opens(background=GREEN), opens(background=GREEN), check_says(0)),
    ("picture that makes libpng warn", committed("libpng-warning.zem"), opens(), opens(), check_says(0, quiet=True)),
    # Sizes no sound scene reaches: every kind of item, and a million rows.
    ("100,000 items of every kind", many_items(100_000, 5), responsive(opens()), responsive(opens()), check_says(0)),
    ("1,000,000 Items rows", many_items(1_000_000, 2), responsive(opens()), responsive(opens()), check_says(0)),
]


def copy_case(path, target):
    """A program's own copy of the case's file, with its -wal."""
    shutil.copy(path, target)
    if os.path.exists(path + "-wal"):
        shutil.copy(path + "-wal", target + "-wal")
    return target


def replaced_while_shown(runner, path, runtime_expectation, options, show):
    """Puts the case's file in place of good.zem while the runtime shows it. Files that are no
    regular file, need a lock or another user, or are too large to load twice quickly are left out."""
    if runtime_expectation is None or options.get("hold") or options.get("nobody") \
            or options.get("read_only_mount") or not os.path.isfile(path) \
            or stat.S_ISFIFO(os.stat(path).st_mode) or os.path.getsize(path) > 8 * 1024 * 1024 \
            or os.path.exists(path + "-wal"):
        return None
    shown = runner.copy("good.zem", folder=runner.folder(f"shown{runner.count}"), as_name="shown.zem")
    if options.get("beside"):
        # Made beside the replacement; the probe makes the same beside the shown file before the rename.
        path = copy_case(path, path + ".replacement")
        options["beside"](path)
    try:
        result = runner.run("runtime", shown, False, replacement=path, no_inotify=options.get("no_inotify", False))
    except Failure as failure:
        return str(failure)
    except Skip:
        return None
    if show:
        print(f"replaced while shown: {json.dumps(result)[:600]}")
        return None
    if not result["opened"]:
        return f"good.zem did not open: {result['messages']}"
    if options.get("no_inotify") and not any(POLLING in e for e in result["errlog"]):
        return f"error log {result['errlog']}, expected a line saying the file is looked at instead"
    return (kept_last_state if getattr(runtime_expectation, "refuses", False) else shown_instead)(result)


def slug(name):
    """A case's name as a ctest entry names it: "a FIFO" is a_fifo."""
    return "_".join("".join(c if c.isalnum() else " " for c in name.lower()).split())


def run_case(runner, case, show):
    """Runs one case through the three programs and the replacement; returns its failures."""
    failures = []
    name, make, expectations, options = case[0], case[1], case[2:5], (case[5] if len(case) > 5 else {})
    nobody = options.get("nobody", False) and os.geteuid() == 0
    path = make(runner)
    hold = options.get("hold")
    for key, expect in zip(("runtime", "editor", "check"), expectations):
        if expect is None:
            # The runtime and the editor take their command line as it stands later.
            print(f"skip {name} / {key}: not checked here yet")
            continue
        # Each program gets its own copy: the editor writes the layout back when it closes.
        target = path
        if os.path.isfile(path) and not stat.S_ISFIFO(os.stat(path).st_mode) and key != "check" \
                and not options.get("nobody"):
            target = copy_case(path, path + f".{key}")
        if options.get("beside") and not os.path.lexists(target + "-journal") \
                and not os.path.lexists(target + "-wal"):
            options["beside"](target)
        with (hold(target) if hold else contextlib.nullcontext()):
            try:
                result = runner.run(key, target, nobody, options.get("read_only_mount", False),
                                    no_inotify=options.get("no_inotify", False))
                problem = None if show else expect(result, key)
            except Failure as failure:
                result, problem = None, str(failure)
            except Skip as skip:
                print(f"skip {name} / {key}: {skip}")
                continue
        if not problem and not show and key == "editor" and options.get("after_editor"):
            problem = options["after_editor"](target)
        if not problem and not show and options.get("leaves_nothing"):
            problem = no_side_files(target)
        if show:
            print(f"{name} / {key}: {json.dumps(result)[:600]}")
        if problem:
            failures.append(f"{name} / {key}: {problem}")
            print(f"FAIL {name} / {key}: {problem}")
    for command, expect in options.get("tools", []):
        target = copy_case(path, path + f".{command}")
        if options.get("beside"):
            options["beside"](target)
        try:
            result = runner.run(command, target, False)
            problem = None if show else expect(result, command)
        except Failure as failure:
            result, problem = None, str(failure)
        if show:
            print(f"{name} / {command}: {json.dumps(result)[:600]}")
        if problem:
            failures.append(f"{name} / {command}: {problem}")
            print(f"FAIL {name} / {command}: {problem}")
    problem = replaced_while_shown(runner, path, expectations[0], options, show)
    if problem:
        failures.append(f"{name} / replaced while shown: {problem}")
        print(f"FAIL {name} / replaced while shown: {problem}")
    if not show and not failures:
        print(f"ok   {name}")
    return failures


def main():
    """With --list, prints each case's name as a ctest entry names it; with --case NAME, runs that case
    alone (ctest runs the cases side by side); otherwise runs them all."""
    argv = sys.argv[1:]
    names = [slug(case[0]) for case in CASES]
    if len(set(names)) != len(names):
        sys.exit(f"two cases share a name: {sorted(n for n in names if names.count(n) > 1)}")
    if argv == ["--list"]:
        print("\n".join(names))
        return
    show = "--show" in argv
    argv = [a for a in argv if a != "--show"]
    cases = CASES
    if "--case" in argv:
        at = argv.index("--case")
        wanted = argv[at + 1:at + 2]
        del argv[at:at + 2]
        cases = [case for case, n in zip(CASES, names) if [n] == wanted]
        if not cases:
            sys.exit(f"no case named {wanted}; --list names them")
    if len(argv) != 3:
        sys.exit(__doc__)
    runner = Runner(*argv)
    failures = []
    try:
        for case in cases:
            failures += run_case(runner, case, show)
    finally:
        runner.close()
    if failures:
        print(f"\n{len(failures)} of {len(cases) * 3} checks failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
