"""The installed game through weston's Xwayland (weston nested on a private Xvfb, its X11 window
manager framing the game's X11 window), read off the screen and with xwininfo: a double click on
the title bar, weston's maximize and full-screen shortcuts, a resize by wmctrl and a drag of the
frame's corner each leave the window at its size with the board in its place, the program still
running, and so do ten full-screen round trips by weston's shortcut and ten by wmctrl's toggle of
_NET_WM_STATE (weston puts any other X11 window back from full screen 32 px up and left of where
it was). Each shortcut and click is seen to reach weston's window manager in its debug log. It
prints how long each request left a wrong geometry on the screen.

    xwayland_test.py BUILD_DIR
"""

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
# Where the pointer waits: in weston's 800 x 600 window, off the board.
ASIDE = ("790", "590")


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
                   f"--socket={SOCKET}", "--idle-time=0", "--logger-scopes=log,xwm-wm-x11"],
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
    # square before Restart changes nothing, but gives the window the keys. The pointer is then
    # kept in weston's window, where its keys go, and off the board.
    run(["xdotool", "mousemove", "--sync", "900", "700", "sleep", "0.1", "mousemove", "--sync",
         str(red[0] + 50), str(red[1] + 50), "click", "1", "mousemove", *ASIDE], outer)
    time.sleep(0.3)
    home = x11.client(window)

    def board():
        # The pointer is kept off the board, so that it never hides the square.
        return screen.find_block(DIM_RED, *SQUARE)

    def resized_since(start):
        """Whether weston's window manager has sized the game's window otherwise since then."""
        return any(int(size[0]) != MAIN_SIZE[0] or int(size[1]) != MAIN_SIZE[1]
                   for size in re.findall(rf"configure window {int(window, 0)}: .*?width=(\d+) "
                                          r"height=(\d+)", read(log)[start:]))

    def held(what, start=None):
        """After what: the window at its size and in its place, out of the states. With start (a
        place in weston's log), what must have reached weston as another size since then."""
        if start is not None:
            check(wait_for(lambda: resized_since(start), 2),
                  f"{what} never reached weston's window manager as another size")
        wrong = x11.wrong_for(window, home, 1.0)
        print(f"weston's Xwayland: after {what} a wrong geometry was seen for {wrong} ms",
              file=sys.stderr)
        where = board()
        client = x11.client(window)
        check(client and client[2:] == MAIN_SIZE,
              f"after {what} the window is {client}, not of size {MAIN_SIZE}")
        check(where and abs(where[0] - red[0]) <= 1 and abs(where[1] - red[1]) <= 1,
              f"after {what} the board is at {where}, not in its place {red}")
        check(client and abs(client[0] - home[0]) <= 1 and abs(client[1] - home[1]) <= 1,
              f"after {what} the window is at {client}, not in its place {home}")
        states = x11.states(window)
        check("MAXIMIZED" not in states and "FULLSCREEN" not in states,
              f"after {what} the window is left in the states {states}")
        check(game.poll() is None, f"{what} ended the program with status {game.poll()}")

    left, top = red[0] - RED_IN_WINDOW[0], red[1] - RED_IN_WINDOW[1]
    title_bar = (left + MAIN_SIZE[0] // 2, top - 14)
    start = len(read(log))
    run(["xdotool", "mousemove", "--sync", *map(str, title_bar), "click", "--repeat", "2",
         "--delay", "80", "1", "mousemove", *ASIDE], outer)
    held("a double click on the title bar", start)
    for keys in ("super+shift+m", "super+shift+f"):
        start = len(read(log))
        run(["xdotool", "key", keys], outer)
        held(f"weston's {keys}", start)
    check(x11.wmctrl("-i", "-r", window, "-e", "0,-1,-1,800,600"), "wmctrl could not resize")
    held("wmctrl -e to 800 x 600")
    # weston's frame takes a drag anywhere in its border as a resize.
    corner = (left + MAIN_SIZE[0] + 2, top + MAIN_SIZE[1] + 2)
    run(["xdotool", "mousemove", "--sync", *map(str, corner), "mousedown", "1", "mousemove",
         "--sync", str(corner[0] + 100), str(corner[1] + 80), "mousemove", "--sync",
         str(corner[0] + 200), str(corner[1] + 150), "mouseup", "1", "mousemove", *ASIDE],
        outer)
    held("a drag of the frame's corner")

    # A round trip is two presses of the shortcut, or two toggles, each a moment after the last.
    for what, ask in (("weston's super+shift+f", lambda: run(["xdotool", "key", "super+shift+f"],
                                                              outer)),
                      ("wmctrl -b toggle,fullscreen",
                       lambda: x11.wmctrl("-i", "-r", window, "-b", "toggle,fullscreen"))):
        start, wrong = len(read(log)), 0
        for _ in range(20):
            ask()
            wrong += x11.wrong_for(window, home, 0.15)
        print(f"weston's Xwayland: during ten full-screen round trips by {what} a wrong "
              f"geometry was seen for {wrong} ms", file=sys.stderr)
        held(f"ten full-screen round trips by {what}", start)


if __name__ == "__main__":
    main(test)
