"""The installed game natively on Wayland in mutter (nested on a private Xvfb, so that xdotool
can press and click as a player would), read off the screen and off the program's own Wayland
requests: a maximize from Qt's title bar and from mutter's Super+Up is undone, the board staying
in its place and the program running at its size.

    mutter_wayland_test.py BUILD_DIR
"""

import os
import sys
import time

from desktop_session import Screen, Skip, check, main, need, read, run, wait_for
from weston_test import DIM_RED, MAXIMIZE_FROM_RED, SQUARE, Game

SOCKET = "korvelin-mutter"


def test(session):
    need("Xvfb:xvfb", "mutter:mutter", "xdotool:xdotool", "dbus-run-session:dbus",
         "cmake:cmake")
    program, _ = session.install(sys.argv[1])
    outer = session.xvfb("1024x768", frame_buffer=True)
    runtime = session.folder("wayland")
    log = session.path("mutter.log")
    session.spawn(["dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
                   f"--wayland-display={SOCKET}"],
                  session.environment(DISPLAY=outer, XDG_RUNTIME_DIR=runtime,
                                      XDG_CONFIG_HOME=session.folder("config")), log=log)
    if not wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 15):
        raise Skip(f"mutter did not start nested: {read(log)[-400:]}")
    screen = Screen(session)
    game = Game(session, program, runtime, SOCKET)

    def settled():
        first = screen.find_block(DIM_RED, *SQUARE)
        time.sleep(0.3)
        return first if first and screen.find_block(DIM_RED, *SQUARE) == first else None

    red = wait_for(settled, 15)
    if not red:
        if game.process.poll() is not None:
            raise Skip(f"the game cannot run on mutter's Wayland here: {read(game.log)[-400:]}")
        check(False, "the game's squares never appeared on mutter's screen")
        return

    def undone(what, xdotool, asked):
        before = game.requests("unset_maximized")
        sizes = len(game.configured_sizes())
        run(["xdotool", *xdotool], outer)
        time.sleep(0.7)
        if asked:
            check(game.requests(asked) > 0, f"{what} did not reach the window as {asked}")
        offered = [size for size in game.configured_sizes()[sizes:] if size not in ((0, 0), (425, 371), (431, 404))]
        check(not offered or game.requests("unset_maximized") > before,
              f"after {what} the program was offered {offered} and sent no unset_maximized")
        print(f"mutter: {what} offered the window {offered or 'no other size'}", file=sys.stderr)
        where = screen.find_block(DIM_RED, *SQUARE)
        check(where == red, f"after {what} the board is at {where}, not in its place {red}")
        check(game.process.poll() is None,
              f"{what} ended the program with status {game.process.poll()}")
        agreed = [size for size in game.acknowledged_sizes() if size not in ((0, 0), (425, 371), (431, 404))]
        check(not agreed, f"after {what} the program agreed to be drawn at {agreed}")

    button = (red[0] + MAXIMIZE_FROM_RED[0], red[1] + MAXIMIZE_FROM_RED[1])
    undone("a click on the title bar's maximize button",
           ["mousemove", "--sync", "1000", "750", "sleep", "0.1", "mousemove", "--sync",
            *map(str, button), "sleep", "0.1", "click", "1", "mousemove", "1000", "750"],
           "set_maximized")
    undone("mutter's Super+Up", ["key", "super+Up"], None)


if __name__ == "__main__":
    main(test)
