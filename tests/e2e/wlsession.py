"""A headless Wayland session for end-to-end tests: sway (or KWin) with XWayland for the xcb side,
grim for screenshots and the tests' own client (zem_wltool) for the pointer.

Sway will not run as root, and CI runs the tests as root: the compositor and the programs under test
then run as an unprivileged user made for the tests, with a private XDG_RUNTIME_DIR, from copies in a
folder of the session that the user owns (the build tree may be closed to it). Run as anyone else,
they run as that user. Where no compositor can start, the test skips (exit code SKIP) and says why.
"""

import array
import glob
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import zemtest as zt
from zemtest import TestFailure, check, wait_until

SKIP = 77
USER = "zem-e2e"


class Skip(BaseException):
    """Where the compositor cannot run: raised past zemtest.run_tests, which reports only failures."""


def skip_unless(condition, reason):
    if not condition:
        raise Skip(reason)


def test_user():
    """The user the session runs as: None (ourselves) unless we are root, else USER, made if missing.
    Tests running side by side may make it at the same time; useradd then waits for the other's lock."""
    if os.geteuid() != 0:
        return None
    for _ in range(40):
        try:
            pwd.getpwnam(USER)
            return USER
        except KeyError:
            pass
        skip_unless(shutil.which("useradd") and shutil.which("runuser"), "useradd and runuser are needed, as root")
        r = subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                            "--shell", "/usr/sbin/nologin", USER], capture_output=True)
        if r.returncode not in (0, 9):  # 9: made meanwhile by another test
            time.sleep(0.25)
    pwd.getpwnam(USER)
    return USER


def run_tests(tests):
    """As zemtest.run_tests; where the compositor cannot run, the first test to find it out skips the
    whole script with its reason."""
    try:
        zt.run_tests(tests)
    except Skip as e:
        print("SKIP: %s" % e)
        sys.exit(SKIP)


class WaylandProxy:
    """A Wayland socket of its own in the session's runtime folder that passes everything, file
    descriptors included, to and from the compositor, until cut() closes every connection through it:
    to its clients, the compositor went away, while it and XWayland go on."""

    MAX_FDS = 28  # as many as libwayland sends with one message

    def __init__(self, session, name="wayland-proxy"):
        self.name = name
        self.target = os.path.join(session.run_dir, session.env["WAYLAND_DISPLAY"])
        path = os.path.join(session.run_dir, name)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        if session.user:
            os.chown(path, session.uid, -1)
        self.listener.listen(4)
        self.sockets = []
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            compositor.connect(self.target)
            with self.lock:
                self.sockets += [client, compositor]
            threading.Thread(target=self._pump, args=(client, compositor), daemon=True).start()
            threading.Thread(target=self._pump, args=(compositor, client), daemon=True).start()

    def _pump(self, source, sink):
        space = socket.CMSG_SPACE(self.MAX_FDS * array.array("i").itemsize)
        try:
            while True:
                data, ancillary, _, _ = source.recvmsg(65536, space)
                if not data:
                    break
                fds = array.array("i")
                for level, kind, payload in ancillary:
                    if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                        fds.frombytes(payload[:len(payload) - len(payload) % fds.itemsize])
                sink.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, fds)] if fds else [])
                for fd in fds:
                    os.close(fd)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut(self):
        with self.lock:
            for end in self.sockets:
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        self.listener.close()


