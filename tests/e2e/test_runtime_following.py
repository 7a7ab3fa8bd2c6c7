"""The real ZEMDSK keeps following its scene file where the file system makes that hard: the scene's
folder deleted and made again, or renamed away and replaced, and no inotify watch left at all (a
user namespace of its own, in which the limit is 0). Each change shows in the window, checked by
screenshot, within a generous deadline."""

import os
import shutil
import sqlite3
import subprocess
import time

from test_runtime_display import errlog, twips
from zemtest import check, colour_text, run_tests, session, wait_until, write_scene

RED = (200, 0, 0)
BLUE = (0, 0, 200)
GREEN = (0, 180, 0)
DEADLINE = 60  # a change shows within a few seconds; a busy machine may take longer
POLLING = b"is followed by looking at it every"


def new_scene(path, colour):
    """Written beside its name and renamed into place, as a careful program saves: the runtime never
    meets a file half made."""
    write_scene(path + ".new", {"SceneLeft": twips(100), "SceneTop": twips(100), "SceneWidth": twips(200),
                                "SceneHeight": twips(150), "BGColor": colour_text(colour), "BGEmbedded": 0})
    os.rename(path + ".new", path)
    return path


def set_colour(path, colour):
    con = sqlite3.connect(path)
    with con:
        con.execute("UPDATE Global SET BGColor = ?", [colour_text(colour)])
    con.close()


def shows(s, colour):
    s.wait_pixel(200, 170, colour, timeout=DEADLINE)


def follow_folder_gone_and_back(renamed):
    with session() as s:
        program = s.private_program("ZEMDSK")
        folder = os.path.join(s.tmp, "scenes", "mine")
        os.makedirs(folder)
        scene = new_scene(os.path.join(folder, "a.zem"), RED)
        proc = s.start([program, scene])
        shows(s, RED)
        if renamed:
            os.rename(folder, folder + ".old")
        else:
            shutil.rmtree(os.path.join(s.tmp, "scenes"))
        wait_until(lambda: b"the file is gone" in errlog(program), timeout=DEADLINE, what="the scene seen gone")
        time.sleep(1)  # the folder stays away for a while
        os.makedirs(folder)
        new_scene(scene, BLUE)
        shows(s, BLUE)
        # And later edits too.
        set_colour(scene, GREEN)
        shows(s, GREEN)
        check(POLLING not in errlog(program), "watched all along: %r" % errlog(program))
        check(proc.poll() is None, "the runtime keeps running")


def test_folder_deleted_and_made_again():
    follow_folder_gone_and_back(renamed=False)


def test_folder_renamed_away_and_replaced():
    follow_folder_gone_and_back(renamed=True)


def test_no_file_watches_left():
    with session() as s:
        program = s.private_program("ZEMDSK")
        scene = new_scene(os.path.join(s.tmp, "a.zem"), RED)
        wrapper = ["unshare", "--user", "--map-root-user", "sh", "-c",
                   'echo 0 > /proc/sys/user/max_inotify_watches || exit 90; exec "$@"', "sh"]
        probe = subprocess.run(wrapper + ["true"], capture_output=True)
        if probe.returncode != 0:
            print("SKIP: this machine cannot make a user namespace here: %s" % probe.stderr.decode().strip())
            return
        proc = s.start(wrapper + [program, scene])
        shows(s, RED)
        set_colour(scene, BLUE)
        shows(s, BLUE)
        os.rename(scene, scene + ".away")
        new_scene(scene, GREEN)
        shows(s, GREEN)
        log = errlog(program)
        check(log.count(POLLING) == 1, "one Errlog line about looking at the file instead: %r" % log)
        check(proc.poll() is None, "the runtime keeps running")


if __name__ == "__main__":
    run_tests([
        test_folder_deleted_and_made_again,
        test_folder_renamed_away_and_replaced,
        test_no_file_watches_left,
    ])
