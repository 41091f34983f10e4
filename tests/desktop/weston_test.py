"""The installed game natively on Wayland, in weston (its X11 backend nested on a private Xvfb,
so that xdotool can press and click as a player would), read off the screen and off the
program's own Wayland requests (WAYLAND_DEBUG): the app id is the desktop entry's name, a
maximize from Qt's title bar or from weston's shortcuts is undone at once and leaves the window
in its place, and Ctrl+Q ends the program from either window.

    weston_test.py BUILD_DIR
"""

import os
import re
import subprocess
import sys
import time

from desktop_session import Screen, Skip, check, main, need, read, run, wait_for

SOCKET = "korvelin-test"
DIM_RED = 0x800000
SQUARE = (113, 105)
# Qt 6.4 draws its own title bar on Wayland, 30 px high above the window's area, with 3 px
# borders: the red square's corner, at (152, 16) in the window, is at (155, 46) in the decorated
# window, whose maximize button is centred at (391, 15).
MAXIMIZE_FROM_RED = (391 - 155, 15 - 46)


class Game:
    """The program on a compositor's socket, its Wayland requests logged."""

    def __init__(self, session, program, runtime, socket=SOCKET, **settings):
        self.log = session.path(f"game-{time.monotonic_ns()}.log")
        environment = session.environment(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket,
                                          QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1",
                                          **settings)
        self.process = session.spawn([program], environment, log=self.log)

    def requests(self, name):
        """How often the program has sent this request (xdg_toplevel's, say "set_maximized")."""
        return read(self.log).count(f".{name}(")

    def configured_sizes(self):
        """The sizes the compositor has asked for, as (width, height); (0, 0) leaves the size
        to the program."""
        return [(int(match[1]), int(match[2])) for match in re.finditer(
            r"xdg_toplevel@\d+\.configure\((-?\d+), (-?\d+),", read(self.log))]

    def acknowledged_sizes(self):
        """The sizes of the configures the program has acknowledged, as (width, height); (0, 0)
        leaves the size to it."""
        sizes, by_serial, acknowledged = None, {}, []
        for line in read(self.log).splitlines():
            if match := re.search(r"xdg_toplevel@\d+\.configure\((-?\d+), (-?\d+),", line):
                sizes = (int(match[1]), int(match[2]))
            elif match := re.search(r"] xdg_surface@\d+\.configure\((\d+)\)", line):
                by_serial[match[1]] = sizes
            elif match := re.search(r"-> xdg_surface@\d+\.ack_configure\((\d+)\)", line):
                acknowledged.append(by_serial.get(match[1]))
        return acknowledged

    def board(self, screen, compositor, seconds):
        """Where the board (its red square's corner) has settled on the screen; the test is
        skipped if the program could not run there, and fails if it runs unseen."""
        red = wait_for(lambda: screen.settled_block(DIM_RED, *SQUARE), seconds)
        if not red:
            if self.process.poll() is not None:
                raise Skip(f"the game cannot run on {compositor} here: {read(self.log)[-400:]}")
            check(False, f"the game's squares never appeared on the screen of {compositor}")
        return red

    def took_back(self, what, act, screen, board, own_sizes, undo="unset_maximized"):
        """After act(), which does what: any other size than its own the compositor offers is
        taken back with undo and none agreed to, the board (its red square's corner, on the
        screen) in its place, the program still running. What it was offered is printed."""
        before, sizes = self.requests(undo), len(self.configured_sizes())
        act()
        time.sleep(0.7)
        offered = [size for size in self.configured_sizes()[sizes:] if size not in own_sizes]
        check(not offered or self.requests(undo) > before,
              f"after {what} the program was offered {offered} and sent no {undo}")
        print(f"{what} offered the window {offered or 'no other size'}", file=sys.stderr)
        agreed = [size for size in self.acknowledged_sizes() if size not in own_sizes]
        check(not agreed, f"after {what} the program agreed to be drawn at {agreed}")
        where = screen.find_block(DIM_RED, *SQUARE)
        check(where == board, f"after {what} the board is at {where}, not in its place {board}")
        check(self.process.poll() is None,
              f"{what} ended the program with status {self.process.poll()}")

    def keyboard_entries(self):
        """How often one of its windows has been given the keyboard."""
        return sum(1 for line in read(self.log).splitlines()
                   if "wl_keyboard@" in line and ".enter(" in line)

    def wait_for_keys(self, entries):
        """Until its windows have been given the keyboard that many times."""
        return wait_for(lambda: self.keyboard_entries() >= entries, 5)

    def ended(self, seconds=5):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None


