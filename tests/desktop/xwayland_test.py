"""The installed game through weston's Xwayland (weston nested on a private Xvfb, its X11 window
manager framing the game's X11 window), read off the screen and with xwininfo: a double click on
the title bar, weston's maximize and full-screen shortcuts, a resize by wmctrl and a drag of the
frame's corner each leave the window at its size with the board in its place, the program still
running. Ten full-screen round trips asked with _NET_WM_STATE leave it at its size and out of
full screen; weston 10 itself puts any X11 window back from full screen 32 px up and left of
where it was, and ignores the window's own moves once it is mapped, so the board's place is
printed there, not held to. It prints how long each request left a wrong geometry on the
screen.

    xwayland_test.py BUILD_DIR
"""

import os
import re
import sys
import time

from desktop_session import X11, Screen, Skip, check, main, need, read, run, wait_for

SOCKET = "korvelin-xwayland"
DIM_RED = 0x800000
SQUARE = (113, 105)
# The red square's corner in the game's window.
RED_IN_WINDOW = (152, 16)
MAIN_SIZE = (425, 371)


def test(session):
    need("Xvfb:xvfb", "weston:weston", "Xwayland:xwayland", "xdotool:xdotool",
         "wmctrl:wmctrl", "xwininfo:x11-utils", "cmake:cmake")
    program, _ = session.install(sys.argv[1])
    outer = session.xvfb("1024x768", frame_buffer=True)
    runtime = session.folder("wayland")
    configuration = session.path("weston.ini")
    with open(configuration, "w") as file:
        file.write("[shell]\npanel-position=none\n")
    log = session.path("weston.log")
    session.spawn(["weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                   f"--config={configuration}", "--width=800", "--height=600",
                   f"--socket={SOCKET}", "--idle-time=0"],
                  session.environment(DISPLAY=outer, XDG_RUNTIME_DIR=runtime), log=log)
    found = wait_for(lambda: re.search(r"xserver listening on display (:\d+)", read(log)), 10)
    if not found:
        raise Skip(f"weston did not start its Xwayland: {read(log)[-400:]}")
    display = found[1]
    screen = Screen(session)
    x11 = X11(display)

    game = session.spawn([program], session.environment(
        DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime),
        log=session.path("game.log"))
    window = x11.window("Korvelin", 15)
    red = wait_for(lambda: screen.find_block(DIM_RED, *SQUARE), 10)
    if not check(window and red, "the game's window never appeared through weston's Xwayland"):
        return
    client = x11.client(window)
    check(client and client[2:] == MAIN_SIZE, f"the window is {client}, not of size {MAIN_SIZE}")
    # weston follows the X pointer once it has come into its window from outside; a click on a
    # square before Restart changes nothing, but gives the window the keys.
    run(["xdotool", "mousemove", "--sync", "900", "700", "sleep", "0.1", "mousemove", "--sync",
         str(red[0] + 50), str(red[1] + 50), "click", "1", "mousemove", "900", "700"], outer)
    time.sleep(0.3)
    home = x11.client(window)

    def board():
        # The pointer is kept off the board, so that it never hides the square.
        return screen.find_block(DIM_RED, *SQUARE)

    def held(what, place=True):
        wrong = x11.wrong_for(window, home, 1.0)
        print(f"weston's Xwayland: after {what} a wrong geometry was seen for {wrong} ms",
              file=sys.stderr)
        where = board()
        client = x11.client(window)
        check(client and client[2:] == MAIN_SIZE,
              f"after {what} the window is {client}, not of size {MAIN_SIZE}")
        if not place:
            print(f"weston's Xwayland: after {what} the board is at {where}, first at {red}",
                  file=sys.stderr)
        check(not place or where and abs(where[0] - red[0]) <= 1 and abs(where[1] - red[1]) <= 1,
              f"after {what} the board is at {where}, not in its place {red}")
        states = x11.states(window)
        check("MAXIMIZED" not in states and "FULLSCREEN" not in states,
              f"after {what} the window is left in the states {states}")
        check(game.poll() is None, f"{what} ended the program with status {game.poll()}")

    left, top = red[0] - RED_IN_WINDOW[0], red[1] - RED_IN_WINDOW[1]
    title_bar = (left + MAIN_SIZE[0] // 2, top - 14)
    run(["xdotool", "mousemove", "--sync", *map(str, title_bar), "click", "--repeat", "2",
         "--delay", "80", "1", "mousemove", "900", "700"], outer)
    held("a double click on the title bar")
    for keys in ("super+shift+m", "super+shift+f"):
        run(["xdotool", "key", keys], outer)
        held(f"weston's {keys}")
    check(x11.wmctrl("-i", "-r", window, "-e", "0,-1,-1,800,600"), "wmctrl could not resize")
    held("wmctrl -e to 800 x 600")
    # weston's frame takes a drag anywhere in its border as a resize.
    corner = (left + MAIN_SIZE[0] + 2, top + MAIN_SIZE[1] + 2)
    run(["xdotool", "mousemove", "--sync", *map(str, corner), "mousedown", "1", "mousemove",
         "--sync", str(corner[0] + 100), str(corner[1] + 80), "mousemove", "--sync",
         str(corner[0] + 200), str(corner[1] + 150), "mouseup", "1", "mousemove", "900", "700"],
        outer)
    held("a drag of the frame's corner")
    for _ in range(10):
        x11.wmctrl("-i", "-r", window, "-b", "add,fullscreen")
        time.sleep(0.1)
        x11.wmctrl("-i", "-r", window, "-b", "remove,fullscreen")
        time.sleep(0.1)
    held("ten full-screen round trips", place=False)


if __name__ == "__main__":
    main(test)
