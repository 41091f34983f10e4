"""The installed game under a real window manager (openbox, xfwm4 or mutter) on a private Xvfb,
read with xprop, xwininfo and xdotool: the windows keep their size and place whatever is asked
of the window manager, ten full-screen round trips and a flood of requests included, the main
window appears centred with its frame and the help window beside it, a screen too small keeps
the title bar on it, the main window is paired with the installed desktop entry and carries the
launch's startup id, and Ctrl+Q ends the program from either window. It prints how long each
request left a wrong geometry on the screen.

    x11_wm_test.py BUILD_DIR [openbox|xfwm4|mutter]
"""

import os
import subprocess
import sys
import time

from desktop_session import X11, check, desktop_entry, main, need, wait_for

MAIN_SIZE = (425, 371)
HELP_SIZE = (439, 290)


MANAGER = sys.argv[2] if len(sys.argv) > 2 else "openbox"
STARTUP_ID = "korvelin-launch-1_TIME0"


def start_game(session, program, display):
    environment = session.environment(DISPLAY=display, QT_QPA_PLATFORM="xcb",
                                      DESKTOP_STARTUP_ID=STARTUP_ID)
    return session.spawn([program], environment, log=session.path("game.log"))


def managed_screen(session, size):
    """A private X server of that size with the window manager on it, and a reader of it."""
    display = session.xvfb(size)
    session.window_manager(display, MANAGER)
    return display, X11(display)


def game_window(session, program, display, x11, when):
    """Starts the game and finds its window, which must appear: when says which start it was."""
    game = start_game(session, program, display)
    window = x11.window("Korvelin")
    check(window, f"the game's window did not appear {when}")
    return game, window


def ended(game, seconds=5):
    try:
        return game.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


