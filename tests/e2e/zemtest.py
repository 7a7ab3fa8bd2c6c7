"""Shared harness for end-to-end tests: a private Xvfb (optionally with openbox), the real programs,
xdotool input, and screenshots read as pixels.

Every wait polls a condition up to a generous deadline; nothing sleeps a fixed time to let things
settle, because CI machines may have two busy cores.
"""

import contextlib
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

BUILD_DIR = os.environ.get("ZEM_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE_DIR = os.environ.get("ZEM_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.path.join(BUILD_DIR, "bin")
FONTCONFIG_FILE = os.path.abspath(os.path.join(SOURCE_DIR, "tests", "fonts.conf"))
DEFAULT_TIMEOUT = float(os.environ.get("ZEM_E2E_TIMEOUT", "60"))


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls predicate until it returns a truthy value, which is returned."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = predicate()
        except (subprocess.CalledProcessError, OSError, ValueError):
            last = None
        if last:
            return last
        if time.monotonic() > deadline:
            raise TestFailure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def program(name):
    path = os.path.join(BIN_DIR, name)
    check(os.path.exists(path), "program not built: %s" % path)
    return path


class Image:
    """A screenshot as raw RGB bytes."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, box):
        """The bytes of the rectangle (x0, y0, x1, y1), row by row: equal for equal pixels."""
        x0, y0, x1, y1 = box
        return b"".join(self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1))

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.data)


def _parse_ppm(blob):
    # P6 header: magic, width, height, maxval, separated by whitespace (comments are not produced here).
    fields = []
    pos = 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not blob[pos:pos + 1].isspace():
            pos += 1
        fields.append(blob[start:pos])
    pos += 1
    check(fields[0] == b"P6", "unexpected screenshot format")
    w, h, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    check(maxval == 255, "unexpected screenshot depth")
    return Image(w, h, blob[pos:pos + w * h * 3])


def close_colour(a, b, tolerance=8):
    return all(abs(int(x) - int(y)) <= tolerance for x, y in zip(a, b))


class Session:
    """A private X display with its own HOME, config, state and runtime folders."""

    def __init__(self, window_manager=False, width=1280, height=1024):
        self.tmp = tempfile.mkdtemp(prefix="zem-e2e-")
        self.home = os.path.join(self.tmp, "home")
        for sub in ("config", "system-config", "state", "data", "cache", "run"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.procs = []
        self.display = None
        self._start_xvfb(width, height)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            # The machine's own system-wide defaults (an installed package's) never reach a test.
            "XDG_CONFIG_DIRS": os.path.join(self.home, "system-config"),
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "QT_QPA_PLATFORM": "xcb",
            "LC_ALL": "C.UTF-8",
            # The suite's own fonts, whatever else this machine has: clicks land at computed places.
            "FONTCONFIG_FILE": FONTCONFIG_FILE,
            # No session bus: without an address, a program's first window would ask D-Bus to start
            # one for this display (for the accessibility bridge), which can stall it for a minute.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.home, "run", "no-session-bus"),
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SESSION_MANAGER", None)
        if window_manager:
            self.start_window_manager()

    def _start_xvfb(self, width, height):
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-noreset", "-nolisten", "tcp", "-screen", "0",
             "%dx%dx24" % (width, height)],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
            check(time.monotonic() < deadline, "Xvfb did not start")
        os.close(r)
        check(number.strip(), "Xvfb did not report its display")
        self.display = ":" + number.decode().strip()

    def start_window_manager(self):
        cfg = os.path.join(self.home, "config", "openbox")
        os.makedirs(cfg, exist_ok=True)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(wm)
        # openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen.
        wait_until(lambda: b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout, what="openbox")

    def start_compositor(self):
        """Starts xcompmgr and waits until it owns the compositing manager selection of screen 0."""
        cm = subprocess.Popen(["xcompmgr"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(cm)
        wait_until(lambda: self._selection_owned("_NET_WM_CM_S0"), what="xcompmgr")
        return cm

    def _selection_owned(self, name):
        # xprop cannot read selection owners; a tiny Xlib call through ctypes can.
        import ctypes
        import ctypes.util
        xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGetSelectionOwner.restype = ctypes.c_ulong
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = xlib.XOpenDisplay(self.display.encode())
        check(dpy, "cannot open display %s" % self.display)
        try:
            return xlib.XGetSelectionOwner(dpy, xlib.XInternAtom(dpy, name.encode(), 0)) != 0
        finally:
            xlib.XCloseDisplay(dpy)

    def set_monitors(self, monitors):
        """Replaces the screen's monitors (RandR 1.5) by (name, x, y, width, height) tuples; the first
        one takes Xvfb's one output, so that the output's own monitor goes."""
        listed = self.run(["xrandr", "--listmonitors"]).stdout.decode().splitlines()[1:]
        for line in listed:
            name = line.split()[1].lstrip("+*")
            if name != "screen":
                self.run(["xrandr", "--delmonitor", name])
        for n, (name, x, y, w, h) in enumerate(monitors):
            geometry = "%d/%dx%d/%d+%d+%d" % (w, w // 4, h, h // 4, x, y)
            self.run(["xrandr", "--setmonitor", name, geometry, "screen" if n == 0 else "none"])

    def stacking(self):
        """The client windows from bottom to top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout.decode()
        return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()] if "#" in out else []

    def property(self, window, name):
        """xprop's text of a window property, or "" when it is not set."""
        out = self.run(["xprop", "-id", str(window), name], check=False).stdout.decode().strip()
        return "" if "not found" in out or "no such atom" in out else out

    def run(self, argv, check=True, timeout=DEFAULT_TIMEOUT, **kw):
        return subprocess.run(argv, env=kw.pop("env", self.env), capture_output=True, check=check,
                              timeout=timeout, **kw)

    def start(self, argv, env=None, **kw):
        """Starts a program in the session; stdout and stderr are kept in files of the session."""
        n = len(self.procs)
        out = open(os.path.join(self.tmp, "proc%d.out" % n), "wb")
        err = open(os.path.join(self.tmp, "proc%d.err" % n), "wb")
        p = subprocess.Popen(argv, env=env or self.env, stdout=out, stderr=err, **kw)
        p.out_path, p.err_path = out.name, err.name
        self.procs.append(p)
        return p

    def start_or_skip(self, argv, ready, what, env=None, **kw):
        """Starts a program a test needs from the machine (a window manager, a compositor) and waits
        until ready() holds. None, with the reason printed as a skip, when it ends first or is not
        ready in time: the test then skips."""
        proc = self.start(argv, env=env, **kw)
        try:
            wait_until(lambda: proc.poll() is not None or ready(), what=what)
        except TestFailure:
            print("SKIP: %s did not happen in time: %s" % (what, self.output(proc)[1][-2000:]))
            return None
        if proc.poll() is not None:
            print("SKIP: %s did not happen, it cannot run here: %s" % (what, self.output(proc)[1][-2000:]))
            return None
        return proc

    @staticmethod
    def output(proc):
        with open(proc.out_path, "rb") as f:
            out = f.read().decode(errors="replace")
        with open(proc.err_path, "rb") as f:
            err = f.read().decode(errors="replace")
        return out, err

    def private_program(self, name):
        """A copy of a program in a folder of its own, so that files it keeps beside itself
        (the runtime's Errlog) belong to this test alone."""
        folder = os.path.join(self.tmp, "bin")
        os.makedirs(folder, exist_ok=True)
        dest = os.path.join(folder, name)
        if not os.path.exists(dest):
            shutil.copy2(program(name), dest)
        return dest

    # --- X helpers -------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        return self.run(["xdotool"] + [str(a) for a in args], check=check).stdout.decode()

    def windows(self, pid=None, name=None, only_visible=True):
        args = ["search"]
        if only_visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", str(pid)]
        if name is not None:
            args += ["--name", name]
        elif pid is None:
            args += ["--name", ""]
        out = self.xdotool(*args, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, pid=None, name=None, timeout=DEFAULT_TIMEOUT, count=1):
        return wait_until(lambda: (lambda ws: ws if len(ws) >= count else None)(self.windows(pid, name)),
                          timeout=timeout, what="window (pid=%s name=%s)" % (pid, name))

    def geometry(self, window):
        """(x, y, width, height) of a window on the root, from xdotool."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])

    def client_rect(self, window):
        """(x, y, width, height) of a window's client area on the root, from xwininfo. Under a window
        manager that decorates the window, xdotool's position counts the decoration twice."""
        out = self.run(["xwininfo", "-id", str(window)]).stdout.decode()
        vals = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(vals[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).strip()

    def move_mouse(self, x, y):
        self.xdotool("mousemove", "--sync", x, y)

    def mouse_location(self):
        """(x, y) of the pointer on the root window."""
        out = self.xdotool("getmouselocation", "--shell")
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def move_mouse_to(self, x, y):
        """As move_mouse, but also when the pointer is there already (mousemove --sync would wait
        for a motion that never comes)."""
        if self.mouse_location() != (x, y):
            self.move_mouse(x, y)

    def click(self, x, y, button=1, repeat=1):
        self.move_mouse_to(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 60, button)

    def double_click(self, x, y, button=1):
        self.click(x, y, button, repeat=2)

    def press(self, button=1):
        self.xdotool("mousedown", button)

    def release(self, button=1):
        self.xdotool("mouseup", button)

    def key(self, *keys, window=None):
        args = ["key"]
        if window is not None:
            args += ["--window", window]
        self.xdotool(*(args + list(keys)))

    def type_text(self, text):
        self.xdotool("type", "--delay", 20, text)

    def clipboard_text(self):
        """The text a program of the session last copied (CLIPBOARD selection), or None."""
        r = self.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], check=False)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else None

    def screenshot(self):
        blob = self.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"]).stdout
        return _parse_ppm(blob)

    def pixel(self, x, y):
        return self.screenshot().pixel(x, y)

    def wait_pixel(self, x, y, colour, timeout=DEFAULT_TIMEOUT, tolerance=8):
        return wait_until(lambda: close_colour(self.pixel(x, y), colour, tolerance), timeout=timeout,
                          what="pixel (%d,%d) to be %s" % (x, y, colour))

    def accept_file_dialog(self, proc, dialog, path, settle=10):
        """Types a path into a Qt file dialog of proc and presses Return until the dialog takes it.
        The dialog's completion list may open while the path is typed (its folder is read in the
        background, so whether it does depends on timing); it then takes a Return for itself and
        leaves the dialog open. A Return that was taken by the dialog closes it well within settle
        seconds; only then is another one pressed."""
        self.xdotool("windowfocus", "--sync", dialog)
        self.type_text(path)
        for _ in range(3):
            if dialog not in self.windows(pid=proc.pid):
                return
            self.key("Return")
            try:
                wait_until(lambda: dialog not in self.windows(pid=proc.pid), timeout=settle,
                           what="the file dialog to take %s" % path)
                return
            except TestFailure:
                continue
        raise TestFailure("the file dialog did not take %s" % path)

    def key_until(self, key, done, what, settle=10, tries=3):
        """Presses key until done() holds. Under load a key pressed while a window is still being
        activated can be lost; one that was taken shows within settle seconds, and only then is
        the key pressed again."""
        for _ in range(tries):
            self.key(key)
            try:
                return wait_until(done, timeout=settle, what=what)
            except TestFailure:
                if done():
                    return True
        raise TestFailure("%s: %s pressed %d times" % (what, key, tries))

    def save_screenshot(self, name):
        path = os.path.join(self.tmp, name + ".ppm")
        self.screenshot().save_ppm(path)
        return path

    # --- lifetime --------------------------------------------------------------------------

    def wait_exit(self, proc, timeout=DEFAULT_TIMEOUT):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("process %d did not end within %.0f s" % (proc.pid, timeout))

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        if os.environ.get("ZEM_E2E_KEEP"):
            print("kept", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


@contextlib.contextmanager
def session(window_manager=False, **kw):
    s = Session(window_manager=window_manager, **kw)
    try:
        yield s
    except Exception:
        # Leave the evidence of a failure in the log.
        try:
            path = s.save_screenshot("failure")
            keep = os.path.join(tempfile.gettempdir(), "zem-e2e-failure-%d.ppm" % os.getpid())
            shutil.copy(path, keep)
            print("screenshot of the failure:", keep, file=sys.stderr)
            for i, p in enumerate(s.procs):
                if hasattr(p, "out_path"):
                    out, err = s.output(p)
                    if out or err:
                        print("--- process %d output ---\n%s%s" % (i, out, err), file=sys.stderr)
                # Where a program still running stands tells a hang from a lost event.
                if p.poll() is None and shutil.which("gdb"):
                    bt = subprocess.run(["gdb", "-p", str(p.pid), "-batch", "-ex", "thread apply all bt 30"],
                                        capture_output=True, text=True, timeout=60)
                    print("--- process %d threads ---\n%s" % (i, bt.stdout), file=sys.stderr)
        except Exception:
            pass
        raise
    finally:
        s.close()


def query(db_path, sql, params=()):
    con = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True)
    try:
        return con.execute(sql, params).fetchall()
    finally:
        con.close()


