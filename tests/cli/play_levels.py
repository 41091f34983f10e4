#!/usr/bin/python3
"""Plays levels of the running game as a player does: reads each flash off the screen (the
window's pixels through xwd) and clicks the same squares back with xdotool.

    play_levels.py WINDOW FIRST LAST

Level FIRST starts with a click on Restart when it is 1, and otherwise is the playback that
follows the answer to the level before. Exits 0 once level LAST has been answered, 1 with the
reason when a flash, the player's turn or the end of it does not come in time.
"""

import struct
import subprocess
import sys
import time

RESTART = (208, 172)
SQUARES = [(208, 68), (320, 172), (208, 276), (96, 172)]
LIT = [(255, 0, 0), (0, 0, 255), (255, 255, 0), (0, 255, 0)]
STATUS_BOX = (16, 16, 129, 97)


class Shot:
    """One capture of the window: its pixels as (red, green, blue)."""

    def __init__(self, window):
        data = subprocess.run(["xwd", "-silent", "-id", window], check=True,
                              stdout=subprocess.PIPE).stdout
        fields = struct.unpack(">25I", data[:100])
        header_size, self.bits = fields[0], fields[11]
        self.line, colours = fields[12], fields[19]
        self.little = fields[7] == 0
        self.masks = fields[14:17]
        self.pixels = data[header_size + 12 * colours:]

    def pixel(self, x, y):
        at = y * self.line + x * 4
        value = int.from_bytes(self.pixels[at:at + 4], "little" if self.little else "big")
        return tuple((value & mask) >> (mask & -mask).bit_length() - 1 for mask in self.masks)

    def lit_square(self):
        for square, (x, y) in enumerate(SQUARES):
            if self.pixel(x, y) == LIT[square]:
                return square
        return -1

    def status_shown(self):
        left, top, width, height = STATUS_BOX
        return any(self.pixel(x, y) == (255, 255, 255)
                   for y in range(top, top + height, 2) for x in range(left, left + width))


def wait_for(window, holds, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if holds(Shot(window)):
            return True
        time.sleep(0.005)
    return False


def give_up(why):
    print("play_levels:", why, file=sys.stderr)
    sys.exit(1)


def click(window, point):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]),
                    "click", "1"], check=True)


def main():
    window, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    if first == 1:
        click(window, RESTART)
    for level in range(first, last + 1):
        sequence = []
        for _ in range(level):
            seen = []
            if not wait_for(window, lambda shot: seen.append(shot.lit_square()) or seen[-1] >= 0,
                            3):
                give_up(f"level {level}: flash {len(sequence) + 1} never came")
            sequence.append(seen[-1])
            if not wait_for(window, lambda shot: shot.lit_square() < 0, 1):
                give_up(f"level {level}: a flash never went out")
        if not wait_for(window, Shot.status_shown, 2):
            give_up(f"level {level}: the player's turn never came")
        for square in sequence:
            click(window, SQUARES[square])
            # The square clicked lights while pressed.
            if not wait_for(window, lambda shot: shot.lit_square() < 0, 1):
                give_up(f"level {level}: a clicked square stayed lit")
        if not wait_for(window, lambda shot: not shot.status_shown(), 1):
            give_up(f"level {level}: the answer {sequence} was not taken")


main()
