"""Checks shared by the installation tests: the installed programs, desktop entries, MIME type,
icons and man pages of one installed tree."""

import glob
import os
import shutil
import sqlite3
import stat
import subprocess
import tempfile

from zemtest import TestFailure, check

BUILD_DIR = os.environ["ZEM_BUILD_DIR"]
SOURCE_DIR = os.environ["ZEM_SOURCE_DIR"]
PACKAGE_VERSION = os.environ["ZEM_PACKAGE_VERSION"]
RUNTIME_VERSION = os.environ["ZEM_RUNTIME_VERSION"]
EDITOR_VERSION = os.environ["ZEM_EDITOR_VERSION"]
SCENE_TYPE = "application/x-zem-scene"
PROGRAMS = ("ZEMDSK", "ZEMEdit", "zemscene")
ALIASES = {"zemdsk": "ZEMDSK", "zemedit": "ZEMEdit"}
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICONS = ("apps/zem-desktop", "apps/zem-desktop-editor", "mimetypes/application-x-zem-scene")
# What scene files carry (0x5A454931).
SCENE_APP_ID = 1514490161
# Linked picture columns of the scene file.
PICTURE_COLUMNS = (("Global", "BGPath"), ("Items", "ItmPath"), ("Items", "ItmHPath"), ("Items", "ItmLPath"))


