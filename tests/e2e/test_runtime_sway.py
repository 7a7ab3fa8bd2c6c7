"""Scene windows under sway through Xwayland: sway puts a new floating X11 window in the middle of the
output and knows no workspace property, so the runtime tells it, through its IPC socket, where each
scene stands and that it shows on every workspace. Sway refuses to run as root: as root, the test makes
a user of its own (useradd) and runs sway and the runtime as that user (runuser), with a private
XDG_RUNTIME_DIR. It skips, saying why, where sway cannot start."""

import json
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess

import zemtest as zt
from zemtest import check, wait_until

from test_runtime_desktop_layer import scene

BASE_ENV = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LC_ALL": "C.UTF-8"}


def ipc(sock, kind, payload=b""):
    """One request over sway's documented protocol; the reply's JSON."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(10)
        s.connect(sock)
        s.sendall(b"i3-ipc" + struct.pack("=II", len(payload), kind) + payload)
        header = b""
        while len(header) < 14:
            header += s.recv(14 - len(header))
        size, _ = struct.unpack("=II", header[6:])
        body = b""
        while len(body) < size:
            body += s.recv(size - len(body))
    return json.loads(body)


def nodes(tree):
    yield tree
    for child in tree.get("nodes", []) + tree.get("floating_nodes", []):
        yield from nodes(child)


class SwayUser:
    """Who runs sway: ourselves when not root, else a user made for the test and removed after it."""

    def __init__(self):
        self.name = None
        if os.geteuid() == 0:
            self.name = "zem-sway-%d" % os.getpid()
            subprocess.run(["useradd", "--system", "--no-create-home", "--user-group", "--shell",
                            "/usr/sbin/nologin", self.name], check=True, capture_output=True)
            entry = pwd.getpwnam(self.name)
            self.uid, self.gid = entry.pw_uid, entry.pw_gid
        else:
            self.uid, self.gid = os.getuid(), os.getgid()

    def argv(self, argv, env):
        command = ["env", "-i"] + ["%s=%s" % kv for kv in env.items()] + argv
        return (["runuser", "-u", self.name, "--"] + command) if self.name else command

    def own(self, *paths):
        for path in paths:
            os.chown(path, self.uid, self.gid)

    def remove(self):
        if self.name:
            subprocess.run(["userdel", self.name], capture_output=True)


def start_sway(s, user):
    """Sway, headless, with Xwayland; its environment (DISPLAY, SWAYSOCK), or None with the reason."""
    for program in ("sway", "Xwayland"):
        if not shutil.which(program):
            print("SKIP: %s is not installed" % program)
            return None
    home = os.path.join(s.tmp, "sway-home")
    run = os.path.join(home, "run")
    os.makedirs(run)
    os.chmod(s.tmp, 0o755)
    os.chmod(run, 0o700)
    env_file = os.path.join(home, "env")
    config = os.path.join(home, "config")
    with open(config, "w") as f:
        f.write("xwayland enable\nexec env > %s.tmp && mv %s.tmp %s\n" % (env_file, env_file, env_file))
    user.own(home, run, config)
    env = dict(BASE_ENV, HOME=home, XDG_RUNTIME_DIR=run, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
               WLR_RENDERER="pixman")
    sway = s.start_or_skip(user.argv(["sway", "-c", config], env), lambda: os.path.exists(env_file),
                           "sway starting", start_new_session=True)
    if sway is None:
        return None
    with open(env_file) as f:
        started = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    return dict(env, DISPLAY=started["DISPLAY"], SWAYSOCK=started["SWAYSOCK"]), sway


def test_under_sway_scene_stands_where_stored_on_every_workspace():
    with zt.session() as s:
        user = SwayUser()
        sway = None
        try:
            started = start_sway(s, user)
            if started is None:
                return
            env, sway = started
            home = env["HOME"]
            config_home = os.path.join(home, "config-home")
            os.makedirs(config_home)
            path = scene(s, "placed.zem", 140, 90)
            key = "".join(chr(b) if chr(b).isalnum() or chr(b) in ".-" else "_%02X" % b
                          for b in os.fsencode(os.path.realpath(path)))
            with open(os.path.join(config_home, "ZEMDSK.conf"), "w") as f:
                f.write("[Display]\n%s\\AllWorkspaces=true\n" % key)
            program = s.private_program("ZEMDSK")
            os.chmod(os.path.dirname(program), 0o755)
            user.own(config_home, os.path.join(config_home, "ZEMDSK.conf"))
            s.start(user.argv([program, path], dict(env, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config_home,
                                                    XDG_STATE_HOME=os.path.join(home, "state"))))

            def placed():
                for node in nodes(ipc(env["SWAYSOCK"], 4)):
                    if node.get("name") == path:
                        return node
                return None

            node = wait_until(lambda: (lambda n: n if n and n["rect"]["x"] == 140 else None)(placed()),
                              what="sway to show the scene at its stored place")
            check((node["rect"]["x"], node["rect"]["y"]) == (140, 90), "placed at %s" % node["rect"])
            check(node["type"] == "floating_con", "a floating window: %s" % node["type"])
            wait_until(lambda: placed()["sticky"], what="the scene to be sticky")
            # Sticky: on the next workspace too.
            ipc(env["SWAYSOCK"], 0, b"workspace 2")
            check(placed()["sticky"], "still sticky on workspace 2")
        finally:
            if sway is not None and sway.poll() is None:
                os.killpg(sway.pid, signal.SIGTERM)
                sway.wait(timeout=30)
            user.remove()


if __name__ == "__main__":
    zt.run_tests([test_under_sway_scene_stands_where_stored_on_every_workspace])
