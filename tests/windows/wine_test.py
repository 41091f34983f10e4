"""The Windows program (build/windows/korvelin) under Wine, on a private X server with a window
manager and a private sound server, read and driven from outside as a player meets it: the
windows as openbox shows them, the pixels on the screen, the keys, and what the sound server
plays. Usage: wine_test.py BUILD_DIR. Exits 0, 1, or 77 when Wine or a tool cannot run here."""

import os
import re
import shutil
import subprocess
import sys
import threading
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_support import (Pointer, SoundServer, Wine, find_cues, png_pixels,  # noqa: E402
                          wav_samples, write_png)
from desktop_session import (X11, Screen, Skip, check, main, need, read, run,  # noqa: E402
                             wait_for)

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CLIENT = (425, 371)
HELP_CLIENT = (439, 290)
# Each square's place on the board, and its dim and lit colours.
SQUARES = [
    ((152, 16), 0x800000, 0xff0000),
    ((264, 120), 0x000080, 0x0000ff),
    ((152, 224), 0x808000, 0xffff00),
    ((40, 120), 0x008000, 0x00ff00),
]
SQUARE_SIZE = (113, 105)
ARROWS = ["Up", "Right", "Down", "Left"]
STATUS_BOX = (16, 16, 129, 97)
RATING_BOX = (16, 336, 401, 33)
HELP_BOX = (376, 0, 25, 16)
# Where each control draws its text, which must fit there, whether the text is dark, and whether
# it is centred: a button centres it inside its 2 px frame and the 2 px margin Wine's theme gives
# a button's contents, and cuts it off there; a label begins it at its left edge and cuts it off
# at its own box. The "Help" label's last row lies under the speed box, white text on white.
SPEED_BOX = (280, 16, 89, 25)
MAIN_TEXTS = [
    ("the \"Restart\" button", (188, 156, 41, 33), True, True),
    ("the \"Speed (1 - 20)\" label", SPEED_BOX, False, False),
    ("the \"Help\" label", HELP_BOX, False, False),
]
VERSION_BOX = (8, 256, 129, 17)
HELP_TEXTS = [
    ("the \"Close\" button", (332, 260, 81, 17), True, True),
    ("the version label", VERSION_BOX, True, False),
]
# What the portable zip holds, in one folder named as the zip is.
ZIP_FILES = ["buzz.wav", "korvelin.exe", "puff.wav"]
# The help window's text, every line ended, the last one too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                       "help_text.txt"), encoding="utf-8") as text:
    HELP_TEXT = text.read()
# Places on the picture that no control or text covers.
BACKGROUND_POINTS = [(2, 2), (8, 200), (420, 100), (420, 360), (100, 345), (300, 80), (400, 300)]
# A flash of the sequence lasts a quarter of the flash interval (105 ms at speed 5); the opening
# chase's steps last a few milliseconds.
LONGEST_CHASE_STEP = 0.05


