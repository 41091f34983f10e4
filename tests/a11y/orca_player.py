#!/usr/bin/python3
"""Plays the game as a blind listener would with Orca: it knows only the words Orca says, and
answers each level with a human pause, by keys through the X server (xdotool), as a player's
keys come.
    orca_player.py PROGRAM

Two games. The first at the start-up speed, answered as soon as Orca has the turn's words: there
the speech lags behind the flashes, and each first arrow of an answer must cut short what is
still queued (speech-dispatcher receives a cancel). The second at speed 3, answered once the
turn is heard (speech-dispatcher starts saying it), for ten levels: the speech keeps up. F3 then
says which level is playing, pressed twice cuts its own words short, says how much of the turn
is done, once; a wrong arrow ends the game with the score and the rating.

Run it beside Orca (with_orca.sh): it reads ORCA_LOG and SPEECHD_LOG. Exits 0 when every check
held, 1 when one failed.
"""

import os
import re
import subprocess
import sys
import time

WORDS = ["Red", "Blue", "Yellow", "Green"]
ARROWS = ["Up", "Right", "Down", "Left"]
# A listener's pause before answering, and between the presses of an answer.
REACTION = 0.5
BETWEEN = 0.3
LEVELS = 10

ORCA_LINE = re.compile(r" - SPEECH OUTPUT: '(.*?)'(?:\{|\s|$)")
SPEECHD_TIME = re.compile(r"^\[(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4}) : (\d+)\] speechd:")
INCOMING = re.compile(r"Incoming text: \|(.*)\|")
CANCEL = re.compile(r"DATA:\|CANCEL\b")
MARK = re.compile(r"<[^>]*>")

failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr, flush=True)
    return holds


def without_full_stop(words):
    """Orca ends what it speaks with a full stop where the text has none."""
    words = words.strip()
    return words[:-1] if words.endswith(".") else words


class Log:
    """A log read as it grows, parsed line by line."""

    def __init__(self, path, parse):
        self.path, self.parse, self.offset, self.entries, self.rest = path, parse, 0, [], ""

    def read(self):
        try:
            with open(self.path, errors="replace") as log:
                log.seek(self.offset)
                chunk = log.read()
                self.offset = log.tell()
        except FileNotFoundError:
            return self.entries
        lines = (self.rest + chunk).split("\n")
        self.rest = lines.pop()
        for line in lines:
            entry = self.parse(line)
            if entry is not None:
                self.entries.append(entry)
        return self.entries


def orca_entry(line):
    """What Orca handed to speech-dispatcher."""
    match = ORCA_LINE.search(line)
    return without_full_stop(match.group(1)) if match else None


def speechd_entry(line):
    """(time, 'text', words) as speech-dispatcher starts saying them, or (time, 'cancel', None)."""
    match = SPEECHD_TIME.search(line)
    if not match:
        return None
    moment = time.mktime(time.strptime(match.group(1), "%a %b %d %H:%M:%S %Y"))
    moment += int(match.group(2)) / 1e6
    if CANCEL.search(line):
        return (moment, "cancel", None)
    incoming = INCOMING.search(line)
    if incoming:
        return (moment, "text", without_full_stop(MARK.sub("", incoming.group(1))))
    return None


orca = Log(os.environ["ORCA_LOG"], orca_entry)
speechd = Log(os.environ["SPEECHD_LOG"], speechd_entry)


def press(key):
    subprocess.run(["xdotool", "key", key], check=True)


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def orca_says(words, start, seconds):
    """The index at which Orca first says the words, from index start on, or None."""
    found = []

    def said():
        lines = orca.read()
        found[:] = [i for i in range(start, len(lines)) if lines[i] == words]
        return bool(found)

    return found[0] if wait_for(said, seconds) else None


def speechd_says(words):
    """The moments speech-dispatcher started saying the words."""
    return [at for at, kind, said in speechd.read() if kind == "text" and said == words]


def spoken_since(moment):
    """What speech-dispatcher began or cancelled from the moment on, in its log's order, which a
    loaded machine does not change."""
    return [(kind, said) for at, kind, said in speechd.read() if at >= moment]


def cut_short_then_said(words, moment):
    """Whether, from the moment on, what speech-dispatcher began first was cancelled before it
    began the words."""
    since = spoken_since(moment)
    if ("text", words) not in since:
        return False
    said = since.index(("text", words))
    began = next(i for i, (kind, _) in enumerate(since) if kind == "text")
    return began < said and ("cancel", None) in since[began + 1:said]


def cancelled_after(moment):
    return any(kind == "cancel" and moment <= at <= moment + BETWEEN
               for at, kind, _ in speechd.read())


def game_over(start):
    return next((line for line in orca.read()[start:] if "You scored" in line), None)


