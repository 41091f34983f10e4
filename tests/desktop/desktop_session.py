"""Private display servers, window managers and compositors for the desktop tests, the installed
program to run on them, and the X11 tools (xprop, xwininfo, wmctrl, xdotool) that read and drive
them as a player's desktop would."""

import errno
import mmap
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
APP_ID = "example.korvelin.Korvelin"


class Skip(Exception):
    """The test cannot run here; the text says why."""


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAIL: {message}", file=sys.stderr)
    return condition


def need(*tools):
    """Each tool as "command:Debian package"."""
    missing = [tool.split(":")[1] for tool in tools if not shutil.which(tool.split(":")[0])]
    if missing:
        raise Skip(f"this test needs the Debian packages {' '.join(sorted(set(missing)))}")


def wait_for(probe, seconds, step=0.02):
    """The first true value probe() gives within the time, or None."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(step)


def main(test):
    """Runs test(session) and exits as ctest expects: 0, 1 or 77."""
    session = Session()
    try:
        test(session)
    except Skip as reason:
        print(f"SKIP: {reason}", file=sys.stderr)
        sys.exit(SKIPPED)
    finally:
        session.close()
    sys.exit(1 if failures else 0)


class Session:
    """A scratch folder and every process started in it, each in a process group of its own so
    that whatever it spawned ends with it."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="korvelin-desktop.")
        os.chmod(self.work, 0o700)
        self.children = []

    def close(self):
        for child in self.children:
            if child.poll() is None:
                os.killpg(child.pid, signal.SIGTERM)
        for child in self.children:
            try:
                child.wait(3)
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def folder(self, name):
        path = self.path(name)
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def spawn(self, arguments, environment, log=None, **options):
        output = open(log, "w") if log else subprocess.DEVNULL
        child = subprocess.Popen(arguments, env=environment, stdin=subprocess.DEVNULL,
                                 stdout=output, stderr=subprocess.STDOUT if log else output,
                                 start_new_session=True, **options)
        self.children.append(child)
        return child

    def environment(self, **settings):
        """A clean environment: no display, no session bus, a private home and runtime folder."""
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                      "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME")}
        environment.update(HOME=self.folder("home"), XDG_RUNTIME_DIR=self.folder("runtime"),
                           DBUS_SESSION_BUS_ADDRESS="disabled:",
                           PULSE_SERVER="unix:" + self.path("no-sound-server"))
        environment.update(settings)
        return environment

    def install(self, build_dir):
        """Installs the build into the scratch folder: (the program, its desktop entry)."""
        prefix = self.path("usr")
        result = subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"cmake --install failed: {result.stderr}")
        return (os.path.join(prefix, "lib", "korvelin", "korvelin"),
                os.path.join(prefix, "share", "applications", APP_ID + ".desktop"))

    def xvfb(self, size, frame_buffer=False):
        """A private X server; its display name. With frame_buffer, its screen can be read."""
        reading, writing = os.pipe()
        arguments = ["Xvfb", "-displayfd", str(writing), "-screen", "0", size + "x24",
                     "-nolisten", "tcp"]
        if frame_buffer:
            arguments += ["-fbdir", self.folder("screen")]
        self.spawn(arguments, self.environment(), pass_fds=[writing])
        os.close(writing)
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(reading, 1)
            if not piece:
                break
            number += piece
        os.close(reading)
        if not number.strip():
            raise Skip("Xvfb did not start")
        return ":" + number.decode().strip()

    def openbox(self, display):
        """openbox managing the display, with its stock configuration."""
        self.window_manager(display, "openbox")

    def window_manager(self, display, name):
        """An X11 window manager managing the display, with its stock configuration: openbox,
        xfwm4 or mutter. xfwm4 reads its settings over a session bus, a private one of its own;
        the others are given none."""
        commands = {"openbox": ["openbox"],
                    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"],
                    "mutter": ["mutter", "--x11", "--replace"]}
        environment = self.environment(DISPLAY=display, XDG_CONFIG_HOME=self.folder("config"),
                                       DBUS_SESSION_BUS_ADDRESS="unix:path=" +
                                       self.path("no-session-bus"))
        log = self.path(f"{name}.log")
        self.spawn(commands[name], environment, log=log)
        if not wait_for(lambda: run(["wmctrl", "-m"], display) is not None, 15):
            raise Skip(f"{name} did not start: {read(log)[-400:]}")

    def compositor(self, name, outer, socket, xwayland=False, size=(1024, 768), gsettings=None,
                   **settings):
        """KWin ("kwin", 5.27's kwin_wayland) or mutter as a Wayland compositor nested on the
        outer X display (KWin's of that size, mutter's 800 x 600), on the socket in the runtime
        folder ("wayland"), with a session bus of its own; settings go into its environment,
        gsettings (mutter's, {path: {key: value}}, each value as GVariant text) into its
        settings. Its log is "NAME.log". With xwayland, it runs an Xwayland too, returned as
        X11. Each starts a program of ours once it is up, with its displays in the environment,
        which says that it is up and which display is its Xwayland's."""
        runtime = self.folder("wayland")
        named = self.path(f"{name}-displays")
        say = f'echo up "$DISPLAY" "$XAUTHORITY" > {named}; exec sleep 600'
        if name == "kwin":
            arguments = [kwin_program(self), f"--x11-display={outer}", f"--width={size[0]}",
                         f"--height={size[1]}", f"--socket={socket}",
                         *(["--xwayland"] if xwayland else []), f"sh -c '{say}'"]
        else:
            arguments = ["mutter", "--nested", "--wayland", f"--wayland-display={socket}",
                         *([] if xwayland else ["--no-x11"]), "--", "sh", "-c", say]
        configuration = self.folder("config")
        if gsettings:
            # GLib's own settings file, read in place of dconf's.
            settings["GSETTINGS_BACKEND"] = "keyfile"
            folder = os.path.join(configuration, "glib-2.0", "settings")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "keyfile"), "w") as file:
                file.write("".join(f"[{path}]\n" + "".join(f"{key}={value}\n"
                                                           for key, value in keys.items())
                                   for path, keys in gsettings.items()))
        log = self.path(f"{name}.log")
        self.spawn(["dbus-run-session", "--", *arguments],
                   self.environment(DISPLAY=outer, XDG_RUNTIME_DIR=runtime,
                                    XDG_CONFIG_HOME=configuration, **settings), log=log)
        if not wait_for(lambda: os.path.exists(named) and read(named).strip(), 20):
            raise Skip(f"{name} did not start nested{' with its Xwayland' if xwayland else ''}: "
                       f"{read(log)[-400:]}")
        _, display, *authority = read(named).split()
        return X11(display, authority[0] if authority else None) if xwayland else None


