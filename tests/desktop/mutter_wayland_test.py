"""The installed game in mutter 43 as a Wayland compositor (nested on a private Xvfb, so that
xdotool can press and click as a player would), read off the screen, with xwininfo and xprop,
off the program's own Wayland requests and off mutter's debug log. Through mutter's Xwayland the
main window appears centred with its frame, and stays at its size and in its place, out of the
maximized and full-screen states, after each asked by wmctrl and by mutter's keys, and after ten
full-screen round trips by each. Natively on Wayland a maximize from Qt's title bar and from
mutter's Super+Up is undone, and a full screen from mutter's key is never agreed to, the board
staying in its place and the program running at its size. It prints how long the window was
seen at a wrong geometry after each request.

    mutter_wayland_test.py BUILD_DIR
"""

import os
import re
import sys
import time

from desktop_session import Screen, Skip, centre_offset, check, main, need, read, run, wait_for
from openbox_test import StartupMessages, server_time, xdisplay
from weston_test import MAXIMIZE_FROM_RED, Game

if xdisplay:
    from Xlib import X, Xatom

SOCKET = "korvelin-mutter"
MAIN_SIZE = (425, 371)
# The red square's corner in the game's window.
RED_IN_WINDOW = (152, 16)
# mutter binds no key to full screen by default: this one is given it.
FULL_SCREEN_KEY = ("<Super>f", "super+f")
# Where the pointer waits: in mutter's 800 x 600 window, where its keys go, and off the board.
ASIDE = ("790", "590")
# The sizes the program may be drawn at natively: its own, and with Qt's title bar and borders.
OWN_SIZES = ((0, 0), MAIN_SIZE, (431, 404))


def handled(log, start, binding):
    """Whether mutter has run its handler for the key binding since that place in its log."""
    return wait_for(lambda: f"Running handler for {binding}" in read(log)[start:], 2)


def test_xwayland(session, program, x11, outer, runtime, log):
    game = session.spawn([program], session.environment(
        **x11.environment(), QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime),
        log=session.path("game-x11.log"))
    window = x11.window("Korvelin", 15)
    if not check(window, "the game's window never appeared through mutter's Xwayland"):
        return
    time.sleep(0.5)
    home, frame, area = x11.client(window), x11.frame(window), x11.work_area()
    check(home and home[2:] == MAIN_SIZE, f"the window is {home}, not of size {MAIN_SIZE}")
    if check(frame and area, "mutter's Xwayland gave no frame extents or work area"):
        offset = centre_offset(frame, area)
        check(max(map(abs, offset)) <= 1,
              f"the window, frame included, is {frame}: its centre is {offset} px off the free "
              f"area's {area}")
    # mutter follows the X pointer once it has come into its window from outside; a click on a
    # square before Restart changes nothing, but gives the window the keys.
    square = (home[0] + RED_IN_WINDOW[0] + 50, home[1] + RED_IN_WINDOW[1] + 50)
    run(["xdotool", "mousemove", "--sync", "900", "700", "sleep", "0.1", "mousemove", "--sync",
         *map(str, square), "click", "1", "mousemove", *ASIDE], outer)
    time.sleep(0.3)

    def held(what, wrong=0):
        x11.held(window, home, game, f"mutter's Xwayland: {what}", wrong)

    for request in ("add,maximized_vert,maximized_horz", "add,fullscreen"):
        check(x11.wmctrl("-i", "-r", window, "-b", request), f"wmctrl could not ask for {request}")
        held(f"wmctrl -b {request}")
    for keys, binding in (("super+Up", "maximize"), ("alt+F10", "toggle-maximized"),
                          (FULL_SCREEN_KEY[1], "toggle-fullscreen")):
        start = len(read(log))
        run(["xdotool", "key", keys], outer)
        check(handled(log, start, binding), f"mutter did not take {keys} as {binding}")
        held(f"mutter's {keys}")

    for what, ask in ((f"mutter's {FULL_SCREEN_KEY[1]}",
                       lambda: run(["xdotool", "key", FULL_SCREEN_KEY[1]], outer)),
                      ("wmctrl -b toggle,fullscreen",
                       lambda: x11.wmctrl("-i", "-r", window, "-b", "toggle,fullscreen"))):
        wrong = 0
        for _ in range(20):
            ask()
            wrong += x11.wrong_for(window, home, 0.15)
        held(f"ten full-screen round trips by {what}", wrong)
    game.terminate()
    game.wait(5)


def test_wayland(session, program, outer, runtime, log):
    screen = Screen(session)
    game = Game(session, program, runtime, SOCKET)
    red = game.board(screen, "mutter's Wayland", 15)
    if not red:
        return

    def undone(what, xdotool, asked=None, binding=None, undo="unset_maximized"):
        """xdotool does what, which reaches the window as the request asked or mutter as the
        key binding, and is taken back."""
        start = len(read(log))
        game.took_back(f"mutter: {what}", lambda: run(["xdotool", *xdotool], outer), screen, red,
                       OWN_SIZES, undo)
        if asked:
            check(game.requests(asked) > 0, f"{what} did not reach the window as {asked}")
        if binding:
            check(handled(log, start, binding), f"mutter did not take {what} as {binding}")

    button = (red[0] + MAXIMIZE_FROM_RED[0], red[1] + MAXIMIZE_FROM_RED[1])
    undone("a click on the title bar's maximize button",
           ["mousemove", "--sync", "1000", "750", "sleep", "0.1", "mousemove", "--sync",
            *map(str, button), "sleep", "0.1", "click", "1", "mousemove", *ASIDE],
           asked="set_maximized")
    undone("mutter's Super+Up", ["key", "super+Up"], binding="maximize")
    undone(f"mutter's {FULL_SCREEN_KEY[1]}", ["key", FULL_SCREEN_KEY[1]],
           binding="toggle-fullscreen", undo="unset_fullscreen")
    game.process.terminate()
    game.ended()


