"""The Debian package: built by CPack with dependencies from dpkg-shlibdeps, unpacked into a
scratch root with dpkg -x, and checked there: programs, desktop entries, MIME type, icons, man
pages, and the installed demo scene at the place it names."""

import glob
import os
import shutil
import sqlite3
import tempfile

import packcheck
from packcheck import check, run
import zemtest

TMP = tempfile.mkdtemp(prefix="zem-deb-")
ROOT = os.path.join(TMP, "root")
USR = os.path.join(ROOT, "usr")
DATA = "/usr/share/zem-desktop"
ENV = packcheck.private_env(os.path.join(TMP, "home"))
DEB = []


def build_package():
    out = os.path.join(TMP, "out")
    r = run(["cpack", "-G", "DEB", "--config", os.path.join(packcheck.BUILD_DIR, "CPackConfig.cmake"), "-B", out],
            os.environ, timeout=900, cwd=packcheck.BUILD_DIR)
    check(r.returncode == 0, "cpack failed: %s" % (r.stdout + r.stderr).decode()[-3000:])
    debs = glob.glob(os.path.join(out, "*.deb"))
    expected = "zem-desktop_%s_amd64.deb" % packcheck.PACKAGE_VERSION
    check([os.path.basename(d) for d in debs] == [expected], "cpack made %s, not %s" % (debs, expected))
    DEB.append(debs[0])
    r = run(["dpkg", "-x", debs[0], ROOT], os.environ)
    check(r.returncode == 0, "dpkg -x: %s" % r.stderr.decode())


def field(name):
    r = run(["dpkg-deb", "-f", DEB[0], name], os.environ)
    check(r.returncode == 0, "dpkg-deb -f %s: %s" % (name, r.stderr.decode()))
    return r.stdout.decode().strip()


def test_control_fields():
    check(field("Package") == "zem-desktop", "Package: %s" % field("Package"))
    check(field("Version") == packcheck.PACKAGE_VERSION, "Version: %s" % field("Version"))
    check(field("Architecture") == "amd64", "Architecture: %s" % field("Architecture"))
    depends = [d.strip() for d in field("Depends").split(",")]
    names = {d.split()[0] for d in depends}
    for lib in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libsqlite3-0", "libmdb3"):
        check(lib in names, "Depends lacks %s: %s" % (lib, depends))
    # dpkg-shlibdeps gives the lowest version that has every symbol the programs use.
    versioned = [d for d in depends if d.split()[0] in ("libc6", "libqt6core6", "libsqlite3-0")]
    check(all("(>=" in d for d in versioned), "library dependencies without versions: %s" % versioned)


def test_contents():
    r = run(["dpkg-deb", "--contents", DEB[0]], os.environ)
    check(r.returncode == 0, "dpkg-deb --contents: %s" % r.stderr.decode())
    etc = ("./", "./etc/", "./etc/xdg/", "./etc/xdg/ZEMDSK.conf")
    for line in r.stdout.decode().splitlines():
        parts = line.split()
        check(parts[1] == "root/root", "not owned by root: %s" % line)
        check(parts[5].startswith("./usr/") or parts[5] in etc, "outside /usr: %s" % line)
    packcheck.check_layout(USR)
    packcheck.check_system_default(os.path.join(ROOT, "etc", "xdg", "ZEMDSK.conf"), DATA)
    r = run(["dpkg-deb", "--info", DEB[0], "conffiles"], os.environ)
    check(r.returncode == 0 and r.stdout.decode().split() == ["/etc/xdg/ZEMDSK.conf"],
          "conffiles: %r %r" % (r.stdout, r.stderr))


def test_programs():
    # Qt and SQLite come from the system: no LD_LIBRARY_PATH (private_env removes it).
    packcheck.check_programs(os.path.join(USR, "bin"), ENV)


def test_desktop_mime_icons_man():
    share = os.path.join(USR, "share")
    packcheck.check_desktop_entries(share, os.path.join(USR, "bin"))
    packcheck.check_icons(share)
    packcheck.check_man_pages(share)
    packcheck.check_mime(share, packcheck.installed_scenes(share), ENV)


def in_place(argv):
    """Runs argv where the package's files lie at their real places: in a private mount namespace,
    /usr is the package's tree over the system's (read-only, like /usr for a user). None when this
    machine allows no such namespace."""
    script = 'mount -t overlay zem-usr -o "lowerdir=$1:/usr" /usr && shift && exec "$@"'
    if os.geteuid() == 0:
        base = ["unshare", "--mount", "--propagation", "private"]
    else:
        base = ["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"]
    probe = run(base + ["sh", "-c", script, "sh", USR, "true"], ENV)
    if probe.returncode != 0:
        print("no private mount namespace here (%s)" % probe.stderr.decode().strip())
        return None
    return run(base + ["sh", "-c", script, "sh", USR] + argv, ENV)


def test_installed_demo_scene_checks():
    scenes = packcheck.installed_scenes(os.path.join(USR, "share"))
    linked = sum(len(packcheck.check_scene_links(s, DATA, root=ROOT)) for s in scenes)
    check(linked > 0, "the installed demo scenes link no picture")
    r = in_place(["/usr/bin/ZEMDSK", "--version"])
    if r is not None:
        check(r.returncode == 0 and r.stdout.decode().split() == ["ZEMDSK", packcheck.RUNTIME_VERSION],
              "installed ZEMDSK --version: %r %r" % (r.stdout, r.stderr))
        for scene in scenes:
            r = in_place(["/usr/bin/zemscene", "check", DATA + "/" + os.path.basename(scene)])
            check(r.returncode == 0, "zemscene check %s: %s%s" % (scene, r.stdout.decode(), r.stderr.decode()))
        return
    # Without namespaces, check copies whose links lead into the scratch root instead.
    for scene in scenes:
        copy = os.path.join(TMP, os.path.basename(scene))
        shutil.copy(scene, copy)
        con = sqlite3.connect(copy)
        for table, column in packcheck.PICTURE_COLUMNS:
            con.execute('UPDATE "%s" SET "%s" = ? || "%s" WHERE "%s" LIKE ?' % (table, column, column, column),
                        (ROOT, DATA + "/%"))
        con.commit()
        con.close()
        r = run([os.path.join(USR, "bin", "zemscene"), "check", copy], ENV)
        check(r.returncode == 0, "zemscene check %s: %s%s" % (copy, r.stdout.decode(), r.stderr.decode()))


if __name__ == "__main__":
    try:
        build_package()
        zemtest.run_tests([test_control_fields, test_contents, test_programs, test_desktop_mime_icons_man,
                           test_installed_demo_scene_checks])
    finally:
        if not os.environ.get("ZEM_E2E_KEEP"):
            shutil.rmtree(TMP, ignore_errors=True)
