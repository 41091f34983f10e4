#!/usr/bin/python3
"""Measures what a listener hears with Orca at its default rate, one game at each speed, and
prints a table: how long after each flash its colour begins to be said (median and maximum),
the least margin between the end of a level's last word ("Your go") and the time-out, and the
furthest level a listener who answers only what was heard reaches.
    listen.py PROGRAM [LEVELS]

Run it beside Orca (with_orca.sh), as scripts/listen does.

The listener waits until the turn has been said, pauses, and presses the colours it heard. Every
time is read off one recording of the sink "mix" (with_orca.sh): the game's sound on its right
channel, the speech on its left, so flashes and words are on one clock. speech-dispatcher's log
says which words each stretch of speech is.
"""

import os
import re
import statistics
import subprocess
import sys
import threading
import time
import warnings

with warnings.catch_warnings():
    # Python 3.11 has it, and nothing else reads 16-bit samples this quickly without numpy.
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_player as player  # noqa: E402

# Words compared without trailing dots, spelt out or not, so that a turn said as "Your go..."
# ("Your go dot dot dot") counts too.
player.without_full_stop = lambda words: re.sub(r"(\s*dot)*$", "", words.strip().rstrip("."))

RATE = 44100
BLOCK = RATE // 200  # 5 ms of samples
# Speed box text, then (flash period, light time, time-out) in ms. The start-up row is the game
# as it starts, before any speed is typed.
SPEEDS = [
    ("start-up", None, (420, 105, 1040)),
    ("5", "5", (420, 210, 1470)),
    ("4", "4", (525, 262, 1838)),
    ("3", "3", (700, 350, 2450)),
    ("2", "2", (1050, 525, 3675)),
]