class Session:
    """A compositor of its own, as the test user: WAYLAND_DISPLAY, DISPLAY and the folders of the session
    in env; programs started with start()."""

    def __init__(self, compositor="sway", width=800, height=600, scale=1, outputs=1):
        self.user = test_user()
        self.uid = pwd.getpwnam(self.user).pw_uid if self.user else os.getuid()
        self.tmp = tempfile.mkdtemp(prefix="zem-wl-")
        self.home = os.path.join(self.tmp, "home")
        self.run_dir = os.path.join(self.tmp, "run")
        self.bin = os.path.join(self.tmp, "bin")
        for sub in ("config", "state", "data", "cache"):
            os.makedirs(os.path.join(self.home, sub))
        os.makedirs(self.run_dir)
        os.makedirs(self.bin)
        os.chmod(self.tmp, 0o755)
        os.chmod(self.run_dir, 0o700)
        self.procs = []
        self.pointer = None
        self.display = None
        self.scale = scale
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": self.run_dir,
            "LC_ALL": "C.UTF-8",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.run_dir, "no-session-bus"),
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.run_dir, "no-system-bus"),
        }
        # The suite's own fonts, from a copy the user can read.
        fonts = os.path.join(self.tmp, "fonts.conf")
        shutil.copy(zt.FONTCONFIG_FILE, fonts)
        self.env["FONTCONFIG_FILE"] = fonts
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "ZEM_E2E_TIMEOUT"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.own(self.tmp)
        try:
            if compositor == "sway":
                self._start_sway(width, height, scale, outputs)
            else:
                self._start_kwin(width, height)
        except BaseException:
            self.close()
            raise

    # --- files --------------------------------------------------------------------------------

    def own(self, path):
        """Gives the session's user what the test made under path."""
        if not self.user:
            return
        for root, dirs, files in os.walk(path):
            os.chown(root, self.uid, -1)
            for name in files:
                os.chown(os.path.join(root, name), self.uid, -1, follow_symlinks=False)
        os.chown(path, self.uid, -1)

    def program(self, name):
        """A copy of a built program in the session's own folder, which the user can run."""
        dest = os.path.join(self.bin, name)
        if not os.path.exists(dest):
            shutil.copy2(zt.program(name), dest)
            os.chmod(dest, 0o755)
            self.own(dest)
        return dest

    def path(self, name):
        return os.path.join(self.tmp, name)

    # --- processes ------------------------------------------------------------------------------

    def _argv(self, argv, env):
        full = dict(self.env)
        full.update(env or {})
        assignments = ["%s=%s" % kv for kv in full.items() if kv[1] is not None]
        prefix = ["runuser", "-u", self.user, "--"] if self.user else []
        return prefix + ["env", "-i"] + assignments + list(argv)

    def start(self, argv, env=None, stdin=None, stdout=None):
        """Starts a program as the session's user; stdout and stderr go to files of the session."""
        n = len(self.procs)
        out = stdout or open(os.path.join(self.tmp, "proc%d.out" % n), "wb")
        err = open(os.path.join(self.tmp, "proc%d.err" % n), "wb")
        p = subprocess.Popen(self._argv(argv, env), stdin=stdin, stdout=out, stderr=err, cwd=self.tmp,
                             start_new_session=True)
        p.out_path = getattr(out, "name", None)
        p.err_path = err.name
        self.procs.append(p)
        return p

    def pid(self, proc):
        """The program's own process id: runuser stays the parent of what it runs."""
        if not self.user:
            return proc.pid
        if getattr(proc, "program_pid", None):
            return proc.program_pid

        def child():
            check(proc.poll() is None, "the program has ended: %s" % (self.output(proc),))
            with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
                found = f.read().split()
            return int(found[0]) if found else None
        proc.program_pid = wait_until(child, what="the program under runuser")
        return proc.program_pid

    def run(self, argv, env=None, check=True, timeout=zt.DEFAULT_TIMEOUT):
        return subprocess.run(self._argv(argv, env), capture_output=True, check=check, timeout=timeout,
                              cwd=self.tmp)

    def output(self, proc):
        texts = []
        for path in (proc.out_path, proc.err_path):
            if path and os.path.exists(path):
                with open(path, "rb") as f:
                    texts.append(f.read().decode(errors="replace"))
            else:
                texts.append("")
        return tuple(texts)

    def kill(self, proc):
        """Ends a program started with start(), and what it started."""
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        proc.wait(timeout=zt.DEFAULT_TIMEOUT)

    def wait_exit(self, proc, timeout=zt.DEFAULT_TIMEOUT):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("process %d did not end within %.0f s" % (proc.pid, timeout))

    # --- the compositors ------------------------------------------------------------------------

    def _wait_socket(self, proc, what):
        def socket():
            if proc.poll() is not None:
                out, err = self.output(proc)
                raise Skip("%s cannot start here (exit %s): %s" % (what, proc.returncode,
                                                                   (err or out).strip()[-300:]))
            found = [p for p in glob.glob(os.path.join(self.run_dir, "wayland-*")) if not p.endswith(".lock")]
            return found[0] if found else None
        return os.path.basename(wait_until(socket, what="%s's Wayland socket" % what))

    @staticmethod
    def _x_socket_folder():
        """XWayland, started by the user, binds its socket in /tmp/.X11-unix, which only root can make."""
        folder = "/tmp/.X11-unix"
        if not os.path.isdir(folder) and os.geteuid() == 0:
            os.makedirs(folder, exist_ok=True)
            os.chmod(folder, 0o1777)

    def _start_sway(self, width, height, scale, outputs):
        self._x_socket_folder()
        skip_unless(shutil.which("sway"), "sway is not installed")
        skip_unless(shutil.which("grim"), "grim is not installed")
        skip_unless(shutil.which("Xwayland"), "Xwayland is not installed")
        config = os.path.join(self.tmp, "sway.config")
        lines = ["xwayland enable", "focus_follows_mouse no", "default_border none", "seat * hide_cursor 0"]
        for n in range(outputs):
            lines.append("output HEADLESS-%d resolution %dx%d position %d 0 scale %s"
                         % (n + 1, width, height, n * width // scale, scale))
        with open(config, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.own(config)
        env = {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
               "WLR_HEADLESS_OUTPUTS": str(outputs)}
        self.sway = self.start(["sway", "-c", config], env=env)
        self.env["WAYLAND_DISPLAY"] = self._wait_socket(self.sway, "sway")
        self.env["SWAYSOCK"] = wait_until(lambda: (glob.glob(os.path.join(self.run_dir, "sway-ipc.*.sock"))
                                                   or [None])[0], what="sway's IPC socket")
        # The X display sway gives its clients: asked of a client it starts.
        where = os.path.join(self.tmp, "display")
        self.swaymsg("exec", "printf %%s \"$DISPLAY\" > %s" % where)
        display = wait_until(lambda: open(where).read().strip() if os.path.exists(where) else None,
                             what="sway's DISPLAY")
        skip_unless(display, "sway offers no XWayland")
        self.env["DISPLAY"] = self.display = display
        self._wait_x()
        self.start_pointer()

    def _start_kwin(self, width, height):
        self._x_socket_folder()
        skip_unless(shutil.which("kwin_wayland"), "kwin_wayland is not installed")
        skip_unless(shutil.which("Xwayland"), "Xwayland is not installed")
        # A copy: the installed binary carries a file capability, which a user may not be allowed to run.
        kwin = os.path.join(self.bin, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        self.own(kwin)
        # KWin starts the program given once XWayland runs, with DISPLAY set: it says where.
        where = os.path.join(self.tmp, "display")
        probe = os.path.join(self.bin, "display-probe")
        with open(probe, "w") as f:
            f.write("#!/bin/sh\nprintf %%s \"$DISPLAY\" > %s\n" % where)
        os.chmod(probe, 0o755)
        self.own(self.bin)
        self.kwin = self.start([kwin, "--virtual", "--xwayland", "--no-lockscreen", "--socket", "wayland-zem",
                                "--width", str(width), "--height", str(height), probe],
                               env={"QT_QPA_PLATFORM": "offscreen"})
        self.env["WAYLAND_DISPLAY"] = self._wait_socket(self.kwin, "kwin_wayland --virtual")
        try:
            display = wait_until(lambda: open(where).read().strip() if os.path.exists(where) else None,
                                 what="KWin's XWayland")
        except TestFailure:
            display = None
        skip_unless(display, "kwin_wayland --virtual started no XWayland")
        self.env["DISPLAY"] = self.display = display
        self._wait_x()

    def _wait_x(self):
        wait_until(lambda: self.run(["xdpyinfo"], check=False).returncode == 0, what="XWayland to answer")

    def swaymsg(self, *args):
        r = self.run(["swaymsg"] + list(args), check=False)
        check(r.returncode == 0, "swaymsg %s: %s" % (" ".join(args), r.stdout.decode() + r.stderr.decode()))
        return r.stdout.decode()

    # --- what shows, and the pointer ------------------------------------------------------------

    def screenshot(self):
        """The whole layout, at the outputs' scale (device pixels)."""
        return zt._parse_ppm(self.run(["grim", "-t", "ppm", "-"]).stdout)

    def pixel(self, x, y, shot=None):
        """The colour at (x, y) in layout coordinates."""
        shot = shot or self.screenshot()
        return shot.pixel(int(x * self.scale), int(y * self.scale))

    def wait_pixel(self, x, y, colour, tolerance=12, what=None):
        return wait_until(lambda: zt.close_colour(self.pixel(x, y), colour, tolerance),
                          what=what or "pixel (%d,%d) to be %s" % (x, y, colour))

    def start_pointer(self):
        """The virtual pointer: a headless seat has no pointer before it, and a program started before it
        would miss the first events while it takes the pointer then."""
        if self.pointer:
            return
        self.pointer = subprocess.Popen(self._argv([self.program("zem_wltool"), "pointer"], None),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=self.tmp,
                                        start_new_session=True)
        self.procs.append(self.pointer)
        check(self.pointer.stdout.readline().strip() == b"ok", "the virtual pointer did not start")

    def _pointer(self, line):
        self.start_pointer()
        self.pointer.stdin.write(line.encode() + b"\n")
        self.pointer.stdin.flush()
        reply = self.pointer.stdout.readline().strip()
        check(reply == b"ok", "virtual pointer: %r for %r" % (reply, line))

    def move(self, x, y):
        self._pointer("move %d %d" % (x, y))

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        for _ in range(repeat):
            self._pointer("down %d" % button)
            self._pointer("up %d" % button)

    def double_click(self, x, y):
        self.click(x, y, repeat=2)

    def wheel(self, steps):
        self._pointer("wheel %d" % steps)

    # --- XWayland's side ------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        return self.run(["xdotool"] + [str(a) for a in args], check=check).stdout.decode()

    def x_windows(self, proc, only_visible=True):
        """The X windows of a program started with start()."""
        args = ["search"] + (["--onlyvisible"] if only_visible else []) + ["--pid", str(self.pid(proc))]
        return [int(w) for w in self.xdotool(*args, check=False).split()]

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).strip()

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])

    # --- lifetime -------------------------------------------------------------------------------

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        if os.environ.get("ZEM_E2E_KEEP"):
            print("kept", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def save_failure(self):
        """Leaves a screenshot and the programs' output in the log."""
        try:
            keep = os.path.join(tempfile.gettempdir(), "zem-wl-failure-%d.ppm" % os.getpid())
            self.screenshot().save_ppm(keep)
            print("screenshot of the failure:", keep, file=sys.stderr)
        except Exception:
            pass
        for i, p in enumerate(self.procs):
            out, err = self.output(p) if hasattr(p, "err_path") else ("", "")
            if out or err:
                print("--- process %d output ---\n%s%s" % (i, out, err), file=sys.stderr)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and kind is not Skip:
            self.save_failure()
        self.close()
        return False
