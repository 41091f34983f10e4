"""The installed game under a real window manager, openbox on a private Xvfb, read with xprop,
xwininfo and xdotool: the windows keep their size whatever is asked of the window manager, each
appears centred with its frame, a screen too small keeps the title bar on it, the main window is
paired with the installed desktop entry, and Ctrl+Q ends the program from either window.

    openbox_test.py BUILD_DIR
"""

import os
import subprocess
import sys
import time

from desktop_session import X11, check, desktop_entry, main, need, wait_for

MAIN_SIZE = (425, 371)
HELP_SIZE = (439, 290)


def start_game(session, program, display):
    environment = session.environment(DISPLAY=display, QT_QPA_PLATFORM="xcb")
    return session.spawn([program], environment, log=session.path("game.log"))


def ended(game, seconds=5):
    try:
        return game.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


def check_fixed(x11, window, name, size):
    minimum, maximum = x11.size_hints(window)
    check(minimum == size and maximum == size,
          f"the {name} window's size hints are min {minimum}, max {maximum}, not {size}")
    client = x11.client(window)
    check(client and client[2:] == size, f"the {name} window is {client}, not of size {size}")


def check_centred(x11, window, name):
    frame, area = x11.frame(window), x11.work_area()
    if not check(frame and area, f"no frame extents or work area for the {name} window"):
        return
    # Doubled, so that a frame of odd size can be exactly centred: within a pixel either way.
    for axis, (start, length) in enumerate(((0, 2), (1, 3))):
        offset = (2 * frame[start] + frame[length]) - (2 * area[start] + area[length])
        check(abs(offset) <= 2, f"the {name} window, frame included, is {frame}: its centre is "
                                f"{offset / 2} px off the work area's {area} along {'xy'[axis]}")


def refused(x11, window, home, what):
    """After what was asked, the window must be back in its place, at its size, in no
    maximized or full-screen state."""
    time.sleep(0.5)
    states = x11.states(window)
    check("MAXIMIZED" not in states and "FULLSCREEN" not in states,
          f"after {what} the window is left in the states {states}")
    client = x11.client(window)
    check(client == home, f"after {what} the window is at {client}, not at {home}")


def test(session):
    need("Xvfb:xvfb", "openbox:openbox", "wmctrl:wmctrl", "xprop:x11-utils",
         "xwininfo:x11-utils", "xdotool:xdotool", "cmake:cmake")
    program, entry_path = session.install(sys.argv[1])
    entry = desktop_entry(entry_path)
    check(entry.get("StartupNotify") == "true",
          f"the desktop entry asks for no startup notification: {entry.get('StartupNotify')}")

    display = session.xvfb("1280x1024")
    session.openbox(display)
    x11 = X11(display)
    game = start_game(session, program, display)
    window = x11.window("Korvelin")
    if not check(window, "the game's window never appeared"):
        return

    # The dock pairs the window with the entry by its class, as StartupWMClass names it.
    wm_class = x11.property(window, "WM_CLASS")
    check(wm_class == f'"korvelin", "{entry.get("StartupWMClass")}"',
          f"WM_CLASS is {wm_class}, the entry's StartupWMClass {entry.get('StartupWMClass')}")
    entry_id = os.path.basename(entry_path)[:-len(".desktop")]
    check(x11.property(window, "_KDE_NET_WM_DESKTOP_FILE") == f'"{entry_id}"',
          f"the window does not name its desktop entry {entry_id} in _KDE_NET_WM_DESKTOP_FILE")

    check_fixed(x11, window, "main", MAIN_SIZE)
    check_centred(x11, window, "main")
    home = x11.client(window)
    frame = x11.frame(window)
    # wmctrl asks through _NET_WM_STATE client messages, as task bars and shortcuts do.
    for request in ("add,fullscreen", "add,maximized_vert,maximized_horz", "toggle,fullscreen"):
        check(x11.wmctrl("-i", "-r", window, "-b", request), f"wmctrl could not ask for {request}")
        refused(x11, window, home, f"wmctrl -b {request}")
    if frame:
        title_bar = (frame[0] + frame[2] // 2, frame[1] + (home[1] - frame[1]) // 2)
        check(x11.double_click(*title_bar), "xdotool could not double-click the title bar")
        refused(x11, window, home, "a double click on the title bar")

    # The help window, and Ctrl+Q in it.
    check(x11.activate_and_type(window, "F1"), "xdotool could not press F1")
    help_window = x11.window("Help")
    if check(help_window, "F1 brought up no help window"):
        check_fixed(x11, help_window, "help", HELP_SIZE)
        check_centred(x11, help_window, "help")
        check(x11.activate_and_type(help_window, "ctrl+q"), "xdotool could not press Ctrl+Q")
        status = ended(game)
        check(status == 0, f"Ctrl+Q in the help window left the program {status}, not ended "
                           f"with status 0")

    # Ctrl+Q in the main window with the help open.
    game = start_game(session, program, display)
    window = x11.window("Korvelin")
    if check(window, "the game's window did not appear a second time"):
        x11.activate_and_type(window, "F1")
        check(x11.window("Help"), "F1 brought up no help window the second time")
        x11.activate_and_type(window, "ctrl+q")
        status = ended(game)
        check(status == 0, f"Ctrl+Q in the main window with the help open left the program "
                           f"{status}, not ended with status 0")

    # Closed by its title bar, the main window leaves the help open; closing that ends it all.
    game = start_game(session, program, display)
    window = x11.window("Korvelin")
    if check(window, "the game's window did not appear a third time"):
        x11.activate_and_type(window, "F1")
        help_window = x11.window("Help")
        x11.wmctrl("-i", "-c", window)
        check(wait_for(lambda: not x11.windows("Korvelin"), 5),
              "the main window did not close from its title bar")
        check(game.poll() is None and x11.windows("Help"),
              "closing the main window did not leave the help window open")
        if help_window:
            x11.wmctrl("-i", "-c", help_window)
        status = ended(game)
        check(status == 0, f"closing the last window left the program {status}, not ended "
                           f"with status 0")

    # A screen smaller than the window: the frame's top-left corner stays on it.
    small = session.xvfb("320x240")
    session.openbox(small)
    tiny = X11(small)
    game = start_game(session, program, small)
    window = tiny.window("Korvelin")
    if check(window, "the game's window never appeared on the small screen"):
        frame, area = tiny.frame(window), tiny.work_area()
        check(frame and area and area[0] <= frame[0] < area[0] + area[2]
              and area[1] <= frame[1] < area[1] + area[3],
              f"on a 320 x 240 screen the window, frame included, is at {frame}, its top-left "
              f"corner off the work area {area}")


if __name__ == "__main__":
    main(test)
