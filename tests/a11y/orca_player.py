#!/usr/bin/python3
"""Starts the game and plays it by keys, as a blind player would with Orca, then reads Orca's debug
log to check what Orca said, in the order it said it.
    orca_player.py PROGRAM

The keys go through the X server (xdotool), so Orca hears them as it hears a player's. The
sequence is followed through AT-SPI, by the squares' checked state, never from Orca's words.
Two levels are answered, the status key is pressed once, then a wrong arrow ends the game.

Orca's log shows what Orca handed to speech-dispatcher, in order, not when it was heard.

Run it beside Orca (with_orca.sh), in a process of its own: pyatspi stays bound to the first
D-Bus session it meets. Exits 0 when every check held, 1 when one failed, 77 (skipped) without
pyatspi.
"""

import os
import re
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print(f"orca test skipped: {error} (Debian package python3-pyatspi)", file=sys.stderr)
    sys.exit(77)

SPEED = "2"
WORDS = ["Red", "Blue", "Yellow", "Green"]
ARROWS = ["Up", "Right", "Down", "Left"]
YOUR_GO = "Your go..."
GAME_OVER = "No!!  You scored 2. Try again to repeat the sequence."
RATING = "Try again."
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\{|\s|$)")

failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr, flush=True)
    return holds


def pump_until(condition, seconds):
    """Runs the event loop until the condition holds; False if it does not within the time."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        context.iteration(True)
    return True


def press(key):
    subprocess.run(["xdotool", "key", key], check=True)


def active_window():
    named = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                           text=True)
    return named.stdout.strip()


def spoken():
    """Everything Orca has spoken so far, in order."""
    with open(os.environ["ORCA_LOG"], errors="replace") as log:
        return [match.group(1) for match in map(SPOKEN.search, log) if match]


def quiet(seconds):
    """Waits until Orca has spoken nothing new for a while; the number of lines spoken."""
    count, since = len(spoken()), time.monotonic()
    while time.monotonic() - since < seconds:
        pump_until(lambda: False, 0.1)
        if len(spoken()) != count:
            count, since = len(spoken()), time.monotonic()
    return count


def said(text, words):
    """Orca ends what it speaks with a full stop where the text has none."""
    return text == words or text == words + "."


def find_window(seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "Korvelin":
                for window in application:
                    if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                        return window
        time.sleep(0.1)
    return None


class Game:
    """The window's controls on AT-SPI, and the events the player's tools would notice."""

    def __init__(self, window):
        controls = list(window)
        named = {control.name: control for control in controls}
        self.squares = [named[name] for name in
                        ("Red, top", "Blue, right", "Yellow, bottom", "Green, left")]
        self.board = named["Board"]
        self.speed = next(c for c in controls if "EditableText" in c.get_interfaces())
        origin = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

        def at(control, x, y):
            box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return (box.x - origin.x, box.y - origin.y) == (x, y)

        self.status = next(c for c in controls if c.getRole() == pyatspi.ROLE_LABEL and
                           at(c, 16, 16))
        # The squares lit since the last turn opened, and those lit before each turn.
        self.lit = []
        self.lit_by_turn = []
        self.statuses = []
        self.focused = []
        paths = {square.path: index for index, square in enumerate(self.squares)}

        def on_checked(event):
            if event.source.path in paths and event.detail1 == 1:
                self.lit.append(paths[event.source.path])

        def on_name(event):
            if event.source.path == self.status.path:
                self.statuses.append(event.source.name)
                if self.statuses[-1] == YOUR_GO:
                    self.lit_by_turn.append(self.lit)
                    self.lit = []

        def on_focus(event):
            if event.detail1 == 1:
                self.focused.append(event.source.name)

        pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")
        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

    def speed_text(self):
        return self.speed.queryText().getText(0, -1)

    def has_focus(self, control):
        return control.getState().contains(pyatspi.STATE_FOCUSED)


def set_speed(game):
    """Types the speed into the box, once the window acts on it: an out-of-range 0 snaps back to
    5 as soon as the start-up has finished."""
    press("shift+Tab")
    if not check(pump_until(lambda: game.has_focus(game.speed), 5),
                 "Shift+Tab reaches the speed box"):
        return False
    deadline = time.monotonic() + 10
    while True:
        press("ctrl+a")
        press("0")
        if pump_until(lambda: game.speed_text() == "5", 0.5):
            break
        if not check(time.monotonic() < deadline, "the speed box snaps 0 back to 5"):
            return False
    press("ctrl+a")
    press(SPEED)
    press("Return")
    return (check(pump_until(lambda: game.speed_text() == SPEED, 2),
                  f"the speed box reads {SPEED}, not {game.speed_text()!r}") and
            check(pump_until(lambda: game.has_focus(game.board), 2),
                  "Return hands the keys back to the board"))


def play(game, start):
    """F2, two levels answered, the status key during the third, then a wrong arrow. Returns what
    Orca should have said, in order, from its line start on."""
    expected = []
    game.lit.clear()
    game.lit_by_turn.clear()
    game.statuses.clear()
    game.focused.clear()
    press("F2")
    for level in (1, 2, 3):
        if not check(pump_until(lambda: game.statuses.count(YOUR_GO) == level, 15),
                     f"the turn opens at level {level}; statuses seen {game.statuses}"):
            return None
        # The flashes are the last squares lit before the turn opened: the opening chase's four
        # before the first level, the presses that answered it before every other.
        lit = game.lit_by_turn[level - 1]
        shown = lit[-level:]
        if level == 1:
            check(lit == [0, 1, 2, 3] + shown, f"the chase, then one flash: {lit}")
        if not check(len(shown) == level, f"{level} flashes seen at level {level}: {lit}"):
            return None
        expected += [WORDS[square] for square in shown] + [YOUR_GO]
        if level < 3:
            for square in shown:
                press(ARROWS[square])
    press("F3")
    expected.append(YOUR_GO)
    # Orca has queued the status key's words before the game ends.
    pump_until(lambda: len(spoken()) >= start + len(expected), 3)
    press(ARROWS[(shown[0] + 1) % 4])
    expected += [GAME_OVER, RATING]
    check(pump_until(lambda: game.status.name == GAME_OVER, 3),
          f"the wrong arrow ends the game: the status reads {game.status.name!r}")
    return expected


def run():
    GLib.timeout_add(20, lambda: True)
    window = find_window(20)
    if not check(window is not None, "the application 'Korvelin' shows a window on AT-SPI"):
        return 1
    game = Game(window)
    # The window manager hands the new window the keyboard.
    if not check(pump_until(lambda: active_window() == "Korvelin" and game.has_focus(game.board),
                            10), "the window is active with the focus on the board"):
        return 1
    if not set_speed(game):
        return 1
    # What Orca says of the speed box and the board is done with before the game starts.
    start = quiet(1)
    expected = play(game, start)
    if expected is None:
        return 1
    pump_until(lambda: len(spoken()) >= start + len(expected), 5)
    heard = spoken()[start:]
    print("Orca said, after F2:", heard, file=sys.stderr)
    matched = len(heard) == len(expected) and all(map(said, heard, expected))
    check(matched, f"Orca said {heard}, expected {expected}")
    check(game.has_focus(game.board), "the board still has the focus")
    check(game.focused == [], f"nothing took the focus during the game: {game.focused}")
    return 1 if failures else 0


def main():
    environment = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_QPA_PLATFORM="xcb")
    output_path = os.path.join(os.environ["WORK"], "program.log")
    with open(output_path, "w") as output:
        program = subprocess.Popen([sys.argv[1]], env=environment, stdout=output,
                                   stderr=subprocess.STDOUT)
    try:
        status = run()
    finally:
        program.terminate()
        program.wait(10)
    if status:
        with open(output_path) as output:
            print("--- the program's output:", output.read(), sep="\n", file=sys.stderr)
    print(f"orca player: {len(failures)} checks failed", file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
