"""ZEMEdit's design surface edited directly, end to end, checking the rows written at once:
selection and the rubber band, moves by arrow key, as a group and by a handle, Delete of a
selection, undo and redo of delete, move, add and properties, and snapping to a neighbour's edge."""

import os

import zemtest as zt
from zemtest import check
from test_editor_dialogs import TOOLTIP, Dialog, click

NAVY = (0, 0, 128)
WHITE = (255, 255, 255)
MAGENTA = (255, 0, 255)
BORDER = 4  # the design window's sizing border, in pixels
DESIGN_WINDOW = (-BORDER, -BORDER, 400 + 2 * BORDER, 300 + 2 * BORDER)  # its client area at the corner


def scene_with(d, items):
    return zt.write_scene(os.path.join(d, "direct.zem"), {
        "SceneLeft": 0, "SceneTop": 0, "SceneWidth": 6000, "SceneHeight": 4500, "BGColor": zt.colour_text(NAVY),
    }, items)


def open_editor(s, scene):
    editor = s.start([zt.program("ZEMEdit"), scene])
    zt.wait_until(lambda: next((w for w in s.windows(pid=editor.pid) if s.geometry(w) == DESIGN_WINDOW), None),
                  what="design window")
    s.wait_pixel(390, 290, NAVY)
    return editor