def cpu_seconds(pid, ticks):
    """The processor time the process has used, user and system."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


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


def check_beside(x11, help_window, window):
    """The help window, frame included, is to the right of the main window's frame, on the
    work area, covering none of it."""
    help_frame, main_frame, area = x11.frame(help_window), x11.frame(window), x11.work_area()
    if not check(help_frame and main_frame and area, "no frame extents for the help window"):
        return
    hx, hy, hw, hh = help_frame
    mx, my, mw, mh = main_frame
    check(hx >= mx + mw and hx + hw <= area[0] + area[2] and area[1] <= hy
          and hy + hh <= area[1] + area[3],
          f"the help window, frame included, is at {help_frame}, not to the right of the main "
          f"window's {main_frame} on the work area {area}")


def refused(x11, window, home, what):
    """After what was asked, the window must be back in its place, at its size, in no
    maximized or full-screen state."""
    wrong = x11.wrong_for(window, home, 0.5)
    print(f"{MANAGER}: after {what} a wrong geometry was seen for {wrong} ms", file=sys.stderr)
    # On a loaded machine the window manager itself may answer late: what counts is that the
    # window ends in place, not how soon.
    wait_for(lambda: x11.client(window) == home and "MAXIMIZED" not in x11.states(window)
             and "FULLSCREEN" not in x11.states(window), 3)
    states = x11.states(window)
    check("MAXIMIZED" not in states and "FULLSCREEN" not in states,
          f"after {what} the window is left in the states {states}")
    client = x11.client(window)
    check(client == home, f"after {what} the window is at {client}, not at {home}")


def test(session):
    need("Xvfb:xvfb", f"{MANAGER}:{MANAGER}", "wmctrl:wmctrl", "xprop:x11-utils",
         "xwininfo:x11-utils", "xdotool:xdotool", "cmake:cmake")
    program, entry_path = session.install(sys.argv[1])
    entry = desktop_entry(entry_path)
    check(entry.get("StartupNotify") == "true",
          f"the desktop entry asks for no startup notification: {entry.get('StartupNotify')}")

    # Room beside the centred main window for the help window.
    display, x11 = managed_screen(session, "1600x1024")
    game, window = game_window(session, program, display, x11, "at all")
    if not window:
        return

    # The dock pairs the window with the entry by its class, as StartupWMClass names it.
    wm_class = x11.property(window, "WM_CLASS")
    check(wm_class == f'"korvelin", "{entry.get("StartupWMClass")}"',
          f"WM_CLASS is {wm_class}, the entry's StartupWMClass {entry.get('StartupWMClass')}")
    entry_id = os.path.basename(entry_path)[:-len(".desktop")]
    check(x11.property(window, "_KDE_NET_WM_DESKTOP_FILE") == f'"{entry_id}"',
          f"the window does not name its desktop entry {entry_id} in _KDE_NET_WM_DESKTOP_FILE")

    startup_id = x11.property(window, "_NET_STARTUP_ID")
    check(startup_id == f'"{STARTUP_ID}"',
          f"the window carries the startup id {startup_id}, not the launch's {STARTUP_ID}")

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
    for _ in range(10):
        x11.wmctrl("-i", "-r", window, "-b", "add,fullscreen")
        time.sleep(0.1)
        x11.wmctrl("-i", "-r", window, "-b", "remove,fullscreen")
        time.sleep(0.1)
    refused(x11, window, home, "ten full-screen round trips")
    check(x11.wmctrl("-i", "-r", window, "-e", "0,-1,-1,800,600"), "wmctrl could not resize")
    refused(x11, window, home, "a resize to 800 x 600")
    # Requests flat out for three seconds: none may leave its state behind, nor a fight with the
    # window manager that goes on once they stop. Each granted full screen is drawn once at that
    # size, a few milliseconds each: the processor time the flood costs is printed.
    ticks = os.sysconf("SC_CLK_TCK")
    spent = cpu_seconds(game.pid, ticks)
    start = time.monotonic()
    requests = 0
    while time.monotonic() < start + 3:
        x11.wmctrl("-i", "-r", window, "-b", "toggle,fullscreen")
        requests += 1
    spent = cpu_seconds(game.pid, ticks) - spent
    share = spent / (time.monotonic() - start)
    print(f"{MANAGER}: during {requests} full-screen toggles in 3 s the game used {spent:.2f} s "
          f"of processor time ({share:.0%} of one core)", file=sys.stderr)
    refused(x11, window, home, f"{requests} full-screen toggles in three seconds")
    # What the window manager still had queued is answered first.
    time.sleep(1)
    spent = cpu_seconds(game.pid, ticks)
    time.sleep(1)
    spent = cpu_seconds(game.pid, ticks) - spent
    check(spent < 0.1, f"two seconds after a flood of full-screen toggles the game still used "
                       f"{spent:.2f} s of processor time in a second")

    # The help window, and Ctrl+Q in it.
    check(x11.activate_and_type(window, "F1"), "xdotool could not press F1")
    help_window = x11.window("Help")
    if check(help_window, "F1 brought up no help window"):
        check_fixed(x11, help_window, "help", HELP_SIZE)
        check_beside(x11, help_window, window)
        help_states = x11.states(help_window)
        check("SKIP_TASKBAR" in help_states and "ABOVE" not in help_states,
              f"the help window's states are {help_states}: not out of the task bar, or above")
        check("UTILITY" not in (x11.property(help_window, "_NET_WM_WINDOW_TYPE") or ""),
              "the help window is a utility window, which window managers keep on top")
        check(x11.activate_and_type(help_window, "ctrl+q"), "xdotool could not press Ctrl+Q")
        status = ended(game)
        check(status == 0, f"Ctrl+Q in the help window left the program {status}, not ended "
                           f"with status 0")

    # Ctrl+Q in the main window with the help open.
    game, window = game_window(session, program, display, x11, "a second time")
    if window:
        # Moved by the player to the screen's right edge: the help opens to its left.
        frame, area = x11.frame(window), x11.work_area()
        if check(frame and area, "no frame extents or work area the second time"):
            x11.wmctrl("-i", "-r", window, "-e",
                       f"0,{area[0] + area[2] - frame[2]},{frame[1]},-1,-1")
            wait_for(lambda: x11.frame(window)[0] == area[0] + area[2] - frame[2], 3)
            time.sleep(0.6)
        x11.activate_and_type(window, "F1")
        help_window = x11.window("Help")
        if check(help_window, "F1 brought up no help window the second time"):
            help_frame, main_frame = x11.frame(help_window), x11.frame(window)
            check(help_frame and main_frame and help_frame[0] + help_frame[2] <= main_frame[0]
                  and help_frame[0] >= area[0],
                  f"with the main window at the right edge ({main_frame}) the help window is at "
                  f"{help_frame}, not to its left on the work area {area}")
        x11.activate_and_type(window, "ctrl+q")
        status = ended(game)
        check(status == 0, f"Ctrl+Q in the main window with the help open left the program "
                           f"{status}, not ended with status 0")

    # Closed by its title bar, the main window leaves the help open; closing that ends it all.
    game, window = game_window(session, program, display, x11, "a third time")
    if window:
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
    small, tiny = managed_screen(session, "320x240")
    game, window = game_window(session, program, small, tiny, "on the small screen")
    if window:
        frame, area = tiny.frame(window), tiny.work_area()
        check(frame and area and area[0] <= frame[0] < area[0] + area[2]
              and area[1] <= frame[1] < area[1] + area[3],
              f"on a 320 x 240 screen the window, frame included, is at {frame}, its top-left "
              f"corner off the work area {area}")


if __name__ == "__main__":
    main(test)