# --- scene files and pictures written from Python --------------------------------------------

SCENE_APPLICATION_ID = 1514490161  # docs/scene-format.md
SCENE_FORMAT_VERSION = 1
GLOBAL_COLUMNS = [
    ("SceneInfo", "TEXT"), ("BGEmbedded", "INTEGER"), ("BGPic", "BLOB"), ("SceneTop", "INTEGER"),
    ("SceneLeft", "INTEGER"), ("SceneWidth", "INTEGER"), ("SceneHeight", "INTEGER"), ("BGColor", "TEXT"),
    ("BGPath", "TEXT"), ("NewKey", "INTEGER"),
]
ITEM_COLUMNS = [
    ("ItmTop", "INTEGER"), ("ItmLeft", "INTEGER"), ("ItmWidth", "INTEGER"), ("ItmHeight", "INTEGER"),
    ("Key", "INTEGER NOT NULL"), ("ItmTooltip", "TEXT"), ("ItmType", "INTEGER"), ("ItmAction", "INTEGER"),
    ("ItmPicEmbedded", "INTEGER"), ("ItmPicture", "BLOB"), ("ItmPath", "TEXT"), ("ItmString", "TEXT"),
    ("ItmHPicEmbedded", "INTEGER"), ("ItmHPicture", "BLOB"), ("ItmHPath", "TEXT"),
    ("ItmLPicEmbedded", "INTEGER"), ("ItmLPicture", "BLOB"), ("ItmLPath", "TEXT"), ("ItmTextColor", "TEXT"),
    ("ItmHTextColor", "TEXT"), ("ItmFont", "TEXT"), ("ItmLaunchPath", "TEXT"), ("ItmLaunchParams", "TEXT"),
    ("ItmLaunchStyle", "INTEGER"), ("ItmPassword", "TEXT"),
]


