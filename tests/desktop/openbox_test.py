"""The installed game under openbox on a private Xvfb, in what only a full desktop shows. Started
as a launcher starts a desktop entry (DESKTOP_STARTUP_ID set to an id the launcher has announced
with an xdg startup-notification "new:" message), the window carries that id in _NET_STARTUP_ID
and the launch is ended with a "remove:" message once the window is up. On a screen with room
on neither side of the centred board, the help window opens where it covers least of it.

    openbox_test.py BUILD_DIR
"""

import re
import sys
import time

from desktop_session import X11, Skip, check, main, need, wait_for

try:
    from Xlib import X, display as xdisplay, protocol
except ImportError:
    xdisplay = None

STARTUP_ID = "korvelin-launcher-4242_TIME12345"


def server_time(display, window):
    """The X server's time, as a launcher has it from the click that starts a program: read off
    a change to a property of the window, which must select PropertyChangeMask."""
    stamp = display.intern_atom("KORVELIN_TIME")
    window.change_property(stamp, stamp, 8, b"")
    display.flush()
    while True:
        event = display.next_event()
        if event.type == X.PropertyNotify and event.atom == stamp:
            return event.time


class StartupMessages:
    """xdg startup-notification messages on a display: ClientMessages to the root window, a
    _NET_STARTUP_INFO_BEGIN and then _NET_STARTUP_INFO pieces of 20 bytes each, ended by a NUL,
    put together per sending window."""

    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self.begin = self.display.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.display.intern_atom("_NET_STARTUP_INFO")
        self.sender = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.pieces = {}
        self.messages = []

    def now(self):
        return server_time(self.display, self.root)

    def send(self, text):
        data = text.encode() + b"\0"
        for start in range(0, len(data), 20):
            piece = data[start:start + 20].ljust(20, b"\0")
            event = protocol.event.ClientMessage(
                window=self.sender, client_type=self.begin if start == 0 else self.more,
                data=(8, piece))
            self.root.send_event(event, event_mask=X.PropertyChangeMask)
        self.display.flush()

    def read(self):
        """The messages that have come, in order."""
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            key = event.window.id
            if event.client_type == self.begin:
                self.pieces[key] = b""
            self.pieces[key] = self.pieces.get(key, b"") + bytes(event.data[1])
            if b"\0" in self.pieces[key]:
                self.messages.append(self.pieces.pop(key).split(b"\0")[0].decode())
        return self.messages

    def ended(self, startup_id):
        """A "remove:" message for that id has come; its ID may be quoted or not."""
        for message in self.read():
            kind, _, rest = message.partition(":")
            found = re.search(r'(?:^|\s)ID=("(?:[^"\\]|\\.)*"|\S+)', rest)
            if kind == "remove" and found and found[1].strip('"') == startup_id:
                return True
        return False


def test_launch(session, program):
    display = session.xvfb("1600x1024")
    session.openbox(display)
    x11 = X11(display)
    messages = StartupMessages(display)
    messages.send(f'new: ID="{STARTUP_ID}" NAME="Korvelin" SCREEN=0 BIN="korvelin"')
    session.spawn([program], session.environment(DISPLAY=display, QT_QPA_PLATFORM="xcb",
                                                 DESKTOP_STARTUP_ID=STARTUP_ID),
                  log=session.path("game-launch.log"))
    started = time.monotonic()
    ended = wait_for(lambda: messages.ended(STARTUP_ID), 10, step=0.005)
    took = round((time.monotonic() - started) * 1000)
    # Ended once the window is up: by then it is shown.
    shown = x11.windows("Korvelin")
    check(ended, f"the launch was never ended with a remove: message; seen {messages.read()}")
    check(not ended or shown, "the launch was ended before the game's window was shown")
    if ended:
        print(f"openbox: the launch was ended {took} ms after the program started",
              file=sys.stderr)
    window = x11.window("Korvelin")
    if check(window, "the game's window never appeared"):
        startup_id = x11.property(window, "_NET_STARTUP_ID")
        check(startup_id == f'"{STARTUP_ID}"',
              f"the window carries the startup id {startup_id}, not the launch's {STARTUP_ID}")


def covered(frame, board):
    """How much of the board the frame covers, in pixels."""
    across = [max(0, min(frame[i] + frame[i + 2], board[i] + board[i + 2]) -
                  max(frame[i], board[i])) for i in (0, 1)]
    return across[0] * across[1]


def least_covered(size, board, area):
    """The least of the board a frame of that size anywhere on the area can cover: its width
    across the board times its height across it, each found on its own."""
    least = []
    for i in (0, 1):
        least.append(min(
            max(0, min(start + size[i], board[i] + board[i + 2]) - max(start, board[i]))
            for start in range(area[i], area[i] + area[i + 2] - size[i] + 1)))
    return least[0] * least[1]


def test_help_on_small_screen(session, program):
    display = session.xvfb("800x600")
    session.openbox(display)
    x11 = X11(display)
    session.spawn([program], session.environment(DISPLAY=display, QT_QPA_PLATFORM="xcb"),
                  log=session.path("game-small.log"))
    window = x11.window("Korvelin")
    if not check(window, "the game's window never appeared on the 800 x 600 screen"):
        return
    wait_for(lambda: x11.frame(window), 3)
    time.sleep(0.3)
    check(x11.activate_and_type(window, "F1"), "xdotool could not press F1")
    help_window = x11.window("Help")
    if not check(help_window, "F1 brought up no help window on the 800 x 600 screen"):
        return
    wait_for(lambda: x11.frame(help_window), 3)
    time.sleep(0.3)
    help_frame, board, area = x11.frame(help_window), x11.client(window), x11.work_area()
    if not check(help_frame and board and area, "no frame, board or work area on 800 x 600"):
        return
    least = least_covered(help_frame[2:], board, area)
    check(area[0] <= help_frame[0] and help_frame[0] + help_frame[2] <= area[0] + area[2]
          and area[1] <= help_frame[1] and help_frame[1] + help_frame[3] <= area[1] + area[3]
          and covered(help_frame, board) <= least,
          f"on 800 x 600 the help window, frame included, is at {help_frame}, covering "
          f"{covered(help_frame, board)} px of the board {board}, where it could cover {least} "
          f"on the work area {area}")


def test(session):
    need("Xvfb:xvfb", "openbox:openbox", "wmctrl:wmctrl", "xprop:x11-utils",
         "xwininfo:x11-utils", "xdotool:xdotool", "cmake:cmake")
    if xdisplay is None:
        raise Skip("this test needs the Debian package python3-xlib")
    program, _ = session.install(sys.argv[1])
    test_launch(session, program)
    test_help_on_small_screen(session, program)


if __name__ == "__main__":
    main(test)
