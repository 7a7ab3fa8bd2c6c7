"""Double-clicking items in the real ZEMDSK, and its popup menu, under Xvfb."""

import os
import stat

from zemtest import check, close_colour, colour_text, run_tests, session, wait_until, write_png, write_scene

TITLE = "ZEM Desktop"
BG = (30, 60, 200)
HOVER = (250, 40, 200)
FONT = "DejaVu Sans|True|False|16|False|False"


def twips(px):
    return px * 15


def hotspot(left, top, action, **fields):
    row = dict(ItmLeft=twips(left), ItmTop=twips(top), ItmWidth=twips(40), ItmHeight=twips(40),
               ItmType=0, ItmAction=action, ItmTooltip="")
    row.update(fields)
    return row


def label(left, top, text):
    """A text item that changes colour under the mouse: proof that the window took the events before."""
    return dict(ItmLeft=twips(left), ItmTop=twips(top), ItmWidth=twips(120), ItmHeight=twips(30), ItmType=3,
                ItmAction=0, ItmTooltip="", ItmString=text, ItmTextColor=colour_text((255, 255, 255)),
                ItmHTextColor=colour_text(HOVER), ItmFont=FONT)


def scene_file(s, name, items, left=0, top=0):
    return write_scene(os.path.join(s.tmp, name), {
        "SceneLeft": twips(left), "SceneTop": twips(top), "SceneWidth": twips(300), "SceneHeight": twips(200),
        "BGColor": colour_text(BG), "BGPath": "",
    }, items)


def named(s, proc, name):
    """Windows titled exactly name: the program's title is not added to those of its dialogs."""
    return [w for w in s.windows(pid=proc.pid) if s.window_name(w) == name]


def scene_windows(s, proc):
    return [w for w in s.windows(pid=proc.pid) if s.window_name(w).endswith(".zem")]


def answer_box(s, proc, key, title=TITLE, text_check=None):
    box = wait_until(lambda: (named(s, proc, title) or [None])[0], what="message box %r" % title)
    s.xdotool("windowfocus", "--sync", box)
    s.key(key)
    wait_until(lambda: box not in s.windows(pid=proc.pid), what="the message box to close")


def hover_proves_events(s, x, y):
    """Moves onto a label at (x, y) and waits for its hover colour, then off it again."""
    def highlighted():
        shot = s.screenshot()
        return any(close_colour(shot.pixel(px, py), HOVER, 40)
                   for px in range(x - 5, x + 100) for py in range(y - 12, y + 12))
    s.move_mouse(x, y)
    wait_until(highlighted, what="the label's hover colour")
    s.move_mouse(290, 190)


def test_launch_runs_the_script_with_exactly_its_arguments():
    with session() as s:
        out = os.path.join(s.tmp, "args.txt")
        script = os.path.join(s.tmp, "record args.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s.tmp"\nmv "%s.tmp" "%s"\n'
                    % (out, out, out))
        os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        # Double quotes group; everything else, shell syntax included, stays text.
        params = """one "two words" "three;$(touch pwned)" |four `id` > x"""
        scene = scene_file(s, "launch.zem", [
            hotspot(10, 10, 0, ItmLaunchPath="   ", ItmLaunchParams="x", ItmLaunchStyle=1),
            hotspot(60, 10, 0, ItmLaunchPath=script, ItmLaunchParams=params, ItmLaunchStyle=1),
        ])
        proc = s.start([s.private_program("ZEMDSK"), scene])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")
        s.double_click(30, 30)   # a path of spaces: nothing
        s.double_click(80, 30)
        wait_until(lambda: os.path.exists(out), what="the script to run")
        with open(out) as f:
            args = f.read().split("\n")[:-1]
        check(args == ["one", "two words", "three;$(touch pwned)", "|four", "`id`", ">", "x"],
              "arguments as a shell splits them, never interpreted: %r" % args)
        check(not os.path.exists(os.path.join(s.tmp, "pwned")), "nothing was interpreted")
        check(proc.poll() is None, "the runtime goes on")