class Terminal:
    """An X11 window that mutter takes for a terminal (of the class XTerm), given the focus by a
    click and its user time, as a terminal has them when the player types in it."""

    def __init__(self, x11, outer):
        self.display = xdisplay.Display(x11.display)
        screen = self.display.screen()
        self.window = screen.root.create_window(
            560, 40, 200, 120, 0, screen.root_depth, background_pixel=screen.white_pixel,
            event_mask=X.PropertyChangeMask)
        self.window.set_wm_class("xterm", "XTerm")
        self.window.set_wm_name("terminal")
        self.window.map()
        self.display.flush()
        found = x11.window("terminal")
        client = found and x11.client(found)
        if not client:
            raise Skip("an X11 window never appeared through mutter's Xwayland")
        run(["xdotool", "mousemove", "--sync", str(client[0] + 100), str(client[1] + 60),
             "click", "1", "mousemove", *ASIDE], outer)
        self.window.change_property(self.display.intern_atom("_NET_WM_USER_TIME"),
                                    Xatom.CARDINAL, 32, [server_time(self.display, self.window)])
        self.display.flush()

    def focused(self):
        return self.display.get_input_focus().focus == self.window


def test_activation(session, program, x11, outer, runtime, log):
    """Started as a launcher starts it on Wayland, with XDG_ACTIVATION_TOKEN set to a token
    mutter issued, the window is activated: given the focus, though a terminal has it, and the
    launch ended. With a token mutter never issued, the terminal keeps it."""
    if not xdisplay:
        raise Skip("this test needs the Debian package python3-xlib")
    os.environ["XAUTHORITY"] = x11.authority or ""
    terminal = Terminal(x11, outer)
    if not check(wait_for(terminal.focused, 5), "the terminal was not given the focus"):
        return
    launcher = StartupMessages(x11.display)
    for token, issued in (("korvelin-launch-0_TIME0", False),
                          (f"korvelin-launch-1_TIME{launcher.now()}", True)):
        if issued:
            launcher.send(f"new: ID={token} NAME=Korvelin SCREEN=0")
            check(wait_for(lambda: f"Received startup initiated for {token}" in read(log), 5),
                  f"mutter did not issue the token {token}")
        start = len(read(log))
        game = Game(session, program, runtime, SOCKET, XDG_ACTIVATION_TOKEN=token)
        what = "a token mutter issued" if issued else "a token mutter never issued"
        if not wait_for(lambda: re.search(r"Applying startup props to (W\d+)",
                                          read(log)[start:]), 10):
            check(False, f"started with {what}, the game's window never appeared")
        else:
            time.sleep(1.5)
            since = read(log)[start:]
            activated = re.search(r"Focusing window (W\d+) due to activation", since)
            focus = re.findall(r"\* Focus --> (\S+)", since)
            if issued:
                check(activated and focus and focus[-1] == activated[1],
                      f"started with {what}, the window was not activated: mutter's focus went "
                      f"to {focus}")
                check(f"Received startup completed for {token}" in since,
                      f"started with {what}, the launch was not ended")
                check(game.keyboard_entries() > 0 and not terminal.focused(),
                      f"started with {what}, the window was not given the keyboard")
            else:
                check(not activated and game.keyboard_entries() == 0 and terminal.focused(),
                      f"started with {what}, the window took the focus from the terminal, which "
                      f"then cannot show an activation")
        game.process.terminate()
        game.ended()


def test(session):
    need("Xvfb:xvfb", "mutter:mutter", "Xwayland:xwayland", "xdotool:xdotool",
         "wmctrl:wmctrl", "xwininfo:x11-utils", "xprop:x11-utils", "dbus-run-session:dbus",
         "cmake:cmake")
    program, _ = session.install(sys.argv[1])
    outer = session.xvfb("1024x768", frame_buffer=True)
    # New windows are given the focus only when no terminal has it, so that only an activation
    # can take it from one.
    x11 = session.compositor(
        "mutter", outer, SOCKET, xwayland=True,
        gsettings={"org/gnome/desktop/wm/keybindings":
                   {"toggle-fullscreen": f"['{FULL_SCREEN_KEY[0]}']"},
                   "org/gnome/desktop/wm/preferences": {"focus-new-windows": "'strict'"}},
        MUTTER_DEBUG="keybindings,focus,startup")
    runtime, log = session.folder("wayland"), session.path("mutter.log")
    test_xwayland(session, program, x11, outer, runtime, log)
    test_wayland(session, program, outer, runtime, log)
    test_activation(session, program, x11, outer, runtime, log)


if __name__ == "__main__":
    main(test)