def private_env(home):
    """No display of any kind, and a platform that fails at once: a program that builds its
    application object before answering --help or --version cannot pass."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM",
                        "XDG_CURRENT_DESKTOP", "XDG_DATA_DIRS", "LD_LIBRARY_PATH")}
    for sub in ("config", "state", "data", "cache", "run"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_STATE_HOME": os.path.join(home, "state"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "QT_QPA_PLATFORM": "xcb",
        "LC_ALL": "C.UTF-8",
    })
    return env


def run(argv, env, timeout=120, **kw):
    return subprocess.run(argv, env=env, capture_output=True, timeout=timeout, **kw)


def check_programs(bin_dir, env, runner=None):
    """The programs and their lower-case names are there and answer --help and --version."""
    runner = runner or (lambda argv: run(argv, env))
    for name in PROGRAMS:
        path = os.path.join(bin_dir, name)
        check(os.path.isfile(path) and os.access(path, os.X_OK), "%s is not an installed program" % path)
    for alias, target in ALIASES.items():
        path = os.path.join(bin_dir, alias)
        check(os.path.islink(path) and os.readlink(path) == target, "%s is not a link to %s" % (path, target))

    versions = {"ZEMDSK": RUNTIME_VERSION, "ZEMEdit": EDITOR_VERSION, "zemdsk": RUNTIME_VERSION,
                "zemedit": EDITOR_VERSION}
    for name, version in versions.items():
        for option in ("--version", "--help"):
            r = runner([os.path.join(bin_dir, name), option])
            out = r.stdout.decode(errors="replace")
            check(r.returncode == 0, "%s %s ended with %d: %s" % (name, option, r.returncode, r.stderr[-400:]))
            if option == "--version":
                check(out.split() == [ALIASES.get(name, name), version], "%s --version says %r" % (name, out))
            else:
                check("--help" in out and "--version" in out and "Usage" in out, "%s --help says %r" % (name, out))
    r = runner([os.path.join(bin_dir, "zemscene"), "--version"])
    check(r.returncode == 0 and PACKAGE_VERSION in r.stdout.decode(), "zemscene --version: %r" % (r.stdout,))

    # The runtime takes its whole tail as a path and the editor its trimmed tail: anything more than
    # the option is a scene path. With no display, taking it as a path fails before any window.
    cases = (
        ("ZEMDSK", ["--help", "x"], False),
        ("ZEMDSK", [" --help"], False),
        ("ZEMDSK", ["--version "], False),
        ("ZEMEdit", ["--help", "x"], False),
        ("ZEMEdit", ["  --help "], True),
        ("ZEMEdit", ["--version", ""], True),
    )
    for name, args, informs in cases:
        r = runner([os.path.join(bin_dir, name)] + args)
        out = r.stdout.decode(errors="replace")
        if informs:
            check(r.returncode == 0 and out.startswith(("ZEMEdit %s\n" % EDITOR_VERSION, "Usage: ZEMEdit")),
                  "%s %r should answer: %d %r" % (name, args, r.returncode, out))
        else:
            check(r.returncode != 0 and "Usage" not in out
                  and RUNTIME_VERSION not in out and EDITOR_VERSION not in out,
                  "%s %r should be a path: %d %r" % (name, args, r.returncode, out))


def scene_paths(scene):
    """Every linked picture path stored in a scene file."""
    con = sqlite3.connect("file:%s?mode=ro" % scene, uri=True)
    try:
        paths = []
        for table, column in PICTURE_COLUMNS:
            paths += [row[0] for row in con.execute('SELECT "%s" FROM "%s"' % (column, table))
                      if isinstance(row[0], str) and row[0].strip()]
        return paths
    finally:
        con.close()


def installed_scenes(share):
    scenes = sorted(glob.glob(os.path.join(share, "zem-desktop", "*.zem")))
    check(any(os.path.basename(s) == "demo.zem" for s in scenes), "no demo.zem in %s/zem-desktop" % share)
    return scenes


def check_scene_links(scene, data_folder, root=""):
    """Linked pictures point into the installed data folder (data_folder as the program sees it;
    root is where that tree really is) and name files that are there."""
    paths = scene_paths(scene)
    for p in paths:
        if "/" not in p:
            continue
        check(p.startswith(data_folder + "/"), "%s links %s, outside %s" % (scene, p, data_folder))
        check(os.path.isfile(root + p), "%s links %s, which is not installed" % (scene, p))
    return paths


def check_desktop_entries(share, bin_dir):
    entries = sorted(glob.glob(os.path.join(share, "applications", "*.desktop")))
    autostart = sorted(glob.glob(os.path.join(share, "zem-desktop", "autostart", "*.desktop")))
    check([os.path.basename(e) for e in entries] == ["zemdsk.desktop", "zemedit.desktop"],
          "installed desktop entries: %s" % entries)
    check(len(autostart) == 1, "installed autostart entries: %s" % autostart)
    for entry in entries + autostart:
        r = run(["desktop-file-validate", entry], os.environ)
        check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate %s: %s" % (entry, r.stdout.decode()))
    fields = {os.path.basename(e): parse_desktop(e) for e in entries}
    runtime = fields["zemdsk.desktop"]
    editor = fields["zemedit.desktop"]
    check(runtime["Desktop Entry"]["Exec"] == "ZEMDSK %f", "runtime Exec: %r" % runtime["Desktop Entry"]["Exec"])
    check(editor["Desktop Entry"]["Exec"] == "ZEMEdit %f", "editor Exec: %r" % editor["Desktop Entry"]["Exec"])
    check(runtime["Desktop Action Edit"]["Exec"] == "ZEMEdit %f", "the runtime's Edit action: %r" % runtime)
    for f in (runtime, editor):
        group = f["Desktop Entry"]
        check(SCENE_TYPE in group["MimeType"].split(";"), "MimeType: %r" % group["MimeType"])
        check(os.path.isfile(os.path.join(bin_dir, group["TryExec"])), "TryExec %s not installed" % group["TryExec"])
        check(os.path.isfile(os.path.join(share, "icons", "hicolor", "48x48", "apps", group["Icon"] + ".png")),
              "icon %s not installed" % group["Icon"])
    auto = parse_desktop(autostart[0])["Desktop Entry"]
    # Not enabled: it lies where no session looks, and it would show the default scene.
    check(auto["Exec"] == "ZEMDSK" and auto.get("Hidden", "false") == "false", "autostart entry: %r" % auto)
    check(not glob.glob(os.path.join(share, "..", "..", "etc", "xdg", "autostart", "*")),
          "an autostart entry is enabled for every user")

    # Both programs handle scene files; the runtime is the one that opens them.
    with tempfile.TemporaryDirectory() as tmp:
        apps = os.path.join(tmp, "applications")
        shutil.copytree(os.path.join(share, "applications"), apps)
        r = run(["update-desktop-database", apps], os.environ)
        check(r.returncode == 0, "update-desktop-database: %s" % r.stderr.decode())
        env = {k: v for k, v in os.environ.items() if k != "XDG_CURRENT_DESKTOP"}
        env.update(XDG_DATA_DIRS=tmp, XDG_DATA_HOME=os.path.join(tmp, "none"),
                   XDG_CONFIG_HOME=os.path.join(tmp, "none"), XDG_CONFIG_DIRS=os.path.join(tmp, "none"))
        r = run(["xdg-mime", "query", "default", SCENE_TYPE], env)
        check(r.stdout.decode().strip() == "zemdsk.desktop", "default for scene files: %r" % r.stdout)


def parse_desktop(path):
    groups, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = groups.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key] = value
    return groups


def write_sqlite(path, app_id, header_patch=None):
    con = sqlite3.connect(path)
    con.execute("PRAGMA application_id=%d" % app_id)
    con.execute("CREATE TABLE t(x)")
    con.commit()
    con.close()
    if header_patch is not None:
        with open(path, "r+b") as f:
            f.seek(header_patch[0])
            f.write(header_patch[1])


def check_mime(share, scenes, env):
    xml = os.path.join(share, "mime", "packages", "zem-desktop.xml")
    r = run(["xmllint", "--noout", xml], env)
    check(r.returncode == 0 and not r.stderr, "xmllint: %s" % r.stderr.decode())
    mime_env = dict(env, XDG_DATA_DIRS=share)
    r = run(["update-mime-database", os.path.join(share, "mime")], mime_env)
    check(r.returncode == 0 and not r.stderr.strip(), "update-mime-database: %s" % r.stderr.decode())

    def filetype(path):
        r = run(["xdg-mime", "query", "filetype", path], mime_env)
        check(r.returncode == 0, "xdg-mime query filetype %s failed: %s" % (path, r.stderr.decode()))
        return r.stdout.decode().strip()

    for scene in scenes:
        check(filetype(scene) == SCENE_TYPE, "xdg-mime says %s is %r" % (scene, filetype(scene)))
    with tempfile.TemporaryDirectory() as tmp:
        # By content: the SQLite header with our application id, whatever the name.
        named = {"ours.db": (SCENE_APP_ID, None, True),
                 "no-extension": (SCENE_APP_ID, None, True),
                 # "ZEM1": a near miss, which the programs refuse, so it is no scene file either.
                 "near-miss.db": (0x5A454D31, None, False),
                 "other-app.db": (0x12345678, None, False),
                 "no-app-id.db": (0, None, False),
                 "not-nul-terminated.db": (SCENE_APP_ID, (15, b"X"), False)}
        for name, (app_id, patch, ours) in named.items():
            path = os.path.join(tmp, name)
            write_sqlite(path, app_id, patch)
            got = filetype(path)
            check((got == SCENE_TYPE) == ours, "xdg-mime says %s is %r" % (name, got))
        with open(scenes[0], "rb") as src, open(os.path.join(tmp, "scene-copy"), "wb") as dst:
            dst.write(src.read())
        check(filetype(os.path.join(tmp, "scene-copy")) == SCENE_TYPE, "a scene without .zem is not recognised")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def check_icons(share):
    root = os.path.join(share, "icons", "hicolor")
    for icon in ICONS:
        for size in ICON_SIZES:
            path = os.path.join(root, "%dx%d" % (size, size), icon + ".png")
            check(os.path.isfile(path), "missing icon %s" % path)
            check(png_size(path) == (size, size), "%s is %s" % (path, png_size(path)))
        svg = os.path.join(root, "scalable", icon + ".svg")
        r = run(["xmllint", "--noout", svg], os.environ)
        check(r.returncode == 0, "xmllint %s: %s" % (svg, r.stderr.decode()))


def check_man_pages(share):
    man1 = os.path.join(share, "man", "man1")
    for page in PROGRAMS:
        path = os.path.join(man1, page + ".1.gz")
        check(os.path.isfile(path), "missing man page %s" % path)
        # groff -ww warns about every problem it sees; -z renders without output.
        r = subprocess.run("gzip -dc '%s' | groff -man -Tutf8 -ww -z" % path, shell=True, capture_output=True)
        check(r.returncode == 0 and not r.stderr, "groff on %s: %s" % (page, r.stderr.decode()))
        # As a reader sees it: no markup of the sources left over.
        r = subprocess.run(["man", "-l", "-P", "cat", path], capture_output=True, env=dict(os.environ, MANWIDTH="80"))
        check(r.returncode == 0, "man -l %s: %s" % (page, r.stderr.decode()))
        shown = r.stdout.decode()
        stray = [line for line in shown.splitlines()
                 if any(mark in line for mark in ("`", "**", "\\f", "\\[", "\\e"))]
        check(not stray, "%s shows stray markup: %s" % (page, stray))
    for alias, target in ALIASES.items():
        link = os.path.join(man1, alias + ".1.gz")
        check(os.path.islink(link) and os.readlink(link) == target + ".1.gz", "man page alias %s" % link)


def tree_files(root):
    out = []
    for folder, _, files in os.walk(root):
        for f in files:
            out.append(os.path.relpath(os.path.join(folder, f), root))
    return sorted(out)


def check_system_default(conf, data_folder):
    """The system-wide settings name the installed demo as everybody's first default scene."""
    check(os.path.isfile(conf), "no system-wide default at %s" % conf)
    with open(conf, encoding="utf-8") as f:
        lines = [line.strip() for line in f if line.strip() and not line.startswith((";", "#"))]
    check(lines == ["[Defaults]", "DefaultScene=%s/demo.zem" % data_folder], "%s holds %r" % (conf, lines))


def check_layout(prefix):
    """Everything installed lies in the folders a Debian package may use."""
    allowed = ("bin/", "etc/xdg/ZEMDSK.conf", "share/applications/", "share/icons/hicolor/", "share/man/man1/",
               "share/mime/", "share/zem-desktop/", "share/doc/zem-desktop/")
    stray = [f for f in tree_files(prefix) if not f.startswith(allowed)]
    check(not stray, "installed outside the expected folders: %s" % stray)
    for name in PROGRAMS:
        mode = os.stat(os.path.join(prefix, "bin", name)).st_mode
        check(stat.S_IMODE(mode) == 0o755, "%s has mode %o" % (name, stat.S_IMODE(mode)))


def fail(message):
    raise TestFailure(message)