def test_open_scene_twice_and_close_from_its_own_item():
    with session() as s:
        path = os.path.join(s.tmp, "self.zem")
        scene_file(s, "self.zem", [hotspot(10, 10, 1, ItmLaunchPath=path), hotspot(60, 10, 2)])
        proc = s.start([s.private_program("ZEMDSK"), path])
        first = wait_until(lambda: scene_windows(s, proc), what="the scene window")[0]
        s.double_click(30, 30)
        both = wait_until(lambda: (lambda ws: ws if len(ws) == 2 else None)(scene_windows(s, proc)),
                          what="a second window of the same scene")
        second = [w for w in both if w != first][0]
        # Both windows lie on each other; the newer one, on top, closes itself. (Each click goes to a
        # new place: a pointer that does not move would keep xdotool waiting for the motion.)
        s.double_click(80, 30)
        wait_until(lambda: scene_windows(s, proc) == [first], what="the second window to close")
        check(proc.poll() is None, "the first window keeps the program running")
        check(second not in s.windows(pid=proc.pid), "closed")
        s.double_click(81, 31)
        check(s.wait_exit(proc) == 0, "closing the last window ends the program")


def test_switch_to_missing_scene_says_so_then_closes():
    with session() as s:
        missing = os.path.join(s.tmp, "missing.zem")
        scene = scene_file(s, "switch.zem", [hotspot(10, 10, 3, ItmLaunchPath=missing)])
        proc = s.start([s.private_program("ZEMDSK"), scene])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")
        s.double_click(30, 30)
        box = wait_until(lambda: (named(s, proc, TITLE) or [None])[0], what="the not-found message")
        check(scene_windows(s, proc), "the window stays until the message is answered")
        s.xdotool("windowfocus", "--sync", box)
        s.key("Return")
        check(s.wait_exit(proc) == 0, "the last window closed: the program ends")


def test_cancel_on_exit_question_leaves_everything():
    with session() as s:
        scene = scene_file(s, "exit.zem", [hotspot(10, 10, 4), label(10, 100, "label")])
        proc = s.start([s.private_program("ZEMDSK"), scene])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")
        s.double_click(30, 30)
        answer_box(s, proc, "Escape", title="Exit ZEM?")
        hover_proves_events(s, 20, 115)
        check(proc.poll() is None and scene_windows(s, proc), "everything stays open")
        s.double_click(31, 31)
        answer_box(s, proc, "Return", title="Exit ZEM?")
        check(s.wait_exit(proc) == 0, "OK ends the program")


def menu_windows(s, proc):
    return [w for w in s.windows(pid=proc.pid) if w not in scene_windows(s, proc)]


def test_menu_on_background_and_items_with_unload_disabled_and_exit_at_once():
    with session() as s:
        path = os.path.join(s.tmp, "menu.zem")
        scene_file(s, "menu.zem", [hotspot(10, 10, 1, ItmLaunchPath=path), label(10, 100, "label")])
        proc = s.start([s.private_program("ZEMDSK"), path])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")
        # On an item: the menu, as on the background.
        s.click(30, 30, button=3)
        wait_until(lambda: menu_windows(s, proc), what="the menu over an item")
        s.key("Escape")
        wait_until(lambda: not menu_windows(s, proc), what="the menu to close")
        hover_proves_events(s, 20, 115)

        # On the background: the menu. Down eight times from the top passes "Edit This Scene...",
        # skips the disabled "Unload this Scene", passes the three display entries and "Show Tray
        # Icon", and lands on "About...".
        s.click(200, 60, button=3)
        wait_until(lambda: menu_windows(s, proc), what="the menu")
        for _ in range(8):
            s.key("Down")
        s.key("Return")
        about = wait_until(lambda: [w for w in s.windows(pid=proc.pid) if s.window_name(w).startswith("About ")],
                           what="the about box")[0]
        s.xdotool("windowfocus", "--sync", about)
        s.key("Escape")
        wait_until(lambda: about not in s.windows(pid=proc.pid), what="the about box to close")

        # A second window, then "Exit" (the last entry) ends everything without a question.
        s.double_click(30, 30)
        wait_until(lambda: len(scene_windows(s, proc)) == 2, what="a second window")
        s.click(200, 60, button=3)
        wait_until(lambda: menu_windows(s, proc), what="the menu")
        s.key("Up")
        s.key("Return")
        check(s.wait_exit(proc) == 0, "Exit ends the program at once")


