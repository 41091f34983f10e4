"""The installed game in KWin (kwin_wayland's X11 backend nested on a private Xvfb, so that
xdotool can press and click as a player would). Through KWin's Xwayland, which does not answer
_NET_REQUEST_FRAME_EXTENTS, the main window appears centred with its frame on the screen, and
stays at its size and in its place, out of the maximized and full-screen states, after each
asked by wmctrl and after a double click on the title bar. Natively on Wayland a maximize from
Qt's title bar and from KWin's shortcut is undone, the program still running. It prints how
long the window was seen out of its place after it appeared, and after each request.

    kwin_test.py BUILD_DIR
"""

import sys
import time

from desktop_session import Screen, centre_offset, check, main, need, run
from weston_test import Game

SOCKET = "korvelin-kwin"
MAIN_SIZE = (425, 371)
# The red square's corner in the game's window.
RED_IN_WINDOW = (152, 16)
OUTPUT = (1600, 1024)


def test_xwayland(session, program, x11, outer, runtime):
    game = session.spawn([program], session.environment(
        **x11.environment(), QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime),
        log=session.path("game-x11.log"))
    window = x11.window("Korvelin", 15)
    if not check(window, "the game's window never appeared through KWin's Xwayland"):
        return
    # From the moment it is seen: how long it is seen elsewhere than centred with its frame.
    first, seen = time.monotonic(), None
    area = (0, 0, *OUTPUT)
    while time.monotonic() - first < 1.5:
        frame = x11.frame(window)
        if frame and max(map(abs, centre_offset(frame, area))) <= 1:
            if seen is None:
                seen = time.monotonic()
        else:
            seen = None
    print("KWin's Xwayland: the window was never seen centred" if seen is None else
          f"KWin's Xwayland: the window was seen out of its centred place for "
          f"{round((seen - first) * 1000)} ms after it appeared", file=sys.stderr)
    # KWin sets no _NET_WORKAREA on its Xwayland: with no panel, the screen is the free area.
    area = x11.work_area() or area
    frame = x11.frame(window)
    if check(frame, "KWin's Xwayland gave the window no _NET_FRAME_EXTENTS"):
        offset = centre_offset(frame, area)
        check(max(map(abs, offset)) <= 1,
              f"the window, frame included, is {frame}: its centre is {offset} px off the free "
              f"area's {area}")
    home = x11.client(window)
    check(home and home[2:] == MAIN_SIZE, f"the window is {home}, not of size {MAIN_SIZE}")

    def held(what):
        x11.held(window, home, game, f"KWin's Xwayland: {what}")

    for request in ("add,maximized_vert,maximized_horz", "add,fullscreen"):
        check(x11.wmctrl("-i", "-r", window, "-b", request), f"wmctrl could not ask for {request}")
        held(f"wmctrl -b {request}")
    if frame:
        # KWin's output is at the outer screen's top-left corner; it follows the outer pointer
        # once that has come into its window from outside.
        title_bar = (frame[0] + frame[2] // 2, frame[1] + (home[1] - frame[1]) // 2)
        run(["xdotool", "mousemove", "--sync", "1650", "1080", "sleep", "0.1", "mousemove",
             "--sync", *map(str, title_bar), "sleep", "0.1", "click", "--repeat", "2", "--delay",
             "80", "1", "mousemove", "1650", "1080"], outer)
        held("a double click on the title bar")
    game.terminate()
    game.wait(5)


def test_wayland(session, program, outer, runtime):
    screen = Screen(session)
    game = Game(session, program, runtime, SOCKET)

    # KWin places the window once more as its decoration comes: its place is where it stays.
    red = game.board(screen, "KWin's Wayland", 10)
    if not red:
        return

    def refused(what, xdotool):
        """KWin offers a fixed-size window no maximize: none may reach the program as another
        size, or if one does, the program takes it straight back, the board in its place."""
        game.took_back(f"KWin: {what}", lambda: run(["xdotool", *xdotool], outer), screen, red,
                       ((0, 0), MAIN_SIZE))

    # KWin draws the title bar itself (xdg-decoration), above the window's own area.
    title_bar = (red[0] - RED_IN_WINDOW[0] + MAIN_SIZE[0] // 2, red[1] - RED_IN_WINDOW[1] - 15)
    refused("a double click on KWin's title bar",
            ["mousemove", "--sync", "1650", "1080", "sleep", "0.1", "mousemove", "--sync",
             *map(str, title_bar), "sleep", "0.1", "click", "--repeat", "2", "--delay", "80",
             "1", "mousemove", "1650", "1080"])
    refused("KWin's maximize shortcut", ["key", "super+Prior"])
    check(game.requests("set_maximized") == 0 and game.requests("set_fullscreen") == 0,
          "the program asked KWin itself to maximize it or make it full screen")


def test(session):
    need("Xvfb:xvfb", "kwin_wayland:kwin-wayland", "Xwayland:xwayland", "xdotool:xdotool",
         "wmctrl:wmctrl", "xwininfo:x11-utils", "xprop:x11-utils", "dbus-run-session:dbus",
         "cmake:cmake")
    program, _ = session.install(sys.argv[1])
    outer = session.xvfb("1700x1100", frame_buffer=True)
    runtime = session.folder("wayland")
    x11 = session.compositor("kwin", outer, SOCKET, xwayland=True, size=OUTPUT)
    test_xwayland(session, program, x11, outer, runtime)
    test_wayland(session, program, outer, runtime)


if __name__ == "__main__":
    main(test)