def test(session):
    need("Xvfb:xvfb", "weston:weston", "xdotool:xdotool", "cmake:cmake")
    program, entry_path = session.install(sys.argv[1])
    display = session.xvfb("1024x768", frame_buffer=True)
    runtime = session.folder("wayland")
    # No panel: its launcher would start a terminal if a click went astray.
    configuration = session.path("weston.ini")
    with open(configuration, "w") as file:
        file.write("[shell]\npanel-position=none\n")
    session.spawn(["weston", "--backend=x11-backend.so", "--use-pixman",
                   f"--config={configuration}", "--width=800", "--height=600",
                   f"--socket={SOCKET}", "--idle-time=0"],
                  session.environment(DISPLAY=display, XDG_RUNTIME_DIR=runtime),
                  log=session.path("weston.log"))
    if not wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 10):
        raise Skip(f"weston did not start: {read(session.path('weston.log'))}")
    screen = Screen(session)

    game = Game(session, program, runtime)
    red = wait_for(lambda: screen.find_block(DIM_RED, *SQUARE), 10)
    if not red:
        if "wayland" in read(game.log) and game.process.poll() is not None:
            raise Skip(f"the game cannot run on Wayland here: {read(game.log)[-400:]}")
        check(False, "the game's squares never appeared on weston's screen")
        return

    app_id = os.path.basename(entry_path)[:-len(".desktop")]
    check(f'set_app_id("{app_id}")' in read(game.log),
          f"the program did not give its Wayland app id as {app_id}, the desktop entry's name")
    check("set_min_size(425, 371)" in read(game.log) and "set_max_size(425, 371)" in read(game.log),
          "the program did not ask for a fixed 425 x 371 window")

    def undone(what, xdotool, asked, undo):
        """xdotool does what, which reaches the window as the request asked, and the program
        must take the state straight back with undo, the board staying in its place."""
        before = game.requests(undo)
        run(["xdotool", *xdotool], display)
        time.sleep(0.7)
        if asked:
            check(game.requests(asked) > 0, f"{what} did not reach the window as {asked}")
        check(game.requests(undo) > before, f"after {what} the program sent no {undo}")
        where = screen.find_block(DIM_RED, *SQUARE)
        check(where == red, f"after {what} the board is at {where}, not in its place {red}")
        check(game.process.poll() is None,
              f"{what} ended the program with status {game.process.poll()}")
        # Drawn with Qt's title bar and borders: 431 x 404.
        agreed = [size for size in game.acknowledged_sizes() if size not in ((0, 0), (431, 404))]
        check(not agreed, f"after {what} the program agreed to be drawn at {agreed}")

    button = (red[0] + MAXIMIZE_FROM_RED[0], red[1] + MAXIMIZE_FROM_RED[1])
    # weston follows the X pointer once it has come into its window from outside.
    undone("a click on the title bar's maximize button",
           ["mousemove", "--sync", "900", "700", "sleep", "0.1", "mousemove", "--sync",
            str(button[0]), str(button[1]), "sleep", "0.1", "click", "1"],
           "set_maximized", "unset_maximized")
    undone("weston's maximize shortcut", ["key", "super+shift+m"], None, "unset_maximized")
    undone("weston's full-screen shortcut", ["key", "super+shift+f"], None, "unset_fullscreen")

    # Ctrl+Q in the main window while the help is open, then in the help window.
    run(["xdotool", "key", "F1"], display)
    check(wait_for(lambda: 'set_title("Help")' in read(game.log), 5), "F1 opened no help window")
    # A click on a square before Restart changes nothing, but gives the main window the keys.
    run(["xdotool", "mousemove", "--sync", str(red[0] + 50), str(red[1] + 50), "click", "1",
         "key", "ctrl+q"], display)
    status = game.ended()
    check(status == 0, f"Ctrl+Q in the main window with the help open left the program "
                       f"{status}, not ended with status 0")

    game = Game(session, program, runtime)
    red = wait_for(lambda: screen.find_block(DIM_RED, *SQUARE), 10)
    if check(red, "the game's squares did not appear a second time"):
        run(["xdotool", "mousemove", "--sync", str(red[0] + 50), str(red[1] + 50), "click", "1"],
            display)
        time.sleep(0.3)
        entries = game.keyboard_entries()
        run(["xdotool", "key", "F1"], display)
        check(wait_for(lambda: 'set_title("Help")' in read(game.log), 5),
              "F1 opened no help window the second time")
        check(game.wait_for_keys(entries + 1), "the help window was not given the keyboard")
        run(["xdotool", "key", "ctrl+q"], display)
        status = game.ended()
        check(status == 0, f"Ctrl+Q in the help window left the program {status}, not ended "
                           f"with status 0")


if __name__ == "__main__":
    main(test)