def test_animation_shows_activated_picture_during_its_action_then_inactive():
    inactive, over, activated = (200, 30, 30), (20, 200, 60), (250, 230, 20)
    with session() as s:
        pics = [write_png(os.path.join(s.tmp, "%d.png" % n), 40, 40, c)
                for n, c in enumerate((inactive, over, activated))]
        anim = dict(ItmLeft=twips(20), ItmTop=twips(20), ItmWidth=twips(40), ItmHeight=twips(40), ItmType=2,
                    ItmAction=4, ItmTooltip="", ItmPicEmbedded=0, ItmPath=pics[0], ItmHPicEmbedded=0,
                    ItmHPath=pics[1], ItmLPicEmbedded=0, ItmLPath=pics[2])
        scene = scene_file(s, "anim.zem", [anim, hotspot(100, 20, 9), label(10, 100, "label")])
        proc = s.start([s.private_program("ZEMDSK"), scene])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")
        s.move_mouse(40, 40)
        s.wait_pixel(40, 40, over)
        # The question of the exit action is asked with the activated picture on the screen.
        s.double_click(41, 41)
        wait_until(lambda: named(s, proc, "Exit ZEM?"), what="the exit question")
        s.wait_pixel(41, 41, activated)
        answer_box(s, proc, "Escape", title="Exit ZEM?")
        # The inactive picture again, although the mouse is still on the item.
        s.move_mouse_to(41, 41)
        s.wait_pixel(41, 41, inactive)

        # An unknown action code does nothing: no window, no message, and the scene goes on.
        s.double_click(120, 40)
        hover_proves_events(s, 20, 115)
        check(len(scene_windows(s, proc)) == 1 and not menu_windows(s, proc), "nothing opened")
        check(proc.poll() is None, "the runtime goes on")


def file_dialog(s, proc):
    return (named(s, proc, "Open Scene...") or [None])[0]


def test_menu_load_new_scene_opens_a_further_window():
    with session() as s:
        first = scene_file(s, "first.zem", [label(10, 100, "label")])
        other = scene_file(s, "other scene.zem", [], left=400, top=300)
        proc = s.start([s.private_program("ZEMDSK"), first])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")

        # Cancelled: nothing opens.
        s.click(200, 60, button=3)
        wait_until(lambda: menu_windows(s, proc), what="the menu")
        s.key("Down")
        s.key("Down")
        s.key("Return")
        dialog = wait_until(lambda: file_dialog(s, proc), what="the Open Scene... dialog")
        s.xdotool("windowfocus", "--sync", dialog)
        s.key("Escape")
        wait_until(lambda: file_dialog(s, proc) is None, what="the dialog to close")
        hover_proves_events(s, 20, 115)
        check(len(scene_windows(s, proc)) == 1, "cancelling opens nothing")

        s.click(200, 60, button=3)
        wait_until(lambda: menu_windows(s, proc), what="the menu")
        s.key("Down")
        s.key("Down")
        s.key("Return")
        dialog = wait_until(lambda: file_dialog(s, proc), what="the Open Scene... dialog")
        s.accept_file_dialog(proc, dialog, other)
        windows = wait_until(lambda: (lambda ws: ws if len(ws) == 2 else None)(scene_windows(s, proc)),
                             what="the chosen scene in a further window")
        titles = sorted(s.window_name(w) for w in windows)
        check(titles == sorted([first, other]), "titles %r" % titles)
        check(proc.poll() is None, "the runtime goes on")