def kwin_program(session):
    """kwin_wayland carries the file capability CAP_SYS_RESOURCE, only to raise its own limits.
    Where a container's bounding set leaves that capability out, executing it fails with EPERM;
    a copy without the capability runs instead."""
    kwin = shutil.which("kwin_wayland")
    try:
        session.spawn([kwin, "--version"], session.environment()).wait(10)
        return kwin
    except PermissionError as error:
        if error.errno != errno.EPERM:
            raise
    copy = session.path("kwin_wayland")
    shutil.copy(kwin, copy)
    return copy


def read(path):
    with open(path, errors="replace") as file:
        return file.read()


def run(arguments, display, timeout=10, authority=None):
    """What an X11 tool printed, or None if it failed. authority is the display's
    XAUTHORITY file, where it asks for one."""
    environment = dict(os.environ, DISPLAY=display)
    if authority:
        environment["XAUTHORITY"] = authority
    try:
        result = subprocess.run(arguments, env=environment, capture_output=True, text=True,
                                timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout if result.returncode == 0 else None


def centre_offset(frame, area):
    """How far the frame's centre is from the area's, along x and y, in pixels."""
    return tuple(((2 * frame[i] + frame[i + 2]) - (2 * area[i] + area[i + 2])) / 2
                 for i in (0, 1))


def desktop_entry(path):
    """The [Desktop Entry] group's keys."""
    keys = {}
    group = None
    for line in read(path).splitlines():
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and "=" in line:
            key, value = line.split("=", 1)
            keys[key.strip()] = value.strip()
    return keys


class X11:
    """One X display as the tools on it see it."""

    def __init__(self, display, authority=None):
        self.display = display
        self.authority = authority

    def run(self, arguments, timeout=10):
        return run(arguments, self.display, timeout, self.authority)

    def environment(self):
        """What a program needs in its environment to open the display."""
        return dict(DISPLAY=self.display, **({"XAUTHORITY": self.authority} if self.authority
                                             else {}))

    def windows(self, title):
        """The shown windows with exactly this title."""
        found = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"])
        return found.split() if found else []

    def window(self, title, seconds=10):
        found = wait_for(lambda: self.windows(title), seconds)
        return found[0] if found else None

    def property(self, window, name):
        """The property's value as xprop prints it after "=", or None. The window may be
        "root"."""
        which = ["-root"] if window == "root" else ["-id", window]
        text = self.run(["xprop", *which, name]) or ""
        match = re.search(r"= (.*)$", text, re.S)
        return match.group(1).strip() if match else None

    def numbers(self, window, name):
        value = self.property(window, name)
        return [int(number) for number in re.findall(r"\d+", value)] if value else []

    def size_hints(self, window):
        """(minimum, maximum) sizes from WM_NORMAL_HINTS."""
        text = self.run(["xprop", "-id", window, "WM_NORMAL_HINTS"]) or ""
        sizes = {kind: tuple(map(int, match))
                 for kind, *match in re.findall(r"(minimum|maximum) size: (\d+) by (\d+)", text)}
        return sizes.get("minimum"), sizes.get("maximum")

    def client(self, window):
        """The window's own area on the screen: x, y, width, height."""
        text = self.run(["xwininfo", "-id", window]) or ""
        fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", text,
                                 re.M))
        if len(fields) < 4:
            return None
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def frame(self, window):
        """The window as seen, frame included: x, y, width, height."""
        client = self.client(window)
        extents = self.numbers(window, "_NET_FRAME_EXTENTS")
        if not client or len(extents) != 4:
            return None
        left, right, top, bottom = extents
        x, y, width, height = client
        return x - left, y - top, width + left + right, height + top + bottom

    def work_area(self):
        """The free area of the screen, as the window manager says: x, y, width, height."""
        area = [int(n) for n in re.findall(r"\d+", self.property("root", "_NET_WORKAREA") or "")]
        return tuple(area[:4]) if len(area) >= 4 else None

    def states(self, window):
        return self.property(window, "_NET_WM_STATE") or ""

    def wrong_for(self, window, home, seconds):
        """Watches the window's own area for that long: how many milliseconds it was seen
        elsewhere than home, or of another size (one reading every few milliseconds)."""
        start = time.monotonic()
        last, wrong = start, 0.0
        while last - start < seconds:
            seen = self.client(window)
            now = time.monotonic()
            if seen != home:
                wrong += now - last
            last = now
        return round(wrong * 1000)

    def held(self, window, home, program, what, wrong=0):
        """After what: the window watched for a moment (wrong, in milliseconds, seen before
        that), and then at home, out of the maximized and full-screen states, the program still
        running. It prints how long a wrong geometry was seen."""
        wrong += self.wrong_for(window, home, 0.7)
        print(f"after {what} a wrong geometry was seen for {wrong} ms", file=sys.stderr)
        client, states = self.client(window), self.states(window)
        check(client == home, f"after {what} the window is at {client}, not at {home}")
        check("MAXIMIZED" not in states and "FULLSCREEN" not in states,
              f"after {what} the window is left in the states {states}")
        check(program.poll() is None, f"{what} ended the program with status {program.poll()}")

    def wmctrl(self, *arguments):
        return self.run(["wmctrl", *arguments]) is not None

    def activate_and_type(self, window, keys):
        return self.run(["xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers",
                    keys]) is not None

    def double_click(self, x, y):
        return self.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2",
                    "--delay", "80", "1"]) is not None


