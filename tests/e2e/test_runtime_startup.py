"""Starting the real ZEMDSK without a scene on the command line and without a stored default."""

import os

from zemtest import check, colour_text, run_tests, session, wait_until, write_scene

TITLE = "ZEM Desktop"


def settings_file(s):
    return os.path.join(s.env["XDG_CONFIG_HOME"], "ZEMDSK.conf")


def wait_named(s, proc, name):
    """The visible window of the process with exactly this title, once it is there and has focus."""
    def find():
        for w in s.windows(pid=proc.pid):
            if s.window_name(w) == name:
                return w
        return None
    w = wait_until(find, what="window %r" % name)
    s.xdotool("windowfocus", "--sync", w)
    return w


def wait_gone(s, proc, window):
    wait_until(lambda: window not in s.windows(pid=proc.pid), what="window %d to close" % window)


def test_no_default_asks_and_stores_the_chosen_file():
    with session() as s:
        scene = write_scene(os.path.join(s.tmp, "chosen scene.zem"), {
            "SceneLeft": 300, "SceneTop": 300, "SceneWidth": 3000, "SceneHeight": 1500,
            "BGColor": colour_text((10, 120, 10)), "BGPath": "",
        })
        proc = s.start([s.private_program("ZEMDSK")])
        box = wait_named(s, proc, TITLE)
        s.key("Return")
        wait_gone(s, proc, box)
        dialog = wait_named(s, proc, "Program Defaults:")
        # "..." is the text box's neighbour in the tab order.
        s.key("Tab")
        s.key("space")
        chooser = wait_named(s, proc, "Select Scene File:")
        s.accept_file_dialog(proc, chooser, scene)
        s.xdotool("windowfocus", "--sync", dialog)
        s.key_until("alt+o", lambda: dialog not in s.windows(pid=proc.pid), what="the dialog to take OK")
        wait_until(lambda: os.path.exists(settings_file(s)), what="the settings file")
        with open(settings_file(s), encoding="utf-8") as f:
            stored = f.read()
        check("DefaultScene=%s" % scene in stored, "the chosen file is the default: %r" % stored)
        s.wait_pixel(25, 25, (10, 120, 10))
        check(proc.poll() is None, "the scene is open")


def test_cancel_ends_with_its_message():
    with session() as s:
        proc = s.start([s.private_program("ZEMDSK")])
        box = wait_named(s, proc, TITLE)
        s.key("Return")
        wait_gone(s, proc, box)
        wait_named(s, proc, "Program Defaults:")
        s.key("alt+c")
        wait_until(lambda: any(s.window_name(w) == TITLE for w in s.windows(pid=proc.pid)),
                   what="the Cancel message")
        check(proc.poll() is None, "the message waits for OK")
        wait_named(s, proc, TITLE)
        s.key("Return")
        check(s.wait_exit(proc) == 1, "Cancel ends the program")
        check(not os.path.exists(settings_file(s)) or "DefaultScene" not in open(settings_file(s)).read(),
              "nothing stored")


def system_default(s, scene):
    """The package's system-wide settings, naming a scene as everybody's default."""
    with open(os.path.join(s.env["XDG_CONFIG_DIRS"], "ZEMDSK.conf"), "w", encoding="utf-8") as f:
        f.write("[Defaults]\nDefaultScene=%s\n" % scene)


def stored(s):
    if not os.path.exists(settings_file(s)):
        return ""
    with open(settings_file(s), encoding="utf-8") as f:
        return f.read()


def open_preferences_and_press_ok(s, proc, at):
    """Right-clicks the scene, chooses "Preferences..." (the first entry) and presses OK at once."""
    scene_window = s.windows(pid=proc.pid)[0]
    s.click(at[0], at[1], button=3)
    wait_until(lambda: [w for w in s.windows(pid=proc.pid) if w != scene_window], what="the menu")
    s.key("Down")
    s.key("Return")
    dialog = wait_named(s, proc, "Program Defaults:")
    s.key_until("alt+o", lambda: dialog not in s.windows(pid=proc.pid), what="the dialog to take OK")


def test_first_start_shows_the_system_default_and_ok_keeps_it():
    """A new user's first start shows the scene the package names, without a question; Preferences
    then shows it, and OK stores nothing of its own over it."""
    with session() as s:
        scene = write_scene(os.path.join(s.tmp, "installed demo.zem"), {
            "SceneLeft": 300, "SceneTop": 300, "SceneWidth": 3000, "SceneHeight": 1500,
            "BGColor": colour_text((10, 120, 10)), "BGPath": "",
        })
        system_default(s, scene)
        proc = s.start([s.private_program("ZEMDSK")])
        s.wait_pixel(25, 25, (10, 120, 10))
        check(not [w for w in s.windows(pid=proc.pid) if s.window_name(w) == TITLE], "no question asked")
        open_preferences_and_press_ok(s, proc, (100, 50))
        check("DefaultScene" not in stored(s), "OK copied the system default: %r" % stored(s))
        check(proc.poll() is None, "the scene stays open")


def test_preferences_ok_keeps_the_users_default():
    with session() as s:
        scene = write_scene(os.path.join(s.tmp, "mine.zem"), {
            "SceneLeft": 300, "SceneTop": 300, "SceneWidth": 3000, "SceneHeight": 1500,
            "BGColor": colour_text((120, 10, 10)), "BGPath": "",
        })
        with open(settings_file(s), "w", encoding="utf-8") as f:
            f.write("[Defaults]\nDefaultScene=%s\n" % scene)
        proc = s.start([s.private_program("ZEMDSK")])
        s.wait_pixel(25, 25, (120, 10, 10))
        open_preferences_and_press_ok(s, proc, (100, 50))
        check("DefaultScene=%s" % scene in stored(s), "the default was lost: %r" % stored(s))


if __name__ == "__main__":
    run_tests([test_no_default_asks_and_stores_the_chosen_file, test_cancel_ends_with_its_message,
               test_first_start_shows_the_system_default_and_ok_keeps_it, test_preferences_ok_keeps_the_users_default])