class Recording:
    """The sink's monitor, read as it comes; each 5 ms block's loudness per channel, with the
    moment it arrived."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["parec", "-d", "mix.monitor", "--format=s16le", f"--rate={RATE}", "--channels=2",
             "--raw", "--latency-msec=10"], stdout=subprocess.PIPE)
        self.left, self.right, self.ends = [], [], []
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        rest = b""
        while True:
            chunk = self.process.stdout.read1(65536)
            if not chunk:
                return
            arrived = time.time()
            data = rest + chunk
            whole = len(data) // (BLOCK * 4) * BLOCK * 4
            rest = data[whole:]
            blocks = whole // (BLOCK * 4)
            for index in range(blocks):
                frames = data[index * BLOCK * 4:(index + 1) * BLOCK * 4]
                self.left.append(audioop.max(audioop.tomono(frames, 2, 1, 0), 2))
                self.right.append(audioop.max(audioop.tomono(frames, 2, 0, 1), 2))
            # The wall-clock moment each block ends: the last one just now.
            for index in range(blocks):
                self.ends.append(arrived - (blocks - 1 - index) * BLOCK / RATE)

    def stop(self):
        self.process.terminate()
        self.process.wait(5)

    def moment(self, block):
        return self.ends[block] - BLOCK / RATE

    def block_at(self, moment):
        low, high = 0, len(self.ends)
        while low < high:
            middle = (low + high) // 2
            if self.ends[middle] < moment:
                low = middle + 1
            else:
                high = middle
        return low

    def onsets(self, channel, quiet_blocks, threshold=300):
        """Blocks where sound starts after at least quiet_blocks of silence."""
        found, silent = [], quiet_blocks
        for block, level in enumerate(channel):
            if level >= threshold:
                if silent >= quiet_blocks:
                    found.append(block)
                silent = 0
            else:
                silent += 1
        return found

    def end_of_sound(self, channel, block, quiet_blocks=30, threshold=300):
        """The block where the sound from block on falls silent for quiet_blocks."""
        silent = 0
        for index in range(block, len(channel)):
            silent = silent + 1 if channel[index] < threshold else 0
            if silent >= quiet_blocks:
                return index - quiet_blocks + 1
        return len(channel)


def play(levels):
    """One game, answered as heard: [(level, moment the turn began to be said, press moments)]
    for each level answered in time."""
    played = []
    start = len(player.orca.read())
    player.press("F2")
    for level in range(1, levels + 1):
        heard = len(player.speechd_says("Your go"))
        turn = player.orca_says("Your go", start, 20)
        if turn is None:
            break
        colours = [line for line in player.orca.read()[start:turn] if line in player.WORDS]
        if not player.wait_for(lambda: len(player.speechd_says("Your go")) > heard, 10):
            break
        said = player.speechd_says("Your go")[heard]
        time.sleep(player.REACTION)
        presses = []
        for colour in colours:
            presses.append(time.time())
            player.press(player.ARROWS[player.WORDS.index(colour)])
            time.sleep(player.BETWEEN)
        time.sleep(0.2)
        if player.game_over(turn):
            # Too slow, or wrong: the words still owed were never heard in time.
            played.append((level, said, presses, False))
            break
        played.append((level, said, presses, True))
        start = len(player.orca.read())
    time.sleep(2)
    return played


def measure(recording, played, periods, began):
    _, light, timeout = periods
    flashes = [b for b in recording.onsets(recording.right, 6) if recording.moment(b) > began]
    presses = [p for _, _, ps, _ in played for p in ps]
    # The game's sounds are the flashes and the presses' buzzes: a sound within 120 ms of a press
    # is its buzz.
    flashes = [b for b in flashes
               if not any(0 <= recording.moment(b) - p <= 0.12 for p in presses)]
    words = [(at, text) for at, kind, text in player.speechd.read()
             if kind == "text" and at > began]
    speech = recording.onsets(recording.left, 8)

    def spoken_from(moment):
        """The first stretch of speech that starts from a moment on (within 0.3 s)."""
        block = recording.block_at(moment - 0.03)
        return next((b for b in speech if b >= block and recording.moment(b) - moment < 0.3),
                    None)

    delays, margins, furthest = [], [], 0
    position = 0
    for level, said, _, answered in played:
        shown = flashes[position:position + level]
        position += level
        if len(shown) < level:
            break
        colour_words = [(at, text) for at, text in words
                        if text in player.WORDS and at >= recording.moment(shown[0]) - 0.05]
        for flash, (at, _) in zip(shown, colour_words[:level]):
            word = spoken_from(at)
            if word is not None:
                delays.append(recording.moment(word) - recording.moment(flash))
        if said is not None:
            onset = spoken_from(said)
            if onset is not None:
                end = recording.moment(recording.end_of_sound(recording.left, onset))
                deadline = recording.moment(shown[-1]) + (light + timeout) / 1000
                margins.append(deadline - end)
        if answered:
            furthest = level
    return delays, margins, furthest


def set_speed(text):
    start = len(player.orca.read())
    player.press("shift+Tab")
    player.wait_for(lambda: any("Speed" in line for line in player.orca.read()[start:]), 5)
    player.press("ctrl+a")
    player.press(text)
    player.press("Return")
    time.sleep(1)


def main():
    levels = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    environment = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_QPA_PLATFORM="xcb")
    recording = Recording()
    time.sleep(2)
    program = subprocess.Popen([sys.argv[1]], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    rows = []
    try:
        player.orca_says("Board", 0, 20)
        time.sleep(1.5)
        for name, text, periods in SPEEDS:
            if text is not None:
                set_speed(text)
            began = time.time()
            played = play(levels)
            rows.append((name, measure(recording, played, periods, began)))
            print(f"listen: speed {name} done", file=sys.stderr, flush=True)
    finally:
        program.terminate()
        program.wait(10)
        recording.stop()

    print("| speed | flash to its word, median | max | least margin to the time-out "
          "| furthest level |")
    print("|---|---|---|---|---|")
    for name, (delays, margins, furthest) in rows:
        median = f"{statistics.median(delays):.2f} s" if delays else "-"
        worst = f"{max(delays):.2f} s" if delays else "-"
        margin = f"{min(margins):.2f} s" if margins else "-"
        print(f"| {name} | {median} | {worst} | {margin} | {furthest} |")


if __name__ == "__main__":
    main()
