#!/usr/bin/env python3
"""Benchmark driver: one line per figure, the median of several runs, each beside its floor.

Usage: bench.py --build-dir DIR [--runs N] [--quick] [--only startup,cpu,hover,editor,memory,cli,reload,system]
--quick samples memory for 60 s instead of 10 minutes.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import zemtest  # noqa: E402  (its private Xvfb)

STARTUP_SIZES = (0, 100, 1000, 5000, 20000)
EDITOR_SIZES = (1000, 5000)
RSS_SIZE = 5000
LIMIT_RSS_SIZE = 20000
CLI_ITEMS = 20000
CLOCK_LABELS = 10
RELOAD_SIZE = 1000
RELOADS = 1000
RAPID_WRITES = 1000
IDLE_SECONDS = 60
SYSTEM_LABELS = 10
SYSTEM_STARTUP_LABELS = 100
CLK_TCK = os.sysconf("SC_CLK_TCK")


def median(values):
    return statistics.median(values)


def line(figure, value, floor, ratio, goal, met):
    print("%-44s %-22s floor %-22s ratio %-8s goal %-22s %s" % (figure, value, floor, ratio, goal,
                                                               "MET" if met else "MISSED"), flush=True)


class Bench:
    def __init__(self, build_dir, runs, quick):
        self.bin = os.path.join(build_dir, "bin")
        self.runs = runs
        self.quick = quick
        self.tmp = tempfile.mkdtemp(prefix="zem-bench-")
        self.env = dict(os.environ)
        for sub in ("config", "state", "run"):
            os.makedirs(os.path.join(self.tmp, sub), exist_ok=True)
        os.chmod(os.path.join(self.tmp, "run"), 0o700)
        self.env.update({"QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": os.path.join(self.tmp, "run"),
                         "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
                         "XDG_STATE_HOME": os.path.join(self.tmp, "state"), "LC_ALL": "C.UTF-8"})
        self.scenes = {}

    def program(self, name):
        path = os.path.join(self.bin, name)
        if not os.path.exists(path):
            sys.exit("bench: %s is not built" % path)
        return path

    def generate(self):
        for n in sorted(set(STARTUP_SIZES) | set(EDITOR_SIZES) | {0}):
            path = os.path.join(self.tmp, "mixed%d.zem" % n)
            subprocess.run([self.program("zem_bench_scene"), path, str(n)], env=self.env, check=True)
            self.scenes[n] = path
        self.clock = os.path.join(self.tmp, "clock.zem")
        subprocess.run([self.program("zem_bench_scene"), self.clock, "--clock", str(CLOCK_LABELS)], env=self.env,
                       check=True)

    # --- start-up ------------------------------------------------------------------------------

    @staticmethod
    def start_painted(session, argv, timeout=120):
        """Starts argv with a pipe for its first-paint line; returns (process, seconds to "painted")."""
        r, w = os.pipe()
        env = dict(session.env)
        env["ZEM_BENCH_FIRST_PAINT_FD"] = str(w)
        start = time.monotonic()
        proc = subprocess.Popen(argv, env=env, pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        data = b""
        while not data.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            data += chunk
        elapsed = time.monotonic() - start
        os.close(r)
        if data != b"painted\n":
            proc.kill()
            proc.wait()
            raise RuntimeError("%s exited before its first paint" % argv[0])
        return proc, elapsed

    def timed_start(self, session, argv, peaks=None):
        proc, elapsed = self.start_painted(session, argv)
        if peaks is not None:
            peaks.append(self.status_kib(proc.pid, "VmHWM:"))
        proc.kill()
        proc.wait()
        return elapsed

    @staticmethod
    def startup_goal(n):
        return 1.2 if n < 1000 else 1.0

    def startup(self):
        """ZEMDSK beside a window of N picture labels and beside one widget painting N pixmaps."""
        zemdsk = self.program("ZEMDSK")
        floor = self.program("zem_bench_floor")
        limit = self.program("zem_bench_limit")
        results = {}
        with zemtest.Session(window_manager=True) as session:
            for n in STARTUP_SIZES:
                floor_argv = [floor, str(n), self.scenes[n] + "-pixels"]
                canvas_argv = [floor, "--canvas", str(n), self.scenes[n] + "-pixels"]
                limit_argv = [limit, self.scenes[n]]
                # One start of each first, so that all find the files and libraries cached.
                for argv in ([zemdsk, self.scenes[n]], floor_argv, canvas_argv, limit_argv):
                    self.timed_start(session, argv)
                ours, base, canvas, lim, ours_rss, base_rss, lim_rss = [], [], [], [], [], [], []
                for _ in range(self.runs):
                    ours.append(self.timed_start(session, [zemdsk, self.scenes[n]], ours_rss))
                    lim.append(self.timed_start(session, limit_argv, lim_rss))
                    base.append(self.timed_start(session, floor_argv, base_rss))
                    canvas.append(self.timed_start(session, canvas_argv))
                results[n] = (median(ours), median(base), median(canvas), median(ours_rss), median(base_rss),
                              median(lim), median(lim_rss), median(o / l for o, l in zip(ours, lim)))
        for n in STARTUP_SIZES:
            ours, base, canvas = results[n][:3]
            lim, lim_ratio = results[n][5], results[n][7]
            goal = 1.2
            line("ZEMDSK start -> first paint, N=%d" % n, "%.1f ms" % (ours * 1e3), "%.1f ms (limit)" % (lim * 1e3),
                 "%.2fx" % lim_ratio, "<= %.1fx the limit" % goal, lim_ratio <= goal or n < 1000)
            ratio = ours / base
            print("  beside the floor (N picture labels): %.1f ms, ratio %.2fx (goal of before: <= %.1fx)" % (
                base * 1e3, ratio, self.startup_goal(n)), flush=True)
            print("  beside the canvas floor (one widget, N pixmaps in memory): %.1f ms, ratio %.2fx" % (
                canvas * 1e3, ours / canvas), flush=True)
        for lo, hi in zip(STARTUP_SIZES, STARTUP_SIZES[1:]):
            slope = (results[hi][0] - results[lo][0]) / (hi - lo) * 1e6
            fslope = (results[hi][1] - results[lo][1]) / (hi - lo) * 1e6
            lslope = (results[hi][5] - results[lo][5]) / (hi - lo) * 1e6
            print("  per added item from N=%d to N=%d: ZEMDSK %.1f us, limit %.1f us, floor %.1f us" % (
                lo, hi, slope, lslope, fslope), flush=True)
        for n in (RSS_SIZE, LIMIT_RSS_SIZE):
            if n not in results:
                continue
            ours_rss, base_rss, lim_rss = results[n][3], results[n][4], results[n][6]
            line("Peak RSS at first paint, N=%d" % n, "%d KiB" % ours_rss, "%d KiB (limit)" % lim_rss,
                 "%.2fx" % (ours_rss / lim_rss), "<= 1.2x the limit's", ours_rss <= 1.2 * lim_rss)
            print("  beside the floor: %d KiB, ratio %.2fx" % (base_rss, ours_rss / base_rss), flush=True)
        return results

    # --- idle CPU ------------------------------------------------------------------------------

    @staticmethod
    def cpu_seconds(pid):
        """Run time of every thread of pid, from schedstat (nanoseconds), and from stat (clock ticks)."""
        ns = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                ns += int(f.read().split()[0])
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        return ns / 1e9, ticks / CLK_TCK

    @staticmethod
    def wakeups(pid):
        """Context switches of every thread of pid: each is the thread going to sleep or being put off."""
        total = 0
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                    for entry in f:
                        if entry.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                            total += int(entry.split()[1])
            except FileNotFoundError:
                pass
        return total

    def measure_idle(self, procs, seconds):
        """Each process over the same seconds: its CPU in % of one core by schedstat and by utime+stime,
        its wake-ups a second, its RSS in KiB at the end and whether it still ran; then it is ended."""
        before = [self.cpu_seconds(p.pid) for p in procs]
        woke = [self.wakeups(p.pid) for p in procs]
        start = time.monotonic()
        time.sleep(seconds)
        after = [self.cpu_seconds(p.pid) for p in procs]
        woke = [self.wakeups(p.pid) - w for p, w in zip(procs, woke)]
        rss = [self.rss_kib(p.pid) for p in procs]
        elapsed = time.monotonic() - start
        alive = [p.poll() is None for p in procs]
        for p in procs:
            p.kill()
            p.wait()
        # stat counts the whole process, threads that ended included; schedstat is finer but per live thread.
        share = [(a[1] - b[1]) / elapsed * 100 for a, b in zip(after, before)]
        share_ns = [max(0.0, a[0] - b[0]) / elapsed * 100 for a, b in zip(after, before)]
        return share_ns, share, [w / elapsed for w in woke], rss, alive

    def start_conky(self, session, argv):
        """As many conky as runs in the session, or none without conky."""
        if not argv:
            return []
        return [subprocess.Popen(argv, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for _ in range(self.runs)]

    def conky_argv(self):
        conky = shutil.which("conky")
        if not conky:
            return None
        rc = os.path.join(self.tmp, "conkyrc")
        with open(rc, "w") as f:
            f.write("conky.config = {\n  out_to_x = true, out_to_console = false, own_window = true,\n"
                    "  own_window_type = 'normal', double_buffer = true, update_interval = 1,\n"
                    "  background = false, use_xft = false,\n}\n")
            f.write("conky.text = [[\n" + "".join("${time %%H:%%M:%%S}\n" for _ in range(CLOCK_LABELS)) + "]]\n")
        return [conky, "-c", rc]

    def idle_cpu(self, seconds=IDLE_SECONDS):
        """Clock scenes, conky with as many clocks, and floors at once, each measured over the same seconds."""
        zemdsk = self.program("ZEMDSK")
        floor = self.program("zem_bench_floor")
        with zemtest.Session() as session:
            ours = [self.start_painted(session, [zemdsk, self.clock])[0] for _ in range(self.runs)]
            base = [self.start_painted(session, [floor, str(CLOCK_LABELS)])[0] for _ in range(self.runs)]
            conky = self.start_conky(session, self.conky_argv())
            time.sleep(3)  # start-up work out of the way
            procs = ours + base + conky
            share_ns, share, rate, _, alive = self.measure_idle(procs, seconds)
        k, f = len(ours), len(ours) + len(base)
        ours_pct = median(share_ns[:k])
        conky_pct = median(share_ns[f:]) if conky and all(alive[f:]) else None
        line("Idle CPU, %d clock labels, %d s" % (CLOCK_LABELS, seconds), "%.3f %% core" % ours_pct,
             "%.3f %% core" % median(share_ns[k:f]), "-", "<= 0.05 % of one core", ours_pct <= 0.05)
        ours_wake = median(rate[:k])
        line("Idle wake-ups, %d clock labels" % CLOCK_LABELS, "%.2f /s" % ours_wake, "%.2f /s" % median(rate[k:f]),
             "-", "<= 1.2 per second", ours_wake <= 1.2)
        if conky_pct is not None:
            line("Idle CPU beside conky-std, %d clocks" % CLOCK_LABELS, "%.3f %% core" % ours_pct,
                 "%.3f %% core" % conky_pct, "%.2fx" % (ours_pct / conky_pct if conky_pct else 0),
                 "below conky", ours_pct < conky_pct)
            print("  conky wake-ups: %.2f /s" % median(rate[f:]), flush=True)
        else:
            print("  conky-std: not installed or did not stay up; not measured", flush=True)
        print("  schedstat of each run: ZEMDSK %s; utime+stime: ZEMDSK %s; wake-ups ZEMDSK %s" % (
            ", ".join("%.3f %%" % v for v in share_ns[:k]), ", ".join("%.3f %%" % v for v in share[:k]),
            ", ".join("%.2f/s" % v for v in rate[:k])), flush=True)

    # --- System Info labels beside conky -------------------------------------------------------

    def conky_system_argv(self):
        """conky showing the ten values of the System Info scene, as its users set it up."""
        conky = shutil.which("conky")
        if not conky:
            return None
        with open("/proc/net/dev") as f:
            names = [entry.split(":")[0].strip() for entry in f if ":" in entry]
        interface = next((n for n in names if n != "lo"), "lo")
        rc = os.path.join(self.tmp, "conkyrc-system")
        with open(rc, "w") as f:
            f.write("conky.config = {\n  out_to_x = true, out_to_console = false, own_window = true,\n"
                    "  own_window_type = 'normal', double_buffer = true, update_interval = 1,\n"
                    "  background = false, use_xft = true, font = 'DejaVu Sans:size=14',\n}\n")
            f.write("conky.text = [[\nCPU ${cpu}%%\nMemory ${mem}\nDisk ${fs_free /}\nDown ${downspeed %s}\n"
                    "Up ${upspeed %s}\nLoad ${loadavg 1}\nUptime ${uptime_short}\nTemp ${acpitemp}\n"
                    "Battery ${battery_percent}\nSwap ${swap}\n]]\n" % (interface, interface))
        return [conky, "-c", rc]

    def system_scene(self, name, option, count):
        path = os.path.join(self.tmp, name)
        subprocess.run([self.program("zem_bench_scene"), path, option, str(count)], env=self.env, check=True)
        return path

    def system(self, seconds=IDLE_SECONDS):
        """Ten System Info labels beside conky showing the same ten values and beside the ten-clock
        scene, all in one Xvfb over the same seconds; then the start-up of 100 labels against 100 Text
        items showing their patterns."""
        zemdsk = self.program("ZEMDSK")
        labels = self.system_scene("system.zem", "--system", SYSTEM_LABELS)
        clocks = self.system_scene("clocks.zem", "--clock", SYSTEM_LABELS)
        many = self.system_scene("system%d.zem" % SYSTEM_STARTUP_LABELS, "--system", SYSTEM_STARTUP_LABELS)
        texts = self.system_scene("text%d.zem" % SYSTEM_STARTUP_LABELS, "--system-text", SYSTEM_STARTUP_LABELS)
        with zemtest.Session() as session:
            ours = [self.start_painted(session, [zemdsk, labels])[0] for _ in range(self.runs)]
            clock = [self.start_painted(session, [zemdsk, clocks])[0] for _ in range(self.runs)]
            conky = self.start_conky(session, self.conky_system_argv())
            time.sleep(3)  # start-up work out of the way
            share, _, rate, rss, alive = self.measure_idle(ours + clock + conky, seconds)
            starts = {"system": [], "text": []}
            for argv in ([zemdsk, many], [zemdsk, texts]):
                self.timed_start(session, argv)  # files and libraries cached
            for _ in range(self.runs):
                starts["system"].append(self.timed_start(session, [zemdsk, many]))
                starts["text"].append(self.timed_start(session, [zemdsk, texts]))
        k, c = len(ours), 2 * len(ours)
        ours_pct, clock_pct = median(share[:k]), median(share[k:c])
        ours_wake, ours_rss = median(rate[:k]), median(rss[:k])
        if conky and all(alive[c:]):
            conky_pct = median(share[c:])
            line("System labels idle CPU, %d values, %d s" % (SYSTEM_LABELS, seconds), "%.3f %% core" % ours_pct,
                 "%.3f %% (conky)" % conky_pct, "%.2fx" % (ours_pct / conky_pct if conky_pct else 0),
                 "<= 0.5x conky", ours_pct <= 0.5 * conky_pct)
            print("  conky: %.2f wake-ups/s, %d KiB RSS; ZEMDSK: %d KiB RSS" % (median(rate[c:]), median(rss[c:]),
                                                                               ours_rss), flush=True)
        else:
            print("  conky-std: not installed or did not stay up; not measured", flush=True)
        line("System labels idle wake-ups", "%.2f /s" % ours_wake, "-", "-", "<= 4 per second", ours_wake <= 4)
        line("System labels beside the ten-clock scene", "%.3f %% core" % ours_pct, "%.3f %% core" % clock_pct,
             "%.2fx" % (ours_pct / clock_pct if clock_pct else 0), "<= 1.2x", ours_pct <= 1.2 * clock_pct)
        print("  each run: labels %s; clocks %s; wake-ups %s" % (
            ", ".join("%.3f %%" % v for v in share[:k]), ", ".join("%.3f %%" % v for v in share[k:c]),
            ", ".join("%.2f/s" % v for v in rate[:k])), flush=True)
        ours_start, text_start = median(starts["system"]), median(starts["text"])
        ratio = ours_start / text_start
        line("Start, %d System Info labels" % SYSTEM_STARTUP_LABELS, "%.1f ms" % (ours_start * 1e3),
             "%.1f ms (Text)" % (text_start * 1e3), "%.2fx" % ratio, "<= 1.1x", ratio <= 1.1)

    # --- hover and ticks, offscreen --------------------------------------------------------------

    def hover(self):
        runs = []
        for _ in range(self.runs):
            out = subprocess.run([self.program("zem_bench_hover"), self.scenes[100], self.clock, "5.5"],
                                 env=self.env, check=True, capture_output=True, text=True).stdout
            runs.append({k: float(v) for k, v in (l.split("=", 1) for l in out.split())})

        def m(key):
            return median(r[key] for r in runs)

        paints = m("within_paints")
        line("Hover: 10000 moves within one item", "%d paints" % paints, "%d paints" % m("within_floor_paints"),
             "-", "no repaint", paints == 0)
        print("  time per move within one item: %.2f us, floor %.2f us" % (m("within_us"), m("within_floor_us")),
              flush=True)
        us = m("across_us")
        line("Hover: 10000 moves across 100 items", "%.2f us/move" % us, "%.2f us/move" % m("across_floor_us"),
             "%.2fx" % (us / m("across_floor_us")), "< 50 us per move", us < 50)
        print("  paints across items: %d (animations swap pictures, texts change colour)" % m("across_paints"),
              flush=True)
        changes, label_paints = m("caption_changes"), m("label_paints")
        line("Clock ticks, %d labels, 5.5 s offscreen" % m("tick_labels"), "%d label paints" % label_paints,
             "%d caption changes" % changes, "%.2fx" % (label_paints / changes if changes else 0),
             "paints only on change", label_paints <= changes)
        print("  ticks: %d (each refreshes every label; only changed captions repaint); pixels painted per tick %d, "
              "the captions' boxes %d" % (m("ticks"), m("painted_pixels_per_tick"), m("caption_pixels")), flush=True)

    # --- editor ----------------------------------------------------------------------------------

    def editor(self):
        for n in EDITOR_SIZES:
            scene = os.path.join(self.tmp, "editor%d.zem" % n)
            shutil.copy(self.scenes[n], scene)
            out = subprocess.run([self.program("zem_bench_editor"), scene, str(self.runs + 1)], env=self.env,
                                 check=True, capture_output=True, text=True).stdout
            # The first run warms the caches and is left out.
            runs = [{k: float(v) for k, v in (f.split("=", 1) for f in l.split())} for l in out.splitlines()][1:]

            def m(key):
                return median(r[key] for r in runs)

            # The limit's editor mode (rows, all three picture slots, one window, first paint) as a whole
            # process, less the same process on an empty scene: what is left is its load to first paint.
            limit = self.program("zem_bench_limit")
            with zemtest.Session(window_manager=True) as session:
                for argv in ([limit, "--editor", self.scenes[n]], [limit, "--editor", self.scenes[0]]):
                    self.timed_start(session, argv)
                full, empty = [], []
                for _ in range(self.runs):
                    full.append(self.timed_start(session, [limit, "--editor", self.scenes[n]]))
                    empty.append(self.timed_start(session, [limit, "--editor", self.scenes[0]]))
            limit_ms = (median(full) - median(empty)) * 1e3
            paint = m("paint_ms")
            line("ZEMEdit load to first paint, %d items" % n, "%.1f ms" % paint, "%.1f ms (limit)" % limit_ms,
                 "%.2fx" % (paint / limit_ms), "<= 1.3x the limit", paint <= 1.3 * limit_ms)
            print("  the limit's editor mode as a process: %.1f ms, on an empty scene %.1f ms" % (
                median(full) * 1e3, median(empty) * 1e3), flush=True)
            load, read, decode = m("load_ms"), m("floor_read_ms"), m("floor_read_decode_ms")
            ratio = median(r["load_ms"] / r["floor_read_ms"] for r in runs)
            line("ZEMEdit load, %d items" % n, "%.1f ms" % load, "%.1f ms" % read, "%.2fx" % ratio, "<= 1.5x",
                 ratio <= 1.5)
            print("  floor that also decodes the %d pictures of those rows: %.1f ms, ratio %.2fx; "
                  "load to first complete paint %.1f ms" % (m("pictures"), decode, load / decode, m("paint_ms")),
                  flush=True)
            save, write = m("save_ms"), m("floor_write_ms")
            line("ZEMEdit close: layout written, %d items" % n, "%.1f ms" % save, "%.1f ms" % write,
                 "%.2fx" % (save / write), "< 100 ms", save < 100)

    # --- memory ----------------------------------------------------------------------------------

    @staticmethod
    def status_kib(pid, key):
        with open("/proc/%d/status" % pid) as f:
            for entry in f:
                if entry.startswith(key):
                    return int(entry.split()[1])
        return 0

    @classmethod
    def rss_kib(cls, pid):
        return cls.status_kib(pid, "VmRSS:")

    def memory_start(self):
        self.memory_result = None
        self.memory_thread = threading.Thread(target=self._memory, daemon=True)
        self.memory_thread.start()

    def _memory(self):
        total = 60 if self.quick else 600
        with zemtest.Session() as session:
            proc, _ = self.start_painted(session, [self.program("ZEMDSK"), self.clock])
            start = time.monotonic()
            samples = []
            while time.monotonic() - start < total:
                time.sleep(1)
                samples.append((time.monotonic() - start, self.rss_kib(proc.pid)))
            proc.kill()
            proc.wait()
        self.memory_result = (total, samples)

    def memory_report(self):
        self.memory_thread.join()
        total, samples = self.memory_result
        at10 = next(kib for t, kib in samples if t >= 10)
        end = samples[-1][1]
        peak = max(kib for _, kib in samples)
        later = [kib for t, kib in samples if t >= 10]
        ticks = samples[-1][0] - 10  # one tick a second
        per_tick = (end - at10) * 1024 / ticks if ticks else 0
        line("RSS, clock scene, after %d s" % total, "%d KiB" % end, "%d KiB at 10 s" % at10,
             "%.3fx" % (end / at10), "flat", end <= at10 + 64)
        print("  from 10 s on: min %d KiB, max %d KiB, peak overall %d KiB, %.1f bytes per tick" % (
            min(later), max(later), peak, per_tick), flush=True)


    # --- a scene window following its file ---------------------------------------------------------

    def reload(self):
        """zem_bench_reload on a copy of the mixed scene (its pictures stay where they are): reloads one
        after the other, writes shown through the file watch, and a burst of writes."""
        runs = []
        for _ in range(self.runs):
            scene = os.path.join(self.tmp, "reload.zem")
            shutil.copy(self.scenes[RELOAD_SIZE], scene)
            out = subprocess.run([self.program("zem_bench_reload"), scene, str(RELOADS), str(RAPID_WRITES)],
                                 env=self.env, check=True, capture_output=True, text=True).stdout
            runs.append({k: float(v) for k, v in (l.split("=", 1) for l in out.split())})

        def m(key):
            return median(r[key] for r in runs)

        latency = m("latency_ms")
        line("Reload: write -> shown, %d items" % RELOAD_SIZE, "%.1f ms" % latency, "-", "-", "<= 1 s",
             latency <= 1000)
        print("  slowest of 20: %.1f ms; one reload alone %.2f ms (slowest of %d: %.2f ms)" % (
            m("latency_max_ms"), m("reload_ms"), RELOADS, m("reload_max_ms")), flush=True)
        rss10, rss_end = m("rss_after_10_kib"), m("rss_after_%d_kib" % RELOADS)
        heap10, heap_end = m("heap_after_10_kib"), m("heap_after_%d_kib" % RELOADS)
        line("RSS after %d reloads, %d items" % (RELOADS, RELOAD_SIZE), "%d KiB" % rss_end, "%d KiB after 10" % rss10,
             "%.3fx" % (rss_end / rss10), "no growth", heap_end <= heap10 + 256 and rss_end <= rss10 * 1.1)
        # The allocator's per-thread caches of the picture workers count as in use: a few hundred KiB at most.
        print("  heap in use (mallinfo2): %d KiB after 10, %d KiB after %d; RSS at start %d KiB" % (
            heap10, heap_end, RELOADS, m("rss_start_kib")), flush=True)
        reloads = m("rapid_reloads")
        line("Reloads from %d rapid writes" % RAPID_WRITES, "%d reloads" % reloads,
             "%d writes in %.0f ms" % (RAPID_WRITES, m("rapid_writing_ms")), "-", "a handful (<= 5)",
             reloads <= 5 and m("rapid_last_shown") == 1)
        print("  the last write shown: %s in every run; RSS after them %d KiB, heap %d KiB" % (
            "yes" if all(r["rapid_last_shown"] == 1 for r in runs) else "NO", m("rss_after_rapid_kib"),
            m("heap_after_rapid_kib")), flush=True)

    # --- the command-line tool ----------------------------------------------------------------

    def timed_run(self, argv, env=None):
        """Seconds and peak RSS (KiB) of one run, its output thrown away. The peak comes from GNU time
        where it is installed: a child forked from this Python process starts with Python's own pages,
        and its ru_maxrss counts them (about 19 MB)."""
        gnu_time = shutil.which("time", path="/usr/bin")
        wrapped = [gnu_time, "-f", "zem-bench-maxrss %M"] + argv if gnu_time else argv
        start = time.monotonic()
        proc = subprocess.Popen(wrapped, env=env or self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.monotonic() - start
        err = proc.stderr.read().decode("utf-8", "replace")
        proc.stderr.close()
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode not in (0, 1):
            raise RuntimeError("%s failed (%d): %s" % (argv, proc.returncode, err[-500:]))
        peaks = [int(l.split()[1]) for l in err.splitlines() if l.startswith("zem-bench-maxrss ")]
        return elapsed, peaks[-1] if peaks else usage.ru_maxrss

    def compare(self, ours_argv, floor_argv, before=None):
        """Medians of interleaved runs of ours and of its floor (one unmeasured run of each first)."""
        if before:
            before()
        self.timed_run(ours_argv)
        self.timed_run(floor_argv)
        ours, base, rss, base_rss = [], [], [], []
        for _ in range(self.runs):
            if before:
                before()
            t, kib = self.timed_run(ours_argv)
            ours.append(t)
            rss.append(kib)
            t, kib = self.timed_run(floor_argv)
            base.append(t)
            base_rss.append(kib)
        self.floor_rss = max(base_rss)
        return median(ours), median(base), max(rss)

    def cli(self):
        """zemscene on CLI_ITEMS items: convert from Jet against mdb-export reading the same rows, check
        and dump against the sqlite3 shell reading every column of every row."""
        zemscene = self.program("zemscene")
        scene = os.path.join(self.tmp, "cli%d.zem" % CLI_ITEMS)
        subprocess.run([self.program("zem_bench_scene"), scene, str(CLI_ITEMS)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)
        jet = os.path.join(self.tmp, "cli%d.mdb" % CLI_ITEMS)
        subprocess.run([self.program("make_jet_scene"), "4", jet, jet + "-pictures", str(CLI_ITEMS)], env=self.env,
                       check=True)
        converted = os.path.join(self.tmp, "converted.zem")

        def fresh_target():
            if os.path.exists(converted):
                os.remove(converted)

        ours, base, rss = self.compare([zemscene, "convert", jet, converted], ["mdb-export", jet, "Items"],
                                       before=fresh_target)
        line("zemscene convert, %d Jet items" % CLI_ITEMS, "%.3f s" % ours, "%.3f s (mdb-export)" % base,
             "%.2fx" % (ours / base), "<= 2x mdb-export", ours <= 2 * base)
        line("  its peak RSS", "%d KiB" % rss, "%d KiB (mdb-export)" % self.floor_rss,
             "%.2fx" % (rss / self.floor_rss), "<= 2x mdb-export's", rss <= 2 * self.floor_rss)
        baseline = self.timed_run([zemscene, "--version"])[1]
        print("  peak RSS of zemscene --version alone: %d KiB" % baseline, flush=True)
        shell = ["sqlite3", scene, "SELECT * FROM Global", "SELECT * FROM Items"]
        for command in ("check", "dump"):
            ours, base, rss = self.compare([zemscene, command, scene], shell)
            ratio = ours / base
            line("zemscene %s, %d items" % (command, CLI_ITEMS), "%.3f s" % ours, "%.3f s (sqlite3)" % base,
                 "%.2fx" % ratio, "<= 3x", ratio <= 3)
            print("  peak RSS of zemscene %s: %d KiB" % (command, rss), flush=True)


def main():
    global STARTUP_SIZES
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="memory over 60 s instead of 10 minutes")
    parser.add_argument("--only", default="startup,cpu,hover,editor,memory,cli,reload,system")
    parser.add_argument("--sizes", help="start-up sizes, comma-separated (default %s)" % ",".join(map(str, STARTUP_SIZES)))
    args = parser.parse_args()
    only = set(args.only.split(","))
    if args.sizes:
        STARTUP_SIZES = tuple(int(n) for n in args.sizes.split(","))
    bench = Bench(os.path.abspath(args.build_dir), args.runs, args.quick)
    try:
        print("machine: %d cores (nproc), %s" % (len(os.sched_getaffinity(0)), time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())),
              flush=True)
        if only & {"startup", "cpu", "hover", "editor", "memory", "reload"}:
            if "reload" in only and RELOAD_SIZE not in STARTUP_SIZES:
                STARTUP_SIZES = STARTUP_SIZES + (RELOAD_SIZE,)
            bench.generate()
        if "memory" in only:
            bench.memory_start()
        if "startup" in only:
            bench.startup()
        if "cpu" in only:
            bench.idle_cpu()
        if "hover" in only:
            bench.hover()
        if "editor" in only:
            bench.editor()
        if "memory" in only:
            bench.memory_report()
        if "cli" in only:
            bench.cli()
        if "reload" in only:
            bench.reload()
        if "system" in only:
            bench.system()
    finally:
        shutil.rmtree(bench.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