def drag(s, x0, y0, x1, y1, modifier=None):
    s.move_mouse_to(x0, y0)
    if modifier:
        s.xdotool("keydown", modifier)
    s.press(1)
    for i in range(1, 11):
        s.move_mouse_to(x0 + (x1 - x0) * i // 10, y0 + (y1 - y0) * i // 10)
    s.release(1)
    if modifier:
        s.xdotool("keyup", modifier)


def rects(scene):
    return dict((k, (l, t, w, h)) for k, l, t, w, h in
                zt.query(scene, "SELECT Key, ItmLeft, ItmTop, ItmWidth, ItmHeight FROM Items"))


def wait_rows(scene, expected, what):
    zt.wait_until(lambda: rects(scene) == expected, what=what)


def handle_shows(s, x, y):
    """A selection handle (white squares just outside the frame's corners) at a client point."""
    return zt.close_colour(s.pixel(x, y), WHITE)


def select_move_resize_delete_undo(window_manager):
    with zt.session(window_manager=window_manager) as s:
        scene = scene_with(s.tmp, [
            {"ItmType": 0, "ItmLeft": 300, "ItmTop": 300, "ItmWidth": 750, "ItmHeight": 750, "ItmTooltip": "A"},
            {"ItmType": 0, "ItmLeft": 1800, "ItmTop": 300, "ItmWidth": 750, "ItmHeight": 750},
            {"ItmType": 3, "ItmLeft": 3300, "ItmTop": 3000, "ItmWidth": 1500, "ItmHeight": 300, "ItmString": "Bye",
             "ItmTextColor": zt.colour_text(WHITE), "ItmFont": "DejaVu Sans|False|False|10|False|False"},
        ])
        s.move_mouse(700, 700)
        editor = open_editor(s, scene)
        a, b, label = (300, 300, 750, 750), (1800, 300, 750, 750), (3300, 3000, 1500, 300)

        # A click selects (the bottom-right handle of A at 70, 70 shows); Shift-click adds B.
        s.click(45, 45)
        zt.wait_until(lambda: handle_shows(s, 72, 72), what="A's handles")
        s.key("shift+Escape")  # no key of the surface's: the selection stays
        s.move_mouse_to(145, 45)
        s.xdotool("keydown", "shift")
        s.xdotool("click", 1)
        s.xdotool("keyup", "shift")
        zt.wait_until(lambda: handle_shows(s, 172, 72), what="B's handles")
        check(handle_shows(s, 72, 72), "A stays selected")

        # Arrow keys move both, written at once: 15 twips a press, 150 with Shift.
        s.key("Right")
        s.key("Right")
        s.key("shift+Down")
        a, b = (330, 450, 750, 750), (1830, 450, 750, 750)
        wait_rows(scene, {1: a, 2: b, 3: label}, "the key moves in the file")

        # Dragging B moves the selection as a group: 40 px right and 70 down.
        drag(s, 147, 55, 187, 125)
        a, b = (930, 1500, 750, 750), (2430, 1500, 750, 750)
        wait_rows(scene, {1: a, 2: b, 3: label}, "the group move in the file")

        # A click on B alone picks it; its bottom-right handle (at 212, 150) drags its size.
        s.click(185, 125)
        zt.wait_until(lambda: not handle_shows(s, 112 + 2, 150 + 2), what="A to leave the selection")
        drag(s, 214, 152, 244, 172)
        b = (2430, 1500, 1200, 1050)
        wait_rows(scene, {1: a, 2: b, 3: label}, "the resize in the file")

        # Shift+drag on the background: a rubber band selects what it touches, the label only.
        drag(s, 390, 290, 300, 205, modifier="shift")
        zt.wait_until(lambda: handle_shows(s, 322, 222), what="the label's handles")
        check(not handle_shows(s, 244, 172), "B left the selection")

        # A band over A and B, then Delete: asked once, both rows go at once.
        drag(s, 60, 290, 170, 140, modifier="shift")
        zt.wait_until(lambda: handle_shows(s, 114, 152) and handle_shows(s, 244, 172), what="A and B selected")
        s.key("Delete")
        zt.wait_until(lambda: any(s.window_name(w).startswith("Delete object?") for w in s.windows(pid=editor.pid)),
                      what="the delete question")
        s.key("Return")
        wait_rows(scene, {3: label}, "A and B deleted")
        check(len([w for w in s.windows(pid=editor.pid) if s.window_name(w).startswith("Delete object?")]) == 0,
              "asked once")

        # Undo puts both rows back with every field; redo deletes them again. (A click on the label
        # gives the keyboard back to the surface: with no window manager, nothing does when the
        # question closes.)
        whole = "SELECT Key, ItmType, ItmLeft, ItmTop, ItmWidth, ItmHeight, ItmTooltip FROM Items ORDER BY Key"
        s.click(250, 208)
        s.key("ctrl+z")
        wait_rows(scene, {1: a, 2: b, 3: label}, "the delete undone")
        check(zt.query(scene, whole)[:2] == [(1, 0) + a + ("A",), (2, 0) + b + (None,)],
              "the rows as they were: %s" % (zt.query(scene, whole),))
        s.key("ctrl+shift+z")
        wait_rows(scene, {3: label}, "the delete redone")
        s.key("ctrl+z")
        wait_rows(scene, {1: a, 2: b, 3: label}, "the delete undone again")

        # Undo of the resize and of the group move, each one step.
        s.key("ctrl+z")
        wait_rows(scene, {1: a, 2: (2430, 1500, 750, 750), 3: label}, "the resize undone")
        s.key("ctrl+z")
        wait_rows(scene, {1: (330, 450, 750, 750), 2: (1830, 450, 750, 750), 3: label}, "the group move undone")
        s.key("ctrl+shift+z")
        wait_rows(scene, {1: a, 2: (2430, 1500, 750, 750), 3: label}, "the group move redone")

        # Add new Object... (a hotspot at the spot right-clicked), undone and redone.
        click(s, 300, 60, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="background menu")
        for key in ("Down", "Down", "Return"):
            s.key(key)
        Dialog(s, editor).save()
        zt.wait_until(lambda: 4 in rects(scene), what="the new row")
        check(rects(scene)[4] == (4500, 900, 1000, 1000), "the new hotspot: %s" % (rects(scene),))
        s.click(310, 70)  # the new hotspot: selected, and the focus back on the surface
        s.key("ctrl+z")
        zt.wait_until(lambda: 4 not in rects(scene), what="the add undone")
        s.key("ctrl+shift+z")
        zt.wait_until(lambda: rects(scene).get(4) == (4500, 900, 1000, 1000), what="the add redone")

        # Item Properties on A: a new tooltip, undone and redone.
        tooltip = lambda: zt.query(scene, "SELECT ItmTooltip FROM Items WHERE Key = 1")[0][0]
        click(s, 70, 110, button=3)
        zt.wait_until(lambda: len(s.windows(pid=editor.pid)) >= 2, what="object menu")
        for key in ("Down", "Down", "Return"):  # "Properties..."
            s.key(key)
        dialog = Dialog(s, editor)
        dialog.type_into(TOOLTIP, "Changed")
        dialog.save()
        zt.wait_until(lambda: tooltip() == "Changed", what="the changed row")
        s.click(70, 110)
        s.key("ctrl+z")
        zt.wait_until(lambda: tooltip() == "A", what="the properties undone")
        s.key("ctrl+shift+z")
        zt.wait_until(lambda: tooltip() == "Changed", what="the properties redone")
        check(rects(scene)[1] == a, "the place stays through the properties' undo")
        check(editor.poll() is None, "the editor runs on")


def test_select_move_resize_delete_undo():
    select_move_resize_delete_undo(False)


def test_select_move_resize_delete_undo_with_openbox():
    select_move_resize_delete_undo(True)


def test_snapping_to_a_neighbours_edge():
    with zt.session() as s:
        scene = scene_with(s.tmp, [
            {"ItmType": 0, "ItmLeft": 300, "ItmTop": 300, "ItmWidth": 750, "ItmHeight": 750},
            {"ItmType": 0, "ItmLeft": 1800, "ItmTop": 300, "ItmWidth": 750, "ItmHeight": 750},
        ])
        s.move_mouse(700, 700)
        editor = open_editor(s, scene)
        # A dragged 47 px right: its right edge comes 3 px short of B's left edge, at 120 px.
        s.move_mouse_to(45, 45)
        s.press(1)
        for x in range(50, 93, 6):
            s.move_mouse_to(x, 45)
        s.move_mouse_to(92, 45)
        # While the snap holds, a guide runs along the edge.
        zt.wait_until(lambda: any(zt.close_colour(s.pixel(120, y), MAGENTA, 40) for y in range(0, 300, 3)),
                      what="the guide at B's left edge")
        s.release(1)
        wait_rows(scene, {1: (1050, 300, 750, 750), 2: (1800, 300, 750, 750)}, "A against B")
        zt.wait_until(lambda: not any(zt.close_colour(s.pixel(120, y), MAGENTA, 40) for y in range(0, 300, 3)),
                      what="the guide to go")
        check(editor.poll() is None, "the editor runs on")


if __name__ == "__main__":
    zt.run_tests([test_select_move_resize_delete_undo, test_select_move_resize_delete_undo_with_openbox,
                  test_snapping_to_a_neighbours_edge])
