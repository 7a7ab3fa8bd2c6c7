"""`cmake --install` into a scratch prefix: every installed file is in place, the installed programs
work from there, the demo scene links the installed pictures, and the runtime's error log falls
back to the per-user state folder when the program's folder cannot be written."""

import os
import pwd
import shutil
import sqlite3
import subprocess
import tempfile

import packcheck
from packcheck import check, run
import zemtest

TMP = tempfile.mkdtemp(prefix="zem-install-")
PREFIX = os.path.join(TMP, "prefix")
BIN = os.path.join(PREFIX, "bin")
SHARE = os.path.join(PREFIX, "share")
ENV = packcheck.private_env(os.path.join(TMP, "home"))


def install():
    r = run(["cmake", "--install", packcheck.BUILD_DIR, "--prefix", PREFIX], os.environ, timeout=600)
    check(r.returncode == 0, "cmake --install failed: %s" % (r.stdout + r.stderr).decode()[-2000:])


def test_files_in_place():
    packcheck.check_layout(PREFIX)
    packcheck.check_system_default(os.path.join(PREFIX, "etc", "xdg", "ZEMDSK.conf"), os.path.join(SHARE, "zem-desktop"))
    packcheck.check_icons(SHARE)
    packcheck.check_man_pages(SHARE)
    packcheck.check_desktop_entries(SHARE, BIN)


def test_programs_answer_without_display():
    packcheck.check_programs(BIN, ENV)


def test_demo_scenes_link_installed_pictures():
    data = os.path.join(SHARE, "zem-desktop")
    linked = 0
    for scene in packcheck.installed_scenes(SHARE):
        linked += len(packcheck.check_scene_links(scene, data))
        r = run([os.path.join(BIN, "zemscene"), "check", scene], ENV)
        check(r.returncode == 0, "zemscene check %s: %s%s" % (scene, r.stdout.decode(), r.stderr.decode()))
    check(linked > 0, "the installed demo scenes link no picture")


def test_mime_type():
    packcheck.check_mime(SHARE, packcheck.installed_scenes(SHARE), ENV)


def scene_with_missing_background(folder):
    scene = os.path.join(folder, "missing-background.zem")
    r = run([os.path.join(BIN, "zemscene"), "create", scene], ENV)
    check(r.returncode == 0, "zemscene create: %s" % r.stderr.decode())
    con = sqlite3.connect(scene)
    con.execute("UPDATE Global SET BGEmbedded = 0, BGPath = ?, SceneLeft = 0, SceneTop = 0, "
                "SceneWidth = 3000, SceneHeight = 3000", ("/nonexistent/zem-missing.png",))
    con.commit()
    con.close()
    return scene


