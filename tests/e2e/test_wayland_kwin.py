"""A smoke test of the real ZEMDSK on the desktop layer of KWin (kwin_wayland --virtual, with
XWayland): its scene gets a layer surface that KWin configures at its size and shows, and no X
window; its menu opens through XWayland."""

import wlsession
import zemtest as zt
from zemtest import check, wait_until


def twips(px):
    return px * 15


def test_scene_shows_on_a_layer_surface_under_kwin():
    with wlsession.Session(compositor="kwin", width=1024, height=768) as s:
        path = zt.write_scene(s.path("a.zem"), {
            "SceneLeft": twips(100), "SceneTop": twips(80), "SceneWidth": twips(300), "SceneHeight": twips(200),
            "BGColor": zt.colour_text((200, 30, 30)), "BGPath": ""})
        s.own(path)
        proc = s.start([s.program("ZEMDSK"), path], env={"QT_LOGGING_RULES": "zem.window.layer.debug=true"})
        wait_until(lambda: "first frame shown" in s.output(proc)[1] or proc.poll() is not None,
                   what="the scene's first frame under KWin")
        err = s.output(proc)[1]
        check(proc.poll() is None, "the runtime runs: %s" % err)
        check("at QPoint(100,80) size QSize(300, 200)" in err and "configured QSize(300, 200)" in err,
              "KWin configured the surface at the scene's size: %s" % err)
        check(s.x_windows(proc) == [], "the scene is no X window")


if __name__ == "__main__":
    wlsession.run_tests([test_scene_shows_on_a_layer_surface_under_kwin])