class Board:
    """Watches the four squares on the screen every 2 ms, and keeps each flash seen as
    (square, lit from, lit until)."""

    def __init__(self, screen, origin):
        self.screen = screen
        self.points = [(origin[0] + x + SQUARE_SIZE[0] // 2, origin[1] + y + SQUARE_SIZE[1] // 2)
                       for (x, y), _, _ in SQUARES]
        self.flashes = []
        self.lit = [None] * 4
        self.running = True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while self.running:
            now = time.monotonic()
            for square, (x, y) in enumerate(self.points):
                on = self.screen.pixel(x, y) == SQUARES[square][2]
                if on and self.lit[square] is None:
                    self.lit[square] = now
                elif not on and self.lit[square] is not None:
                    self.flashes.append((square, self.lit[square], now))
                    self.lit[square] = None
            time.sleep(0.002)

    def stop(self):
        self.running = False
        self.thread.join()

    def shown(self, after, count, seconds=6):
        """The first count flashes of the sequence that began after the moment, once over."""
        def found():
            flashes = [f for f in self.flashes if f[1] > after and f[2] - f[1] > LONGEST_CHASE_STEP]
            return flashes[:count] if len(flashes) >= count else None
        return wait_for(found, seconds) or []


class Game:
    """One run of the program under Wine."""

    def __init__(self, session, wine, sound, screen, x11, program, name, **settings):
        self.session, self.sound, self.screen, self.x11 = session, sound, screen, x11
        self.stderr = session.path(f"{name}.stderr")
        self.process = wine.start(program, self.stderr, **settings)
        self.window = x11.window("Korvelin", 60)
        if not self.window:
            raise Skip(f"the program's window did not appear under Wine: {read(self.stderr)}")
        # Up once it has painted its squares.
        wait_for(lambda: self.client() and self.pixel(*SQUARES[0][0]) == SQUARES[0][1], 10)
        self.origin = self.client()[:2]

    def client(self):
        return self.x11.client(self.window)

    def pixel(self, x, y):
        origin = self.client()
        return self.screen.pixel(origin[0] + x, origin[1] + y)

    def box(self, box):
        x, y, width, height = box
        return [self.screen.pixel(self.origin[0] + x + dx, self.origin[1] + y + dy)
                for dy in range(height) for dx in range(width)]

    def has_text(self, box):
        """White text on the dark picture."""
        return sum(1 for p in self.box(box) if min(p >> 16, (p >> 8) & 0xff, p & 0xff) > 200) > 5

    def key(self, keys, window=None):
        self.x11.activate_and_type(window or self.window, keys)
        return time.monotonic()

    def ended(self, seconds=10):
        try:
            return self.process.wait(seconds)
        except Exception:
            return None


def allowed_actions(x11, window):
    return x11.property(window, "_NET_WM_ALLOWED_ACTIONS") or ""


def check_placement(x11, window, name, size, own_frame=False, beside=None):
    """own_frame: Wine draws the frame itself (a tool window), inside the X window, with the
    same border on three sides and the caption on the fourth. beside: the window it is placed
    beside, on the right where there is room (else centred)."""
    client = x11.client(window)
    if own_frame and client:
        across, down = client[2] - size[0], client[3] - size[1]
        check(across % 2 == 0 and 0 <= across <= 16 and 0 <= down - across <= 32,
              f"the {name} window's own area is {size} in a frame of Wine's: {client}")
    else:
        check(client and client[2:] == size, f"the {name} window's own area is {size}: {client}")
    actions = allowed_actions(x11, window)
    check("MAXIMIZE" not in actions and "_NET_WM_ACTION_RESIZE" not in actions,
          f"openbox offers the {name} window neither maximize nor resize: {actions}")
    frame, area = x11.frame(window), x11.work_area()
    if beside and check(frame and area, f"the {name} window's frame and the work area are known"):
        other = x11.frame(beside)
        check(frame[0] >= other[0] + other[2] - 8 and frame[0] + frame[2] <= area[0] + area[2]
              and area[1] <= frame[1] and frame[1] + frame[3] <= area[1] + area[3],
              f"the {name} window is beside the main window, on the screen: {frame}, {other}")
    elif check(frame and area, f"the {name} window's frame and the work area are known"):
        # Windows reckons a frame of its own size, not openbox's: a few pixels either way.
        dx = (frame[0] + frame[2] / 2) - (area[0] + area[2] / 2)
        dy = (frame[1] + frame[3] / 2) - (area[1] + area[3] / 2)
        check(abs(dx) <= 8 and abs(dy) <= 12,
              f"the {name} window is centred on the work area: off by {dx:+.0f}, {dy:+.0f}")


def ink(game, box):
    """The bright pixels of a box of white text, as a set of (x, y)."""
    return text_ink(game.screen, game.origin, box, dark=False)


def text_ink(screen, origin, box, dark):
    """The pixels of a box of text, dark text on a light control or light text on the dark
    picture, as a set of (x, y) in the box."""
    x0, y0, width, height = box
    points = set()
    for dy in range(height):
        for dx in range(width):
            p = screen.pixel(origin[0] + x0 + dx, origin[1] + y0 + dy)
            level = (p >> 16) + ((p >> 8) & 0xff) + (p & 0xff)
            if (level < 3 * 128) if dark else (level > 3 * 150):
                points.add((dx, dy))
    return points


def check_fits(screen, origin, texts):
    """Each control's text lies wholly inside the box it is drawn in, clear of its edges: ink on
    an edge row or column is text cut off there, or about to be. A text that begins at the left
    edge of its box is judged on the other three. texts: (name, box, whether the text is dark,
    whether it is centred)."""
    for name, box, dark, centred in texts:
        points = text_ink(screen, origin, box, dark)
        if not check(points, f"{name} is drawn"):
            continue
        xs, ys = [x for x, _ in points], [y for _, y in points]
        free = (min(xs) if centred else 1, box[2] - 1 - max(xs), min(ys), box[3] - 1 - max(ys))
        check(min(free) >= 1, f"{name} fits inside its control with room to spare: {free} px "
              "free left, right, above and below")


def pointer_away(x11):
    """The pointer in the screen's bottom left corner, off every window, where it covers no
    text."""
    run(["xdotool", "mousemove", "0", "899"], x11.display)
    time.sleep(0.1)


def glyphs(points):
    """The ink split into glyphs at the empty columns between them."""
    columns = sorted({x for x, _ in points})
    groups, current = [], []
    for x in columns:
        if current and x != current[-1] + 1:
            groups.append(current)
            current = []
        current.append(x)
    if current:
        groups.append(current)
    return [{(x, y) for x, y in points if x in group} for group in groups]


def runs(glyph, y):
    xs = sorted(x for x, row in glyph if row == y)
    widths, start = [], None
    for i, x in enumerate(xs):
        if start is None:
            start = x
        if i + 1 == len(xs) or xs[i + 1] != x + 1:
            widths.append(x - start + 1)
            start = None
    return widths


def serifs(glyph):
    """Whether the glyph's stems end in feet or caps wider than the stems themselves, as in a
    serif face: the widest run of ink in its top and bottom rows against the commonest run in
    the rows between."""
    rows = sorted({y for _, y in glyph})
    if len(rows) < 5:
        return False
    middle = [w for y in rows[1:-1] for w in runs(glyph, y)]
    stem = max(set(middle), key=middle.count)
    ends = runs(glyph, rows[0]) + runs(glyph, rows[-1])
    return max(ends) > stem + 1


def check_speed_label(game):
    """The glyphs of "Speed (1 - 20)" drawn whole: all eleven, each apart from the next; between
    the "1" and the "2" the hyphen, a short bar level with the middle of the digits; and the "2"
    as wide as the "0" beside it (the digits share one width), not short of its first column."""
    letters = glyphs(ink(game, SPEED_BOX))
    check(len(letters) == 11, f"\"Speed (1 - 20)\" shows its 11 glyphs: {len(letters)}")
    if not check(len(letters) >= 4, "\"Speed (1 - 20)\" is drawn"):
        return
    # From the right: the bracket, the "0", the "2", and what comes before them.
    before, two, zero = letters[-4], letters[-3], letters[-2]
    rows = sorted({y for _, y in two})
    middle = rows[len(rows) // 3:len(rows) - len(rows) // 3]
    bar_rows = sorted({y for _, y in before})
    bar_width = len({x for x, _ in before})
    check(set(bar_rows) <= set(middle) and len(bar_rows) <= 2 and bar_width >= 2,
          "the hyphen of \"Speed (1 - 20)\" is drawn, a bar level with the digits' middle: "
          f"the glyph before the \"2\" has rows {bar_rows}, {bar_width} px wide; the digits' "
          f"middle rows are {middle}")
    widths = [len({x for x, _ in digit}) for digit in (two, zero)]
    check(widths[0] == widths[1], f"the \"2\" of \"Speed (1 - 20)\" is as wide as its \"0\": "
          f"{widths[0]} and {widths[1]} px")


def icon_pictures(x11, window):
    """The window's icons as the window manager reads them (_NET_WM_ICON): {(width, height):
    ARGB pixels}."""
    text = run(["xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
               x11.display) or ""
    numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[-1])] if "=" in text else []
    icons, at = {}, 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        icons[(width, height)] = numbers[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return icons


def check_icon(x11, window):
    icons = icon_pictures(x11, window)
    if not check((32, 32) in icons, f"the window has a 32 x 32 icon: {sorted(icons)}"):
        return
    _, _, picture = png_pixels(os.path.join(SOURCE, "assets", "icon.png"))
    shown = icons[(32, 32)]
    opaque = [(i % 32, i // 32, p & 0xffffff) for i, p in enumerate(shown) if p >> 24 == 0xff]
    same = [1 for x, y, p in opaque if picture[y][x] == (p >> 16, (p >> 8) & 0xff, p & 0xff)]
    check(len(opaque) > 200 and len(same) >= 0.95 * len(opaque),
          f"the icon is the program's own: {len(same)} of {len(opaque)} opaque pixels match")


def check_window(game, x11):
    check_placement(x11, game.window, "main", CLIENT)
    check_icon(x11, game.window)
    for square, ((x, y), dim, _) in enumerate(SQUARES):
        wrong = [(x + dx, y + dy) for dy in range(3, SQUARE_SIZE[1] - 3, 6)
                 for dx in range(3, SQUARE_SIZE[0] - 3, 6) if game.pixel(x + dx, y + dy) != dim]
        check(not wrong, f"square {square} is all {dim:06x} at its place: not at {wrong[:3]}")
    width, height, picture = png_pixels(os.path.join(SOURCE, "assets", "background.png"))
    for x, y in BACKGROUND_POINTS:
        want = picture[y][x]
        got = game.pixel(x, y)
        got = (got >> 16, (got >> 8) & 0xff, got & 0xff)
        check(max(abs(a - b) for a, b in zip(want, got)) <= 2,
              f"the background picture shows unscaled at ({x}, {y}): {got}, not {want}")
    check(not game.has_text(STATUS_BOX) and not game.has_text(RATING_BOX),
          "the status and rating texts are empty at start")
    pointer_away(x11)
    check_fits(game.screen, game.origin, MAIN_TEXTS)
    letters = glyphs(ink(game, HELP_BOX))
    if check(letters, "\"Help\" is drawn"):
        # Its first letters: the stems of an "H" (and of an "l") have no feet or caps in a
        # sans-serif face. Serifs may join letters into one group; that one is looked at then.
        check(not any(serifs(letter) for letter in letters[0:3:2]),
              "\"Help\" is drawn in a sans-serif face")
    check_speed_label(game)


# What Qt says under Wine only, where Wine lacks a call that Windows 10 has: Windows itself takes
# the program's DPI awareness from its manifest, and Qt's second request fails quietly there.
WINE_ONLY = re.compile(r"^(qt\.qpa\.windows: )?(SetProcessDpiAwarenessContext\(DPI_AWARENESS_CONTEXT_"
                       r"PER_MONITOR_AWARE_V2\) failed|EnableNonClientDpiScaling\(\) failed)")


def error_lines(game):
    return [line for line in read(game.stderr).splitlines() if not WINE_ONLY.match(line)]


def cue_moments(sound, cues):
    recording, stamps = sound.samples()
    onsets = [(SoundServer.moment_of(index, stamps), name) for index, name in
              find_cues(recording, cues)]
    return [(moment, name) for moment, name in onsets if moment is not None]


def heard(onsets, name, start, end):
    return [moment for moment, cue in onsets if cue == name and start <= moment <= end]


def pointers_while_shown(game, board, pointer, after):
    """The pointer's pictures while the first flash of the sequence after the moment is lit."""
    pictures = set()
    deadline = time.monotonic() + 6
    while time.monotonic() < deadline:
        lit = [since for since in board.lit if since is not None and since > after]
        if lit and time.monotonic() - lit[0] > LONGEST_CHASE_STEP:
            pictures.add(pointer.picture())
        elif pictures:
            break
        time.sleep(0.005)
    return pictures


def play_a_game(game, board, pointer, cues, latencies):
    """Restart, answer levels 1 and 2, see each begin with the flashes before, and get level 3
    wrong; then a game that times out. The pointer rests over the picture all along."""
    run(["xdotool", "mousemove", str(game.origin[0] + 5), str(game.origin[1] + 360)],
        game.x11.display)
    time.sleep(0.3)
    resting = pointer.picture()
    started = game.key("F2")
    busy = pointers_while_shown(game, board, pointer, started)
    level1 = board.shown(started, 1)
    if not check(len(level1) == 1, "after F2 the sequence's first flash is shown"):
        return
    # Sampled until the board is seen dark, a moment after the pointer is normal again.
    check(any(picture != resting for picture in busy),
          "the pointer is the busy one while the sequence plays")
    time.sleep(0.1)
    check(pointer.picture() == resting, "the pointer is the normal one again for the player's turn")
    first = level1[0][0]
    pressed = game.key(ARROWS[first])
    level2 = board.shown(pressed + 0.2, 2)
    if not check(len(level2) == 2, f"level 2 shows two flashes: {level2}"):
        return
    check(level2[0][0] == first, "level 2 starts with level 1's flash")
    for square, _, _ in level2:
        time.sleep(0.2)
        pressed = game.key(ARROWS[square])
    level3 = board.shown(pressed + 0.2, 3)
    if not check(len(level3) == 3, f"level 3 shows three flashes: {level3}"):
        return
    check([f[0] for f in level3[:2]] == [f[0] for f in level2], "level 3 repeats level 2 first")
    time.sleep(0.05)
    wrong = (level3[0][0] + 1) % 4
    wrong_at = game.key(ARROWS[wrong])
    time.sleep(1.0)
    check(game.has_text(STATUS_BOX), "a wrong arrow puts the score in the status text")
    check(game.has_text(RATING_BOX), "a wrong arrow after two levels shows the rating")
    check(board.lit[wrong] is not None, "the wrongly chosen square stays lit")
    pointer_away(game.x11)
    check_fits(game.screen, game.origin, [("the score", STATUS_BOX, False, False),
                                          ("the rating", RATING_BOX, False, False)])

    onsets = cue_moments(game.sound, cues)
    for square, lit, _ in level1 + level2 + level3:
        buzz = heard(onsets, "buzz", lit - 0.02, lit + 0.3)
        if check(buzz, f"the flash of square {square} buzzes (heard: {onsets})"):
            latencies.append(buzz[0] - lit)
    check(heard(onsets, "puff", wrong_at - 0.02, wrong_at + 0.5),
          f"the wrong arrow puffs (heard: {onsets})")

    # A game left unanswered ends by the time-out: no rating, no sound, no further flash.
    started = game.key("F2")
    shown = board.shown(started, 1)
    if not check(len(shown) == 1, "the second game flashes too"):
        return
    time.sleep(0.1)
    waiting = game.box(STATUS_BOX)
    check(game.has_text(STATUS_BOX) and not game.has_text(RATING_BOX),
          "the turn opens with a status text and no rating")
    opened = time.monotonic()
    time.sleep(2.0)
    check(game.box(STATUS_BOX) != waiting, "the time-out replaces the status text with the score")
    check(not game.has_text(RATING_BOX), "a time-out shows no rating")
    late = [f for f in board.flashes if f[1] > opened]
    check(not late, f"nothing flashes after the time-out: {late}")
    onsets = cue_moments(game.sound, cues)
    check(not [m for m, _ in onsets if m > opened + 0.05],
          f"nothing sounds after the time-out: {onsets}")


def check_help(game, x11):
    game.key("F1")
    window = x11.window("Help", 10)
    if not check(window, "F1 opens the help window"):
        return None
    check_placement(x11, window, "help", HELP_CLIENT, own_frame=True, beside=game.window)
    check_help_text(x11, window)
    client = x11.client(window)
    if client:
        # Inside Wine's own frame: the same border on three sides, the caption on the fourth.
        border = (client[2] - HELP_CLIENT[0]) // 2
        origin = (client[0] + border, client[1] + client[3] - HELP_CLIENT[1] - border)
        pointer_away(x11)
        check_fits(game.screen, origin, HELP_TEXTS)
        version = read_text(game.session, game.screen, origin, VERSION_BOX)
        check(version == "Version 1.2", f"the help window shows \"Version 1.2\": {version!r}")
    return window


def read_text(session, screen, origin, box):
    """The one line of text in the box as a reader makes it out on the screen: tesseract's
    reading of the box's pixels, three times enlarged and smoothed as a magnifier shows them.
    Enlarged without smoothing, the 1 x 2 px full stop of an 8-point text escapes tesseract."""
    x0, y0, width, height = box
    scale = 3
    pixels = [[screen.pixel(origin[0] + x0 + x // scale, origin[1] + y0 + y // scale)
               for x in range(width * scale)] for y in range(height * scale)]
    rows = []
    for y in range(height * scale):
        row = []
        for x in range(width * scale):
            near = [pixels[ny][nx] for ny in range(max(y - 1, 0), min(y + 2, height * scale))
                    for nx in range(max(x - 1, 0), min(x + 2, width * scale))]
            row.append(tuple(sum(p >> shift & 0xff for p in near) // len(near)
                             for shift in (16, 8, 0)))
        rows.append(row)
    picture = session.path("text.png")
    write_png(picture, rows)
    read = subprocess.run(["tesseract", picture, "-", "--psm", "7"], capture_output=True,
                          text=True, timeout=60)
    return read.stdout.strip() if read.returncode == 0 else None


def clipboard(x11):
    """The X clipboard's text as pasted, byte for byte, or None while it holds none."""
    environment = dict(os.environ, DISPLAY=x11.display)
    try:
        pasted = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                                env=environment, capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None
    return pasted.stdout.decode("utf-8", "replace") if pasted.returncode == 0 else None


def check_help_text(x11, window):
    """The help text as a user takes it out of the window: select all and copy in the text box,
    then paste. Wine hands the Windows clipboard on to X's, each CR LF written as LF there."""
    x11.activate_and_type(window, "ctrl+a")
    x11.activate_and_type(window, "ctrl+c")
    copied = wait_for(lambda: clipboard(x11), 5, 0.1)
    check(copied == HELP_TEXT, f"select all and copy in the help window give its text: {copied!r}")


def check_resources(program):
    """What Windows reads from the file before the program runs."""
    with open(program, "rb") as file:
        data = file.read()
    version = b"\xbd\x04\xef\xfe"
    at = data.find(version)
    check(at > 0 and data[at + 8:at + 16] == bytes([2, 0, 1, 0, 0, 0, 0, 0]),
          "the version record says 1.2.0.0")
    check("1.02".encode("utf-16-le") in data, "the version record shows \"1.02\"")
    check(b"PerMonitorV2" in data and b"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a" in data and
          b"Microsoft.Windows.Common-Controls" in data,
          "the manifest asks for per-monitor DPI, Windows 10 and 11, and common controls 6")


UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvelin"
VENDOR_KEY = r"HKLM\Software\Korvelin developers"


def registry(wine, key):
    """The values under the key, as reg.exe lists them; None where there is no such key."""
    result = subprocess.run(["wine", "reg", "query", key], env=wine.environment,
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        return None
    return dict(re.findall(r"^\s+(\S+)\s+REG_\w+\s+(.*?)\r?$", result.stdout, re.M))


def check_installer(session, wine, sound, screen, x11, build):
    """The installer, silent, for every user: the program in Program Files, a Start-menu entry,
    the entry in the list of installed apps; then the program it installed runs; then its
    uninstaller takes all of it away."""
    installers = [name for name in os.listdir(build) if re.match(r"korvelin-.*-windows-x64\.exe$", name)]
    if not check(installers, f"scripts/windows has made the installer in {build}"):
        return
    drive = os.path.join(wine.prefix, "drive_c")
    folder = os.path.join(drive, "Program Files", "Korvelin")
    menu = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                        "Korvelin")
    installed = subprocess.run(["wine", os.path.join(build, installers[0]), "/S"],
                               env=wine.environment, capture_output=True, timeout=120)
    if not check(installed.returncode == 0, f"the installer runs: {installed.returncode}"):
        return
    check(sorted(os.listdir(folder)) == ["Uninstall.exe", "buzz.wav", "korvelin.exe", "puff.wav"]
          if os.path.isdir(folder) else False, f"the installer puts the program in {folder}")
    check(os.path.exists(os.path.join(menu, "Korvelin.lnk")), "the Start menu has Korvelin")
    entry = registry(wine, UNINSTALL_KEY) or {}
    check(entry.get("DisplayName") == "Korvelin" and entry.get("DisplayVersion") == "1.2" and
          entry.get("Publisher") == "Korvelin developers" and
          entry.get("DisplayIcon") == r"C:\Program Files\Korvelin\korvelin.exe" and
          "Uninstall.exe" in entry.get("UninstallString", ""),
          f"the list of installed apps shows Korvelin 1.2, its publisher and icon: {entry}")
    game = Game(session, wine, sound, screen, x11, os.path.join(folder, "korvelin.exe"),
                "installed")
    game.key("ctrl+q")
    check(game.ended() == 0, "the installed program runs and ends with Ctrl+Q")
    subprocess.run(["wine", os.path.join(folder, "Uninstall.exe"), "/S"], env=wine.environment,
                   capture_output=True, timeout=120)
    # The uninstaller goes on from a copy of itself, which ends on its own.
    gone = wait_for(lambda: not os.path.exists(folder) and registry(wine, UNINSTALL_KEY) is None,
                    30, 0.5)
    check(gone, f"the uninstaller removes {folder} and the entry in the list of installed apps")
    check(not os.path.exists(menu), "the uninstaller removes the Start-menu entry")
    check(registry(wine, VENDOR_KEY + r"\Korvelin") is None,
          "the uninstaller removes the install folder's record")


def measure_deadlines(wine, build):
    """How late a chain of deadlines wakes under Wine, on the waitable timer and on a precise
    QTimer, printed. The waitable timer's wake is held to two promises: never before its moment,
    and in the median within half a millisecond of it, where Wine's server alone, which ends every
    wait on a whole millisecond, leaves a plain wait more than a millisecond late. The QTimer is
    only measured."""
    chain = os.path.join(build, "deadline_chain.exe")
    if not os.path.exists(chain):
        return
    for kind in ("wake", "qtimer"):
        result = subprocess.run(["wine", chain, kind], env=wine.environment, capture_output=True,
                                text=True, timeout=60)
        print(f"deadline chain under Wine, {result.stdout.strip()}", file=sys.stderr)
        if kind != "wake":
            continue
        figures = re.search(r"earliest (-?\d+) us, mean -?\d+, median (-?\d+)", result.stdout)
        if not check(result.returncode == 0 and figures,
                     f"the deadline chain runs under Wine: {result.stderr.strip()}"):
            continue
        earliest, median = int(figures[1]), int(figures[2])
        check(earliest >= 0, f"no deadline wakes before its moment (the earliest: {earliest} us)")
        check(median < 500, f"the deadlines wake within 0.5 ms of their moments in the median "
                            f"({median} us)")


def unzipped(session, build):
    """The portable zip unpacked into a fresh folder, as a player unpacks it: the folder of the
    program it holds, or None where the zip does not hold the program and its two sounds."""
    zips = [name for name in os.listdir(build) if re.match(r"korvelin-.*-windows-x64\.zip$", name)]
    if not check(len(zips) == 1, f"scripts/windows has made one zip in {build}: {zips}"):
        return None
    top = zips[0][:-len(".zip")]
    with zipfile.ZipFile(os.path.join(build, zips[0])) as archive:
        names = sorted(name for name in archive.namelist() if not name.endswith("/"))
        if not check(names == [f"{top}/{name}" for name in ZIP_FILES],
                     f"the zip holds the program and its two sounds in a folder {top}: {names}"):
            return None
        archive.extractall(session.folder("unzipped"))
    return os.path.join(session.path("unzipped"), top)


def test(session):
    need("wine:wine", "wineserver:wine", "Xvfb:xvfb", "openbox:openbox", "wmctrl:wmctrl",
         "xdotool:xdotool", "xprop:x11-utils", "xwininfo:x11-utils", "pulseaudio:pulseaudio",
         "parec:pulseaudio-utils", "pactl:pulseaudio-utils", "xclip:xclip",
         "tesseract:tesseract-ocr")
    build = os.path.abspath(sys.argv[1])
    # The program as a player has it: the zip unpacked anywhere, and its korvelin.exe started.
    folder = unzipped(session, build)
    if not folder:
        return
    program = os.path.join(folder, "korvelin.exe")
    check_resources(program)

    # Wide enough for the help window beside the main one.
    display = session.xvfb("1600x900", frame_buffer=True)
    session.openbox(display)
    x11 = X11(display)
    screen = Screen(session)
    sound = SoundServer(session)
    wine = Wine(session, build, display, sound.server)
    try:
        cues = {name: wav_samples(os.path.join(folder, f"{name}.wav")) for name in ("buzz", "puff")}
        sound.record()

        # The whole program: its window, a game by keys, and Ctrl+Q from the main window.
        game = Game(session, wine, sound, screen, x11, program, "game")
        check_window(game, x11)
        board = Board(screen, game.origin)
        latencies = []
        play_a_game(game, board, Pointer(display), cues, latencies)
        board.stop()
        game.key("ctrl+q")
        check(game.ended() == 0, "Ctrl+Q in the main window ends the program with status 0")
        check(not error_lines(game), f"a good run writes nothing to stderr: {error_lines(game)}")
        check(sorted(os.listdir(folder)) == ZIP_FILES,
              f"the program writes nothing into its folder: {sorted(os.listdir(folder))}")
        if latencies:
            latencies.sort()
            print(f"flash to buzz under Wine: {len(latencies)} flashes, median "
                  f"{latencies[len(latencies) // 2] * 1000:.0f} ms, worst "
                  f"{latencies[-1] * 1000:.0f} ms (from the screen change to the sound reaching "
                  f"the recorder)", file=sys.stderr)

        # Without puff.wav: one line on stderr, and the game plays on, silent where it puffed.
        lacking = session.folder("lacking-puff")
        for name in ("korvelin.exe", "buzz.wav"):
            shutil.copy2(os.path.join(folder, name), lacking)
        game = Game(session, wine, sound, screen, x11, os.path.join(lacking, "korvelin.exe"),
                    "lacking-puff")
        board = Board(screen, game.origin)
        started = game.key("F2")
        shown = board.shown(started, 1)
        if check(len(shown) == 1, "without puff.wav the game still flashes"):
            wrong_at = game.key(ARROWS[(shown[0][0] + 1) % 4])
            time.sleep(0.8)
            check(game.has_text(STATUS_BOX), "without puff.wav a wrong arrow still ends the game")
            onsets = cue_moments(sound, cues)
            check(heard(onsets, "buzz", shown[0][1] - 0.02, shown[0][1] + 0.3),
                  f"without puff.wav the flash still buzzes: {onsets}")
            check(not [m for m, _ in onsets if m > wrong_at - 0.02],
                  f"without puff.wav the wrong arrow is silent: {onsets}")
        board.stop()
        lines = error_lines(game)
        check(len(lines) == 1 and re.match(r"^korvelin: cannot play .*puff\.wav: ", lines[0]),
              f"a missing puff.wav is one line on stderr: {lines}")
        helper = check_help(game, x11)
        if helper:
            game.key("ctrl+q", helper)
            check(game.ended() == 0, "Ctrl+Q in the help window ends the program with status 0")
        # Without a sound server Windows has no audio device: one line, and a silent game.
        game = Game(session, wine, sound, screen, x11, program, "no-sound",
                    PULSE_SERVER="unix:" + session.path("no-sound-server"))
        board = Board(screen, game.origin)
        started = game.key("F2")
        check(len(board.shown(started, 1)) == 1, "without an audio device the game still flashes")
        board.stop()
        game.key("ctrl+q")
        check(game.ended() == 0, "without an audio device the program ends with status 0")
        check(error_lines(game) == ["korvelin: cannot play sounds: there is no audio output device"],
              f"without an audio device that is one line on stderr: {error_lines(game)}")

        check_installer(session, wine, sound, screen, x11, build)
        measure_deadlines(wine, build)
    finally:
        wine.close()


if __name__ == "__main__":
    main(test)
