"""The Windows figures of the bench, measured under Wine: the real korvelin.exe on a private Xvfb
with openbox and a private PulseAudio with a null sink, set up as the Windows tests set them up,
read from the screen and the sound server as a player meets it, each figure beside a bare Windows
baseline run in the same session. Usage: wine_bench.py BUILD_DIR (build/windows, with the
program, its packages and the probes built). Exits 0 once it has printed what it could measure,
or 77 when Wine or a tool cannot run here; a figure that cannot be measured says why and is left
out."""

import bisect
import glob
import math
import os
import platform
import resource
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "windows"))
from wine_support import RATE, SoundServer, Wine, find_cues, wav_samples  # noqa: E402
from desktop_session import X11, Screen, Skip, main, need, read, run, wait_for  # noqa: E402

# The board as the window shows it: each square's top-left corner in the window's own area and
# its lit colour, and the middle of the speed box.
SQUARES = [((152, 16), 0xff0000), ((264, 120), 0x0000ff), ((152, 224), 0xffff00),
           ((40, 120), 0x00ff00)]
SQUARE_SIZE = (113, 105)
ARROWS = ["Up", "Right", "Down", "Left"]
SPEED_BOX = (388, 25)
# The game's Timer1, Timer2 and Timer3 in ms: at speed 5 the set it starts with, at speed 20 the
# set typing the speed gives. The bare timeline probe takes the same from the engine.
INTERVALS = {"5": (420, 105, 420), "20": (105, 52, 52)}
LEVELS = {"5": 10, "20": 15}
# The player's presses, one xdotool call for a level's answer.
PRESS_GAP_MS = 40
# The bare PlaySound probe: its plays as close together as the game plays its buzz at speed 20,
# the quickest it does.
PROBE_PLAYS = 60
PROBE_GAP_MS = 105
CHAINS = 5
TIMELINE_TARGET_MS = 2.0
BUZZ_TARGET_MS = 30.0
BUZZ_MARGIN_MS = 10.0


class Unmeasured(Exception):
    """A figure that could not be measured; the text says why."""


def rank(values, share):
    """The nearest-rank percentile, as the Linux bench takes it."""
    ordered = sorted(values)
    index = min(max(math.ceil(share * len(ordered)), 1), len(ordered))
    return ordered[index - 1]


def summary(values):
    return {"count": len(values), "median": rank(values, 0.5), "p99": rank(values, 0.99),
            "worst": max(values)}


class SquareWatch:
    """The middle of each square read straight from the frame buffer, as often as the machine
    lets one thread (a reading every 0.2 to 0.3 ms); each time a square was lit as (square, lit
    from, lit until), each moment that of the first reading that saw it."""

    def __init__(self, screen, origin):
        self.screen = screen
        self.points = [(origin[0] + x + SQUARE_SIZE[0] // 2, origin[1] + y + SQUARE_SIZE[1] // 2,
                        lit) for (x, y), lit in SQUARES]
        self.flashes = []
        self.lit = [None] * 4
        # The time between one reading and the next, which bounds each moment's error.
        self.gaps = []
        self.running = True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        pixel = self.screen.pixel
        last = time.monotonic()
        while self.running:
            seen = [pixel(x, y) == lit for x, y, lit in self.points]
            now = time.monotonic()
            self.gaps.append(now - last)
            last = now
            for square, on in enumerate(seen):
                if on and self.lit[square] is None:
                    self.lit[square] = now
                elif not on and self.lit[square] is not None:
                    self.flashes.append((square, self.lit[square], now))
                    self.lit[square] = None
            time.sleep(0.0002)

    def stop(self):
        self.running = False
        self.thread.join()

    def over(self, after, shortest):
        """The flashes over, lit after the moment and for longer than shortest seconds."""
        return [f for f in list(self.flashes) if f[1] > after and f[2] - f[1] > shortest]


def timeline_errors(levels, intervals):
    """How far each light-on and light-off is from its ideal moment, in ms, each level's moments
    counted from its first flash as shown (which is therefore not itself a sample): flash k at
    k Timer1 after it, its light-off Timer2 later."""
    timer1, timer2, _ = (value / 1000 for value in intervals)
    errors = []
    for shown in levels:
        first = shown[0][1]
        for k, (_, on, off) in enumerate(shown):
            if k:
                errors.append(abs(on - (first + k * timer1)) * 1000)
            errors.append(abs(off - (first + k * timer1 + timer2)) * 1000)
    return errors


