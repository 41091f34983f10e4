#!/usr/bin/python3
"""Plays the running game through AT-SPI, as a screen reader user would: reads every control's
name and role, follows the flashes by the squares' checked state, answers through the squares'
press action and reads the status and rating labels by their names.

Exits 0 when every check held, 1 when one failed. Run it inside the D-Bus session the program
uses, in a process of its own: pyatspi stays bound to the first session it meets.
"""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

RED, BLUE, YELLOW, GREEN = range(4)
SQUARES = [
    ("Red, top", "Up arrow"),
    ("Blue, right", "Right arrow"),
    ("Yellow, bottom", "Down arrow"),
    ("Green, left", "Left arrow"),
]
YOUR_GO = "Your go..."
TOO_SLOW = "Too slow!!  You scored 0. Try again to repeat the sequence."
WRONG_AT_THREE = "No!!  You scored 2. Try again to repeat the sequence."
RATING_AT_TWO = "Try again."

checks = 0
failures = []


def check(holds, what):
    global checks
    checks += 1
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


def pause(seconds):
    pump_until(lambda: False, seconds)


class Board:
    """The window's controls as AT-SPI shows them, and the events they send."""

    def __init__(self, window):
        self.window = window
        self.controls = list(window)
        self.squares = [self.named(name, pyatspi.ROLE_PUSH_BUTTON) for name, _ in SQUARES]
        self.restart = self.named("Restart", pyatspi.ROLE_PUSH_BUTTON)
        self.named("Help", pyatspi.ROLE_LINK)
        self.speed = next((c for c in self.controls
                           if c.name == "Speed, 1 to 20" and "EditableText" in c.get_interfaces()),
                          None)
        # The two labels whose text changes are told apart by where they lie in the window.
        self.status = self.label_at(16, 16, 129, 97)
        self.rating = self.label_at(16, 336, 401, 33)
        # (square, lit) in the order the state changes arrived.
        self.presses = []
        # (label, name) for each name change of a label, the name read when the event came.
        self.names = []
        self.speed_edits = 0

    def named(self, name, role):
        found = [c for c in self.controls if c.name == name]
        check(len(found) == 1, f"one control named {name!r}, found {len(found)}")
        if found:
            check(found[0].getRole() == role,
                  f"{name!r} is a {Atspi.role_get_name(role)}, not a {found[0].getRoleName()}")
            return found[0]
        return None

    def label_at(self, x, y, width, height):
        origin = self.window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for control in self.controls:
            box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if (box.x - origin.x, box.y - origin.y, box.width, box.height) == (x, y, width, height):
                check(control.getRole() == pyatspi.ROLE_LABEL,
                      f"the control at {x},{y} is a label, not a {control.getRoleName()}")
                return control
        check(False, f"a label at {x},{y} of {width}x{height}")
        return None

    def listen(self):
        paths = {square.path: index for index, square in enumerate(self.squares) if square}
        labels = {label.path: label for label in (self.status, self.rating) if label}

        def lit(event):
            if event.source.path in paths:
                self.presses.append((paths[event.source.path], event.detail1 == 1))

        def renamed(event):
            if event.source.path in labels:
                self.names.append((labels[event.source.path], event.source.name))

        def edited(event):
            if self.speed and event.source.path == self.speed.path:
                self.speed_edits += 1

        pyatspi.Registry.registerEventListener(edited, "object:text-changed")
        pyatspi.Registry.registerEventListener(lit, "object:state-changed:checked")
        pyatspi.Registry.registerEventListener(renamed, "object:property-change:accessible-name")

    def statuses(self):
        return [name for label, name in self.names if label == self.status]

    def ratings(self):
        return [name for label, name in self.names if label == self.rating]

    def lit(self):
        return [square for square, on in self.presses if on]

    def set_speed(self, text):
        self.speed.queryEditableText().setTextContents(text)
        return self.speed.queryText().getText(0, -1)

    def wait_until_ready(self):
        """The speed box acts on its text once the start-up has finished: an out-of-range speed
        then snaps back to 5. Its text events show that the program now sends events here."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.set_speed("0") == "5" and pump_until(lambda: self.speed_edits > 0, 0.1):
                return True
            pause(0.1)
        return False


def press(control):
    actions = control.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if check("Press" in names, f"{control.name!r} offers a press action, it has {names}"):
        actions.doAction(names.index("Press"))


def find_windows(seconds):
    """The program's windows, once it has shown one; None if it never does."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "Korvelin":
                windows = [child for child in application if child is not None]
                if any(w.getState().contains(pyatspi.STATE_SHOWING) for w in windows):
                    return windows
        time.sleep(0.1)
    return None