def write_scene(path, global_row=None, items=(), version=SCENE_FORMAT_VERSION):
    """Writes a scene file with Python's sqlite3: one Global row (field name -> value, the rest Null,
    NewKey past the last item) and one Items row per dict, keys 1, 2, ... in the order given. Format 2
    takes positions and sizes beyond 16 bits."""
    con = sqlite3.connect(path)
    try:
        con.execute("PRAGMA application_id = %d" % SCENE_APPLICATION_ID)
        con.execute("PRAGMA user_version = %d" % version)
        con.execute("CREATE TABLE Global (%s)" % ", ".join("%s %s" % c for c in GLOBAL_COLUMNS))
        con.execute("CREATE TABLE Items (%s)" % ", ".join("%s %s" % c for c in ITEM_COLUMNS))
        con.execute("CREATE UNIQUE INDEX Main ON Items(Key)")
        row = {"SceneInfo": "ZEM Desktop Template", "BGEmbedded": 0, "NewKey": len(items) + 1}
        row.update(global_row or {})
        con.execute("INSERT INTO Global (%s) VALUES (%s)" % (", ".join(row), ", ".join("?" * len(row))),
                    list(row.values()))
        for key, item in enumerate(items, start=1):
            item = dict(item, Key=key)
            con.execute("INSERT INTO Items (%s) VALUES (%s)" % (", ".join(item), ", ".join("?" * len(item))),
                        list(item.values()))
        con.commit()
    finally:
        con.close()
    return path


def colour_text(rgb):
    """ColourText of an RGB colour: the decimal text of 0x00BBGGRR."""
    r, g, b = rgb
    return str(r | g << 8 | b << 16)


def png_bytes(width, height, rgb):
    """A PNG of one colour, made without any imaging library."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_png(path, width, height, rgb):
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rgb))
    return path


def run_tests(tests):
    """Runs test functions in order; prints each result; exits non-zero on any failure."""
    failed = 0
    for t in tests:
        start = time.monotonic()
        try:
            t()
            print("PASS %s (%.1f s)" % (t.__name__, time.monotonic() - start))
        except Exception as e:  # report every failure, then go on with the next test
            failed += 1
            print("FAIL %s: %s: %s" % (t.__name__, type(e).__name__, e))
            import traceback
            traceback.print_exc()
    if failed:
        sys.exit(1)