class Bench:
    def __init__(self, session, build):
        self.session = session
        self.build = build
        self.folder = os.path.join(build, "korvelin")
        self.program = os.path.join(self.folder, "korvelin.exe")
        self.display = session.xvfb("1600x900", frame_buffer=True)
        session.openbox(self.display)
        self.x11 = X11(self.display)
        self.screen = Screen(session)
        self.sound = SoundServer(session)
        self.wine = Wine(session, build, self.display, self.sound.server)
        self.buzz = wav_samples(os.path.join(self.folder, "buzz.wav"))
        self.gaps = []
        self.sound.record(latency_ms=2)

    def window(self, title, stderr):
        """The shown window of that title and its own area's corner on the screen, once its top
        square is drawn in its dim red."""
        window = self.x11.window(title, 60)
        client = window and wait_for(lambda: self.x11.client(window), 10)
        if not client:
            raise Unmeasured(f"the window \"{title}\" did not appear under Wine: {read(stderr)}")
        origin = client[:2]
        (x, y), _ = SQUARES[0]
        if not wait_for(lambda: self.screen.pixel(origin[0] + x + 5, origin[1] + y + 5) == 0x800000,
                        20):
            raise Unmeasured(f"the window \"{title}\" never showed its squares")
        return window, origin

    def key(self, *keys):
        run(["xdotool", "key", "--clearmodifiers", "--delay", str(PRESS_GAP_MS), *keys],
            self.display)
        return time.monotonic()

    def play(self, watch, speed):
        """A perfect game of LEVELS[speed] levels, answered by arrows once each turn opens: the
        levels' flashes as shown."""
        intervals = INTERVALS[speed]
        timer1, timer2, timer3 = (value / 1000 for value in intervals)
        after = self.key("F2")
        sequence, levels = [], []
        for level in range(1, LEVELS[speed] + 1):
            def seen():
                flashes = watch.over(after, timer2 / 2)
                return flashes[:level] if len(flashes) >= level else None
            shown = wait_for(seen, 3 + level * timer1, 0.002)
            if not shown:
                raise Unmeasured(f"speed {speed}, level {level}: "
                                 f"{len(watch.over(after, timer2 / 2))} of its flashes seen")
            squares = [square for square, _, _ in shown]
            if squares[:-1] != sequence:
                raise Unmeasured(f"speed {speed}, level {level} shows {squares} after {sequence}")
            sequence = squares
            levels.append(shown)
            if level < LEVELS[speed]:
                # The last press starts the next playback, whose first flash comes Timer3 and
                # Timer1 after it, long after the press's own square has gone dark.
                after = self.key(*[ARROWS[square] for square in sequence]) + \
                    (timer3 + timer1) / 2 - 0.02
        return levels

    def game(self):
        """The real program: a game at speed 5, then the speed typed into its box and a game at
        speed 20, each square's flashes read off the screen."""
        stderr = self.session.path("game.stderr")
        child = self.wine.start(self.program, stderr)
        try:
            window, origin = self.window("Korvelin", stderr)
            run(["xdotool", "windowactivate", "--sync", window], self.display)
            watch = SquareWatch(self.screen, origin)
            try:
                played = {"5": self.play(watch, "5")}
                run(["xdotool", "mousemove", "--sync", str(origin[0] + SPEED_BOX[0]),
                     str(origin[1] + SPEED_BOX[1]), "click", "1"], self.display)
                self.key("ctrl+a")
                run(["xdotool", "type", "--delay", "40", "20"], self.display)
                self.key("Return")
                time.sleep(0.3)
                played["20"] = self.play(watch, "20")
            finally:
                watch.stop()
                self.gaps += watch.gaps
            self.key("ctrl+q")
            child.wait(10)
            return played
        finally:
            if child.poll() is None:
                child.kill()

    def probe_timeline(self, speed):
        program = os.path.join(self.build, "timeline_probe.exe")
        if not os.path.exists(program):
            raise Unmeasured(f"there is no {program}")
        stderr = self.session.path(f"timeline-{speed}.stderr")
        error = open(stderr, "w")
        child = subprocess.Popen(["wine", program, speed, str(LEVELS[speed])],
                                 env=self.wine.environment, cwd=self.build,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=error, start_new_session=True)
        self.session.children.append(child)
        try:
            _, origin = self.window("Korvelin bare timers", stderr)
            watch = SquareWatch(self.screen, origin)
            try:
                child.wait(30 + sum(level + 2 for level in range(LEVELS[speed])) *
                           INTERVALS[speed][0] / 1000)
            finally:
                watch.stop()
                self.gaps += watch.gaps
        except subprocess.TimeoutExpired:
            raise Unmeasured(f"the bare timeline probe at speed {speed} did not end")
        finally:
            if child.poll() is None:
                child.kill()
        flashes = watch.over(0, INTERVALS[speed][1] / 2000)
        levels, at = [], 0
        for level in range(1, LEVELS[speed] + 1):
            shown = flashes[at:at + level]
            squares = [square for square, _, _ in shown]
            if squares != [(level + k) % 4 for k in range(1, level + 1)]:
                raise Unmeasured(f"the bare probe's level {level} at speed {speed} shows "
                                 f"{squares}")
            levels.append(shown)
            at += level
        return levels

    def play_sound(self):
        """The bare PlaySound probe's calls, as moments on this process's clock. Under Wine the
        performance counter is CLOCK_MONOTONIC_RAW in 100 ns steps; that is checked against the
        probe's last reading before any moment is trusted."""
        program = os.path.join(self.build, "play_sound_probe.exe")
        if not os.path.exists(program):
            raise Unmeasured(f"there is no {program}")
        child = subprocess.Popen(["wine", program, os.path.join(self.folder, "buzz.wav"),
                                  str(PROBE_PLAYS), str(PROBE_GAP_MS)],
                                 env=self.wine.environment, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 start_new_session=True)
        self.session.children.append(child)
        frequency, calls, offset = None, [], None
        for line in child.stdout:
            monotonic = time.monotonic()
            raw = time.clock_gettime(time.CLOCK_MONOTONIC_RAW)
            word, value = line.split()
            if word == "frequency":
                frequency = int(value)
            elif word == "play":
                calls.append(int(value))
            elif word == "clock":
                # Read here as soon as the probe wrote it: the two differ by the pipe's delay.
                counted = int(value) / frequency
                if not 0 <= raw - counted < 0.05:
                    raise Unmeasured(f"Wine's performance counter is not CLOCK_MONOTONIC_RAW "
                                     f"here ({counted:.3f} s against {raw:.3f} s)")
                offset = monotonic - raw
        problem = child.stderr.read().strip()
        if child.wait(30) != 0 or offset is None:
            raise Unmeasured(f"the PlaySound probe failed: {problem}")
        return [count / frequency + offset for count in calls]

    def chains(self):
        """The deadline chain on the waitable timer and on a precise QTimer, in turn."""
        program = os.path.join(self.build, "deadline_chain.exe")
        if not os.path.exists(program):
            raise Unmeasured(f"there is no {program}")
        late = {"wake": [], "qtimer": []}
        medians = {"wake": [], "qtimer": []}
        # The processor time of each chain's process, Wine's start included, read as it ends.
        spent = {"wake": [], "qtimer": []}
        for _ in range(CHAINS):
            for kind in late:
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                result = subprocess.run(["wine", program, kind, "each"], env=self.wine.environment,
                                        capture_output=True, text=True, timeout=60)
                chain = [int(line.split()[1]) / 1000 for line in result.stdout.splitlines()
                         if line.startswith("late ")]
                if result.returncode != 0 or not chain:
                    raise Unmeasured(f"deadline_chain {kind} failed: {result.stderr.strip()}")
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                spent[kind].append(after.ru_utime + after.ru_stime - before.ru_utime -
                                   before.ru_stime)
                late[kind] += chain
                medians[kind].append(rank(chain, 0.5))
        return late, medians, spent

    def onsets(self):
        """Each buzz's onset in the recording, as a moment on this process's clock: the arrival
        of the piece that holds it, less the samples after it in the piece."""
        recording, stamps = self.sound.samples()
        ends = [end for end, _ in stamps]
        found = []
        for index, name in find_cues(recording, {"buzz": self.buzz}):
            piece = bisect.bisect_right(ends, index)
            if name == "buzz" and piece < len(stamps):
                end, moment = stamps[piece]
                found.append(moment - (end - 1 - index) / RATE)
        return found