class Screen:
    """An Xvfb screen read straight from its frame buffer file (an XWD image)."""



    def __init__(self, session):
        path = os.path.join(session.path("screen"), "Xvfb_screen0")
        with open(path, "rb") as file:
            self.data = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.data[:100])
        self.width, self.height = header[4], header[5]
        self.line = header[12]
        self.start = header[0] + header[19] * 12

    def pixel(self, x, y):
        return struct.unpack_from("<I", self.data, self.start + y * self.line + x * 4)[0] & 0xffffff

    def find_block(self, colour, width, height):
        """The top-left corner of a block of one colour that size, or None. A grid of half its
        size meets any such block, so only the grid's points are looked at first."""
        for y in range(0, self.height - height, height // 2):
            for x in range(0, self.width - width, width // 2):
                if self.pixel(x, y) != colour:
                    continue
                left, top = x, y
                while left > 0 and self.pixel(left - 1, y) == colour:
                    left -= 1
                while top > 0 and self.pixel(left, top - 1) == colour:
                    top -= 1
                # Its top row and middle column: the board's squares overlap at their corners.
                if all(self.pixel(left + dx, top) == colour for dx in range(width)) and all(
                        self.pixel(left + width // 2, top + dy) == colour for dy in range(height)):
                    return left, top
        return None

    def settled_block(self, colour, width, height):
        """The corner of such a block once it has stayed put for a moment, or None."""
        first = self.find_block(colour, width, height)
        time.sleep(0.3)
        return first if first and self.find_block(colour, width, height) == first else None