def test_installed_runtime_shows_demo_and_logs_to_state_folder():
    with zemtest.session() as s:
        # The demo, from the installed tree, for the README's screenshot: a first start without a
        # scene of the user's own shows it, as the installation's default.
        demo = os.path.join(SHARE, "zem-desktop", "demo.zem")
        p = s.start([os.path.join(BIN, "ZEMDSK")])
        window = s.wait_window(pid=p.pid)[0]
        check(s.window_name(window) == demo, "the first start shows %r, not the demo" % s.window_name(window))
        shot = os.path.join(packcheck.BUILD_DIR, "packaging", "demo-screenshot.png")

        def painted():
            s.run(["import", "-display", s.display, "-window", str(window), shot])
            r = s.run(["identify", "-format", "%k", shot])
            return int(r.stdout.decode() or 0) > 200  # pictures and labels drawn, not a bare background

        zemtest.wait_until(painted, what="the demo scene to be drawn")
        print("screenshot of the installed demo:", shot)
        for log in (os.path.join(BIN, "Errlog"), os.path.join(s.env["XDG_STATE_HOME"], "ZEMDSK", "Errlog")):
            check(not os.path.exists(log), "the demo logged errors: %s" % (os.path.exists(log) and open(log).read()))
        p.terminate()
        s.wait_exit(p)

        # A program folder that cannot be written, as /usr/bin is for users: the log goes to the
        # state folder. Root writes anywhere, so the program runs as nobody then.
        folder = tempfile.mkdtemp(prefix="user-", dir=TMP)
        scene = scene_with_missing_background(folder)
        env = dict(s.env)
        argv = [os.path.join(BIN, "ZEMDSK"), scene]
        if os.geteuid() == 0:
            try:
                nobody = pwd.getpwnam("nobody")
            except KeyError:
                print("SKIP the log fallback: no user nobody to run as")
                return
            home = os.path.join(folder, "home")
            env.update(packcheck.private_env(home))
            env.update({"DISPLAY": s.display, "QT_QPA_PLATFORM": "xcb"})
            subprocess.run(["chown", "-R", "%d:%d" % (nobody.pw_uid, nobody.pw_gid), folder], check=True)
            os.chmod(TMP, 0o755)
            argv = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups"] + argv
        else:
            os.chmod(BIN, 0o555)
        state_log = os.path.join(env["XDG_STATE_HOME"], "ZEMDSK", "Errlog")
        p = s.start(argv, env=env)
        s.wait_window(pid=p.pid)
        zemtest.wait_until(lambda: os.path.exists(state_log) and b"zem-missing.png" in open(state_log, "rb").read(),
                           what="the entry in %s" % state_log)
        entry = open(state_log, "rb").read()
        check(entry.count(b"\n") == 1 and entry.endswith(b": Background picture /nonexistent/zem-missing.pngnot found...\r\n"),
              "log entry: %r" % entry)
        check(not os.path.exists(os.path.join(BIN, "Errlog")), "the log went into the program's folder")
        p.terminate()
        s.wait_exit(p)
        os.chmod(BIN, 0o755)


def test_installed_editor_opens_a_scene():
    with zemtest.session() as s:
        folder = tempfile.mkdtemp(prefix="edit-", dir=TMP)
        scene = os.path.join(folder, "new.zem")
        r = run([os.path.join(BIN, "zemscene"), "create", scene], ENV)
        check(r.returncode == 0, "zemscene create: %s" % r.stderr.decode())
        p = s.start([os.path.join(BIN, "zemedit"), scene])
        s.wait_window(pid=p.pid)
        p.terminate()
        s.wait_exit(p)


def test_wayland_sessions():
    notice = "window positions stored in scene files cannot be honoured"
    demo = os.path.join(SHARE, "zem-desktop", "demo.zem")
    # Without XWayland: the one notice on stderr, then no platform to run on here.
    for name in ("ZEMDSK", "ZEMEdit"):
        env = dict(ENV, WAYLAND_DISPLAY="zem-no-compositor", XDG_SESSION_TYPE="wayland")
        del env["QT_QPA_PLATFORM"]
        r = run([os.path.join(BIN, name), demo], env)
        err = r.stderr.decode(errors="replace")
        check(err.count(notice) == 1 and err.startswith(name + ": running on Wayland"), "%s said %r" % (name, err))
    # With XWayland: the runtime runs on the X display and says nothing about positions.
    with zemtest.session() as s:
        env = dict(s.env, WAYLAND_DISPLAY="zem-no-compositor", XDG_SESSION_TYPE="wayland")
        del env["QT_QPA_PLATFORM"]
        p = s.start([os.path.join(BIN, "ZEMDSK"), demo], env=env)
        s.wait_window(pid=p.pid)
        p.terminate()
        s.wait_exit(p)
        check(notice not in s.output(p)[1], "the runtime said %r" % s.output(p)[1])


if __name__ == "__main__":
    try:
        install()
        zemtest.run_tests([test_files_in_place, test_programs_answer_without_display,
                           test_demo_scenes_link_installed_pictures, test_mime_type,
                           test_installed_runtime_shows_demo_and_logs_to_state_folder,
                           test_installed_editor_opens_a_scene, test_wayland_sessions])
    finally:
        if not os.environ.get("ZEM_E2E_KEEP"):
            shutil.rmtree(TMP, ignore_errors=True)