def delays(onsets, moments, window):
    """From each moment to the first onset heard within the window after it, in ms; and how many
    moments had none."""
    found, missing = [], 0
    for moment in moments:
        heard = [onset for onset in onsets if moment - 0.002 <= onset <= moment + window]
        if heard:
            found.append((heard[0] - moment) * 1000)
        else:
            missing += 1
    return found, missing


def attempt(name, action, unmeasured):
    """The figure, or None with the reason kept and said."""
    try:
        return action()
    except (Unmeasured, Skip, subprocess.TimeoutExpired) as reason:
        unmeasured.append(f"{name}: {reason}")
        print(f"windows: {name} not measured: {reason}", file=sys.stderr)
        return None


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return (f"{wine} on {platform.system()} {platform.release()}, {model}, "
            f"{len(os.sched_getaffinity(0))} of {os.cpu_count()} processors")


def say(text=""):
    print(text, flush=True)


def row(name, *values, width=14):
    say(f"    {name:<30}" + "".join(f"{value:>{width}}" for value in values))


def ms(value, digits=3):
    return "-" if value is None else f"{value:.{digits}f}"


def verdict(name, measured, target, met):
    """met: True or False, None when not measured, or "" for a figure with no target."""
    judged = "not measured" if met is None else met if met == "" else "met" if met else "MISSED"
    say(f"  {name:<34} {measured:<42} {target:<30} {judged}".rstrip())