def test_run_dialog_runs_what_was_typed_and_shut_down_dialog_cancels():
    with session() as s:
        out = os.path.join(s.tmp, "ran.txt")
        script = os.path.join(s.tmp, "tool.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.tmp"\nmv "%s.tmp" "%s"\n' % (out, out, out))
        os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        # Nothing here may reach the machine's logind, whoever runs this script.
        s.env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + os.path.join(s.tmp, "no-system-bus")
        scene = scene_file(s, "run.zem", [hotspot(10, 10, 6), hotspot(60, 10, 5), label(10, 100, "label")])
        proc = s.start([s.private_program("ZEMDSK"), scene])
        wait_until(lambda: scene_windows(s, proc), what="the scene window")

        s.double_click(30, 30)
        dialog = wait_until(lambda: (named(s, proc, "Corwath's ZEM Desktop") or [None])[0], what="the Run dialog")
        # A program that cannot be found: a message, and the dialog stays for a correction.
        s.xdotool("windowfocus", "--sync", dialog)
        s.type_text("no-such-program-zem --x")
        s.key("Return")
        box = wait_until(lambda: [w for w in named(s, proc, "Corwath's ZEM Desktop") if w != dialog] or None,
                         what="the not-found message")[0]
        s.xdotool("windowfocus", "--sync", box)
        s.key("Return")
        wait_until(lambda: box not in s.windows(pid=proc.pid), what="the message to close")
        check(dialog in s.windows(pid=proc.pid), "the Run dialog stays open")
        s.xdotool("windowfocus", "--sync", dialog)
        s.key("ctrl+a")
        s.type_text('"%s" "two words" ;x' % script)
        s.key("Return")
        wait_until(lambda: os.path.exists(out), what="the typed command to run")
        with open(out) as f:
            check(f.read() == "two words\n;x\n", "its arguments, split as a shell would and not interpreted")
        wait_until(lambda: dialog not in s.windows(pid=proc.pid), what="the Run dialog to close")

        s.double_click(80, 30)
        shutdown = wait_until(lambda: (named(s, proc, "Shut Down") or [None])[0], what="the shut-down dialog")
        s.xdotool("windowfocus", "--sync", shutdown)
        s.key("Escape")
        wait_until(lambda: shutdown not in s.windows(pid=proc.pid), what="the shut-down dialog to close")
        hover_proves_events(s, 20, 115)
        check(proc.poll() is None and len(scene_windows(s, proc)) == 1, "the scene goes on")


def test_failed_opener_and_program_are_told_with_target_and_cause():
    """xdg-open finding no method for an address, and a program ending at once with a failure: a
    message naming the target and the cause, although both had started."""
    from test_shared_scene_files import message_text
    with session() as s:
        stubs = os.path.join(s.tmp, "stubs")
        os.makedirs(stubs)
        opener = os.path.join(stubs, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n")
        failing = os.path.join(stubs, "failing")
        with open(failing, "w") as f:
            f.write("#!/bin/sh\nexit 1\n")
        for path in (opener, failing):
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        url = "https://zem-desktop.invalid/start"
        path = scene_file(s, "fails.zem", [hotspot(10, 10, 0, ItmLaunchPath=url),
                                           hotspot(100, 10, 0, ItmLaunchPath=failing)])
        env = dict(s.env, PATH=stubs + ":" + s.env["PATH"])
        proc = s.start([s.private_program("ZEMDSK"), path], env=env)
        wait_until(lambda: scene_windows(s, proc), what="the scene window")
        for at, expected in (((30, 30), "No program is set up to open %s (xdg-open: no method available)" % url),
                             ((120, 30), 'Cannot start "%s": it ended at once with exit status 1.' % failing)):
            s.double_click(*at)
            box = wait_until(lambda: (named(s, proc, TITLE) or [None])[0], what="the message")
            text = message_text(s, box)
            check(text.strip() == expected, "the message says %r" % text)
            answer_box(s, proc, "Return")


if __name__ == "__main__":
    run_tests([
        test_failed_opener_and_program_are_told_with_target_and_cause,
        test_launch_runs_the_script_with_exactly_its_arguments,
        test_open_scene_twice_and_close_from_its_own_item,
        test_switch_to_missing_scene_says_so_then_closes,
        test_cancel_on_exit_question_leaves_everything,
        test_menu_on_background_and_items_with_unload_disabled_and_exit_at_once,
        test_animation_shows_activated_picture_during_its_action_then_inactive,
        test_menu_load_new_scene_opens_a_further_window,
        test_run_dialog_runs_what_was_typed_and_shut_down_dialog_cancels,
    ])