def answer(level, start, heard):
    """Waits for the turn, then presses the colours Orca said from index start on. With heard,
    only once speech-dispatcher has begun to say the heard-th "Your go". Returns the index to read
    the next level's words from and the moment of the first arrow; None if the game ended."""
    wait_for(lambda: "Your go" in orca.read()[start:] or game_over(start), 30)
    if game_over(start):
        return None
    turn = orca_says("Your go", start, 0)
    if not check(turn is not None,
                 f"Orca says 'Your go' at level {level}; it said {orca.read()[start:]}"):
        return None
    colours = [line for line in orca.read()[start:turn] if line in WORDS]
    if not check(len(colours) == level,
                 f"Orca says the {level} flashes of level {level}, not {colours}"):
        return None
    if heard:
        check(wait_for(lambda: len(speechd_says("Your go")) >= heard, 10),
              f"speech-dispatcher says 'Your go' at level {level}")
    time.sleep(REACTION)
    first = time.time()
    for colour in colours:
        press(ARROWS[WORDS.index(colour)])
        time.sleep(BETWEEN)
    return len(orca.read()), first


def start_up_speed_game():
    """Answered from Orca's words as soon as they are there: each first arrow cuts the queue. The
    time to answer is short here, and a listener may be too slow for it: the game may end."""
    start = len(orca.read())
    press("F2")
    answers = 0
    for level in (1, 2, 3):
        answered = answer(level, start, heard=0)
        if answered is None:
            break
        start, first = answered
        answers += 1
        check(wait_for(lambda: cancelled_after(first), 2),
              f"speech-dispatcher gets a cancel on the first arrow of level {level}")
        if game_over(start):
            break
    check(answers > 0, "a turn is answered at the start-up speed")


def set_speed(speed):
    start = len(orca.read())
    press("shift+Tab")
    if not check(orca_says("Speed, 1 to 20 text", start, 5) is not None,
                 f"Shift+Tab reaches the speed box, named in words: {orca.read()[start:]}"):
        return False
    press("ctrl+a")
    press(speed)
    start = len(orca.read())
    press("Return")
    return check(orca_says("Board", start, 5) is not None, "Return hands the keys to the board")


def slow_game():
    """Ten levels at speed 3, answered once heard; then the status key, and a wrong arrow."""
    start = len(orca.read())
    press("F2")
    for level in range(1, LEVELS + 1):
        before = start
        answered = answer(level, start, heard=len(speechd_says("Your go")) + 1)
        if not check(answered is not None,
                     f"level {level} at speed 3 is answered, not '{game_over(before)}'"):
            return
        start, _ = answered
    print(f"orca player: {LEVELS} levels answered at speed 3", file=sys.stderr, flush=True)

    # Pressed twice during the playback, the status key cuts its own words short: copies never
    # pile up.
    level = LEVELS + 1
    playing = f"Level {level} playing"
    first = time.time()
    press("F3")
    time.sleep(0.2)
    press("F3")
    check(orca_says(playing, start, 5) is not None, f"F3 says '{playing}'")
    check(wait_for(lambda: cut_short_then_said(playing, first), 5),
          "the second F3 cuts the first short")
    # Once the playback's words follow, the status has been said once: copies never pile up.
    wait_for(lambda: spoken_since(first)[-1:] != [("text", playing)], 5)
    check(spoken_since(first).count(("text", playing)) == 1,
          f"'{playing}' is said once for two F3s")
    turn = orca_says("Your go", start, 30)
    if not check(turn is not None, f"the turn opens at level {level}"):
        return
    time.sleep(REACTION)
    done = f"Your go, 0 of {level} done"
    press("F3")
    check(orca_says(done, turn, 5) is not None, f"F3 says '{done}'")
    time.sleep(1.5)
    check(orca.read().count(done) == 1 and len(speechd_says(done)) == 1,
          f"'{done}' is said once, not {len(speechd_says(done))} times")

    colours = [line for line in orca.read()[start:turn] if line in WORDS]
    wrong = (WORDS.index(colours[0]) + 1) % 4 if colours else 0
    after = len(orca.read())
    press(ARROWS[wrong])
    score = f"No!!  You scored {LEVELS}. Try again to repeat the sequence"
    check(orca_says(score, after, 5) is not None, f"the wrong arrow says '{score}'")
    check(orca_says("You're quite good at this", after, 5) is not None, "then the rating")


def run():
    # The window is up, its board has the keys, and Orca has said so.
    if not check(orca_says("Board", 0, 20) is not None,
                 f"Orca says the board has the focus: {orca.read()}"):
        return 1
    # The game takes a speed once its start-up has finished, a moment after the window shows.
    time.sleep(1)
    start_up_speed_game()
    if failures or not set_speed("3"):
        return 1
    slow_game()
    return 1 if failures else 0


def main():
    environment = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_QPA_PLATFORM="xcb")
    output_path = os.path.join(os.environ["WORK"], "program.log")
    with open(output_path, "w") as output:
        program = subprocess.Popen([sys.argv[1]], env=environment, stdout=output,
                                   stderr=subprocess.STDOUT)
    began = time.monotonic()
    try:
        status = run()
    finally:
        program.terminate()
        program.wait(10)
    if status:
        with open(output_path) as output:
            print("--- the program's output:", output.read(), sep="\n", file=sys.stderr)
        print("--- Orca said last:", orca.read()[-40:], file=sys.stderr)
    print(f"orca player: {len(failures)} checks failed in {time.monotonic() - began:.0f} s",
          file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