def test(session):
    need("wine:wine", "wineserver:wine", "Xvfb:xvfb", "openbox:openbox", "wmctrl:wmctrl",
         "xdotool:xdotool", "xwininfo:x11-utils", "pulseaudio:pulseaudio",
         "parec:pulseaudio-utils", "pactl:pulseaudio-utils")
    build = os.path.abspath(sys.argv[1])
    if not os.path.exists(os.path.join(build, "korvelin", "korvelin.exe")):
        raise RuntimeError(f"there is no korvelin.exe in {build}/korvelin: run scripts/windows")
    started = time.monotonic()
    bench = Bench(session, build)
    unmeasured = []
    try:
        game = attempt("the game's timeline", bench.game, unmeasured)
        bare = {speed: attempt(f"the bare timeline at speed {speed}",
                               lambda speed=speed: bench.probe_timeline(speed), unmeasured)
                for speed in LEVELS}
        calls = attempt("the bare PlaySound probe", bench.play_sound, unmeasured)
        time.sleep(0.5)
        onsets = bench.onsets()
        chains = attempt("the deadline chains", bench.chains, unmeasured)
    finally:
        bench.wine.close()

    say(f"Windows under Wine: {machine()}")
    say()
    say("1. Timeline: how far each light-on and light-off is from its ideal moment, ms, on the "
        "screen, counted from each playback's first flash")
    row("", "game", "bare QTimers", width=16)
    timeline = {}
    for speed in LEVELS:
        figures = [summary(timeline_errors(levels, INTERVALS[speed])) if levels else None
                   for levels in ((game or {}).get(speed), bare[speed])]
        timeline[speed] = figures
        for key in ("median", "p99", "worst"):
            row(f"speed {speed}, {key}", *[ms(f[key]) if f else "-" for f in figures], width=16)
        row(f"speed {speed}, events", *[str(f["count"]) if f else "-" for f in figures],
            width=16)
    if bench.gaps:
        say(f"    the screen read every {rank(bench.gaps, 0.5) * 1000:.2f} ms "
            f"(p99 {rank(bench.gaps, 0.99) * 1000:.2f}, worst {max(bench.gaps) * 1000:.2f})")

    say("2. Flash to buzz: from a square lit on the screen (the probe: from its PlaySound call) "
        "to the buzz's onset in the recording, ms")
    row("", "game", "bare PlaySound", width=16)
    buzz = {"game": None, "probe": None}
    if game:
        found, missing = [], 0
        for speed, levels in game.items():
            # Up to just before the next flash's own buzz could be taken for it.
            window = 0.9 * INTERVALS[speed][0] / 1000
            some, lost = delays(onsets, [on for shown in levels for _, on, _ in shown], window)
            if some:
                row(f"speed {speed}, median / p99",
                    f"{ms(rank(some, 0.5), 2)} / {ms(rank(some, 0.99), 2)}", width=16)
            found += some
            missing += lost
        buzz["game"] = (summary(found), f"{len(found)} of {len(found) + missing}") if found \
            else None
    if calls:
        found, missing = delays(onsets, calls, 0.9 * PROBE_GAP_MS / 1000)
        buzz["probe"] = (summary(found), f"{len(found)} of {len(found) + missing}") if found \
            else None
    if (game and not buzz["game"]) or (calls and not buzz["probe"]):
        unmeasured.append("flash to buzz: the recording holds no buzz at the moments played")
    for key in ("median", "p99", "worst"):
        row(key, *[ms(buzz[who][0][key], 2) if buzz[who] else "-" for who in buzz], width=16)
    row("heard", *[buzz[who][1] if buzz[who] else "-" for who in buzz], width=16)
    buzz = {who: figure[0] if figure else None for who, figure in buzz.items()}

    say("3. Deadline wake: how late each deadline of a chain wakes, ms, "
        f"{CHAINS} chains of 120 deadlines 50 ms apart each, in turn")
    row("", "waitable timer", "precise QTimer", width=16)
    wake = {}
    if chains:
        late, medians, spent = chains
        wake = {kind: summary(values) for kind, values in late.items()}
        for key in ("median", "p99", "worst"):
            row(key, *[ms(wake[kind][key]) for kind in late], width=16)
        for kind, name in (("wake", "waitable timer"), ("qtimer", "precise QTimer")):
            say(f"    each chain's median, {name}: " +
                " ".join(f"{median:.3f}" for median in medians[kind]))
        say(f"    chains whose waitable timer's median is below the QTimer's next to it: "
            f"{sum(a < b for a, b in zip(medians['wake'], medians['qtimer']))} of {CHAINS}")
        more = (sum(spent["wake"]) - sum(spent["qtimer"])) / len(late["wake"]) * 1000
        say(f"    processor time of a chain's process, median: waitable timer "
            f"{rank(spent['wake'], 0.5):.2f} s, precise QTimer {rank(spent['qtimer'], 0.5):.2f} s; "
            f"{more:.2f} ms more a deadline on the waitable timer")

    say("4. Sizes")
    sizes = {}
    for name, pattern in (("korvelin.exe", "korvelin/korvelin.exe"),
                          ("zip", "korvelin-*-windows-x64.zip"),
                          ("installer", "korvelin-*-windows-x64.exe")):
        matches = sorted(glob.glob(os.path.join(build, pattern)))
        sizes[name] = os.path.getsize(matches[0]) if matches else None
        shown = os.path.basename(matches[0]) if matches else name
        say(f"    {shown:<40}" + (f"{sizes[name]:>14,} bytes {sizes[name] / 1048576:>8.1f} MiB"
                                   if sizes[name] else "not built"))

    say()
    say("Targets")
    for speed in LEVELS:
        game_figure, bare_figure = timeline[speed]
        both = game_figure and bare_figure
        verdict(f"1. timeline p99, speed {speed}",
                f"{ms(game_figure['p99'] if game_figure else None)} ms (bare "
                f"{ms(bare_figure['p99'] if bare_figure else None)})",
                f"<= bare, <= {TIMELINE_TARGET_MS:g} ms",
                None if not both else game_figure["p99"] <= bare_figure["p99"] and
                game_figure["p99"] <= TIMELINE_TARGET_MS)
    game_buzz, probe_buzz = buzz["game"], buzz["probe"]
    verdict("2. flash to buzz p99",
            f"{ms(game_buzz['p99'] if game_buzz else None, 2)} ms (bare PlaySound "
            f"{ms(probe_buzz['p99'] if probe_buzz else None, 2)})",
            f"<= {BUZZ_TARGET_MS:g} ms, <= bare + {BUZZ_MARGIN_MS:g} ms",
            None if not (game_buzz and probe_buzz) else
            game_buzz["p99"] <= BUZZ_TARGET_MS and
            game_buzz["p99"] <= probe_buzz["p99"] + BUZZ_MARGIN_MS)
    better = None
    if wake:
        better = (wake["wake"]["median"] < wake["qtimer"]["median"] and
                  wake["wake"]["p99"] <= wake["qtimer"]["p99"])
    verdict("3. deadline wake, median / p99",
            f"{ms(wake['wake']['median'] if wake else None)} / "
            f"{ms(wake['wake']['p99'] if wake else None)} ms (QTimer "
            f"{ms(wake['qtimer']['median'] if wake else None)} / "
            f"{ms(wake['qtimer']['p99'] if wake else None)})",
            "better than the QTimer", better)
    verdict("4. sizes, exe / zip / installer",
            " / ".join(f"{sizes[name] / 1048576:.1f}" if sizes[name] else "-" for name in sizes)
            + " MiB", "", None if None in sizes.values() else "")
    say()
    if better is not None:
        say("The waitable timer " + ("wakes sooner than the QTimer fallback under Wine: keep it."
                                     if better else
                                     "is not better than the QTimer fallback under Wine: by the "
                                     "rule, the fallback should be used."))
    say("Under Wine the waits end on whole milliseconds (the Wine server times them in ms), so a "
        "QTimer comes 1 to 2 ms late by itself; the waitable timer is set early by the lead it "
        "learns and spins out the rest on the steady clock.")
    for reason in unmeasured:
        say(f"Not measured: {reason}")
    say(f"({time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main(test)