def check_names_and_roles(board):
    check(board.window.name == "Korvelin", f"the window is named {board.window.name!r}")
    for square, (name, key) in zip(board.squares, SQUARES):
        if square:
            check(key in square.description,
                  f"{name!r} names its key: its description is {square.description!r}")
    if check(board.speed is not None, "an editable text named 'Speed, 1 to 20'"):
        check(board.speed.getRole() == pyatspi.ROLE_TEXT,
              f"the speed box is a text, not a {board.speed.getRoleName()}")
        check(board.speed.queryText().getText(0, -1) == "5", "the speed box starts at 5")
    for label in (board.status, board.rating):
        if label:
            check(label.name == "", f"a label starts empty, not {label.name!r}")


def time_out_at_speed_20(board):
    """The first flash can be followed by the checked state; an unanswered turn ends the game."""
    check(board.set_speed("20") == "20", "the speed box takes 20 through EditableText")
    board.presses.clear()
    board.names.clear()
    press(board.restart)
    if not check(pump_until(lambda: YOUR_GO in board.statuses(), 5),
                 f"the status reads {YOUR_GO!r} after Restart; names seen: {board.statuses()}"):
        return
    # The opening chase lights each square in turn, then the first flash of the sequence.
    lit = board.lit()
    check(len(lit) == 5 and lit[:4] == [RED, BLUE, YELLOW, GREEN],
          f"state-changed:checked for the chase and one flash before the turn, saw {lit}")
    if lit:
        check(pump_until(lambda: board.presses[-1] == (lit[-1], False), 2),
              f"the flashed square is no longer checked at the turn: {board.presses}")
    if check(pump_until(lambda: TOO_SLOW in board.statuses(), 5),
             f"the unanswered turn times out; names seen: {board.statuses()}"):
        check(board.statuses()[-1] == TOO_SLOW and board.status.name == TOO_SLOW,
              f"the status reads {TOO_SLOW!r}, not {board.status.name!r}")
    check(board.ratings() == [] and board.rating.name == "",
          f"no rating for a score of 0, saw {board.ratings()}")


def score_two_at_speed_10(board):
    """Follows the flashes and answers through the press action: two levels right, one wrong."""
    check(board.set_speed("10") == "10", "the speed box takes 10 through EditableText")
    board.presses.clear()
    board.names.clear()
    press(board.restart)
    check(pump_until(lambda: "" in board.statuses(), 2),
          f"Restart clears the status; names seen: {board.statuses()}")
    for level in (1, 2, 3):
        if not check(pump_until(lambda: board.statuses().count(YOUR_GO) == level, 5),
                     f"the status reads {YOUR_GO!r} at level {level}; seen: {board.statuses()}"):
            return
        shown = board.lit()[-level:]
        if not check(len(shown) == level, f"{level} flashes seen at level {level}: {shown}"):
            return
        if level < 3:
            for square in shown:
                press(board.squares[square])
        else:
            press(board.squares[(shown[0] + 1) % 4])
    check(pump_until(lambda: WRONG_AT_THREE in board.statuses(), 2),
          f"a wrong square at level 3 ends the game; names seen: {board.statuses()}")
    check(board.status.name == WRONG_AT_THREE, f"the status reads {board.status.name!r}")
    check(pump_until(lambda: RATING_AT_TWO in board.ratings(), 2),
          f"the rating label is renamed {RATING_AT_TWO!r}; seen: {board.ratings()}")
    check(board.rating.name == RATING_AT_TWO, f"the rating reads {board.rating.name!r}")

    board.names.clear()
    press(board.restart)
    check(pump_until(lambda: "" in board.ratings(), 2),
          f"Restart clears the rating; names seen: {board.ratings()}")


def main():
    # Wakes the event loop now and then, so every wait notices its deadline.
    GLib.timeout_add(20, lambda: True)

    windows = find_windows(15)
    if not check(windows is not None, "the application 'Korvelin' shows a window on AT-SPI"):
        return 1
    if not check(len(windows) == 1, f"one window, found {len(windows)}"):
        return 1
    board = Board(windows[0])
    check_names_and_roles(board)
    if failures:
        return 1
    board.listen()
    if not check(board.wait_until_ready(), "the speed box snaps an out-of-range 0 back to 5"):
        return 1
    time_out_at_speed_20(board)
    score_two_at_speed_10(board)
    print(f"at-spi client: {checks} checks, {len(failures)} failed", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
