"""What the Windows tests need round the program: Wine with a prefix of its own, a private sound
server whose output is recorded, the program's pictures as a PNG file holds them, and the cues
found in a recording."""

import ctypes
import os
import shutil
import struct
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop_session import Skip, read, wait_for  # noqa: E402

RATE = 44100


class Wine:
    """A Wine prefix inside the build folder, kept between runs, with Wine's own fonts in
    C:\\windows\\Fonts as a Windows installation has its fonts there, and a Wine server of its
    own for the length of the test. Wine's audio goes to PulseAudio alone: its ALSA driver is
    off, so that without a sound server there is no audio device at all."""

    def __init__(self, session, build, display, pulse_server):
        self.session = session
        self.prefix = os.path.join(build, "wine-prefix")
        self.log = session.path("wine.log")
        self.environment = session.environment(
            DISPLAY=display, PULSE_SERVER=pulse_server, WINEPREFIX=self.prefix, WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winealsa.drv=")
        os.makedirs(self.prefix, exist_ok=True)
        with open(self.log, "w") as log:
            started = subprocess.run(["wineserver", "-p"], env=self.environment,
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            if started.returncode != 0:
                raise Skip(f"the Wine server does not start: {read(self.log)}")
            boot = ["wine", "wineboot"] + ([] if self.made() else ["-i"])
            if subprocess.run(boot, env=self.environment, stdin=subprocess.DEVNULL, stdout=log,
                              stderr=log, timeout=120).returncode != 0:
                raise Skip(f"Wine cannot start its prefix: {read(self.log)}")
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        if not os.path.isdir(fonts):
            raise Skip(f"Wine made no C:\\windows\\Fonts in {self.prefix}")
        for name in os.listdir("/usr/share/wine/fonts"):
            shutil.copy2(os.path.join("/usr/share/wine/fonts", name), fonts)

    def made(self):
        return os.path.exists(os.path.join(self.prefix, "system.reg"))

    def start(self, program, stderr_path, **settings):
        """The program under Wine, its stderr redirected to the file."""
        error = open(stderr_path, "w")
        child = subprocess.Popen(["wine", program], env=dict(self.environment, **settings),
                                 cwd=os.path.dirname(program), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=error, start_new_session=True)
        self.session.children.append(child)
        return child

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


class SoundServer:
    """A private PulseAudio with one null sink, 44.1 kHz mono, and a recording of all it plays,
    each piece stamped with the moment it arrived."""

    def __init__(self, session):
        self.session = session
        runtime = session.folder("pulse")
        self.socket = os.path.join(runtime, "native")
        environment = session.environment(XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime)
        del environment["PULSE_SERVER"]
        self.environment = environment
        session.spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                       "--log-target=stderr",
                       f"--load=module-null-sink sink_name=korvelin rate={RATE} channels=1 "
                       "format=s16le norewinds=1",
                       f"--load=module-native-protocol-unix auth-anonymous=1 socket={self.socket}"],
                      environment, log=session.path("pulseaudio.log"))
        self.server = "unix:" + self.socket
        if not wait_for(lambda: self.pactl("info"), 10, 0.1):
            raise Skip(f"pulseaudio did not start: {read(session.path('pulseaudio.log'))}")
        self.pactl("set-default-sink", "korvelin")
        self.pieces = []
        self.recorder = None

    def pactl(self, *arguments):
        result = subprocess.run(["pactl", "--server", self.server, *arguments],
                                env=self.environment, capture_output=True)
        return result.returncode == 0

    def record(self, latency_ms=20):
        """The bench asks for short pieces, whose stamps come closer to the sound's moment."""
        self.recorder = subprocess.Popen(
            ["parec", "--server", self.server, "--device=korvelin.monitor", "--raw",
             "--format=s16le", "--channels=1", f"--rate={RATE}", f"--latency-msec={latency_ms}"],
            env=self.environment, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.session.children.append(self.recorder)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        stream = self.recorder.stdout
        while True:
            piece = os.read(stream.fileno(), 4096)
            if not piece:
                return
            self.pieces.append((time.monotonic(), piece))

    def samples(self):
        """The recording so far, and for each sample the moment it had reached the recorder
        (an upper bound: the recorder's own latency is in it)."""
        pieces = list(self.pieces)
        data = b"".join(piece for _, piece in pieces)
        stamps = []
        size = 0
        for moment, piece in pieces:
            size += len(piece)
            stamps.append((size // 2, moment))
        count = len(data) // 2
        return struct.unpack(f"<{count}h", data[:count * 2]), stamps

    @staticmethod
    def moment_of(index, stamps):
        for end, moment in stamps:
            if index < end:
                return moment - (end - 1 - index) / RATE
        return None


def wav_samples(path):
    """A 16-bit mono WAV file's samples."""
    with open(path, "rb") as file:
        data = file.read()
    position = 12
    while position + 8 <= len(data):
        name, size = struct.unpack_from("<4sI", data, position)
        if name == b"data":
            body = data[position + 8:position + 8 + size]
            return struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])
        position += 8 + size + (size & 1)
    raise ValueError(f"{path} has no samples")


def find_cues(recording, cues, threshold=200, match=441):
    """Each onset of sound after silence, as (sample index, name of the cue that matches the
    next 10 ms best, or None when none does)."""
    starts = {}
    for name, samples in cues.items():
        first = next(i for i, value in enumerate(samples) if abs(value) > threshold)
        starts[name] = samples[first:first + match]
    found = []
    quiet = 0
    for index, value in enumerate(recording):
        if abs(value) <= threshold:
            quiet += 1
            continue
        if quiet >= RATE // 100:
            piece = recording[index:index + match]
            best, error = None, None
            for name, start in starts.items():
                if len(piece) < len(start):
                    continue
                difference = sum(abs(a - b) for a, b in zip(piece, start)) / len(start)
                if error is None or difference < error:
                    best, error = name, difference
            scale = sum(abs(v) for v in piece) / max(1, len(piece))
            found.append((index, best if error is not None and error < 0.2 * scale else None))
        quiet = 0
    return found


class Pointer:
    """The mouse pointer's picture, as the X server shows it (XFixes), whichever window set it."""

    class _Image(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort),
                    ("yhot", ctypes.c_ushort), ("cursor_serial", ctypes.c_ulong),
                    ("pixels", ctypes.POINTER(ctypes.c_ulong)), ("atom", ctypes.c_ulong),
                    ("name", ctypes.c_char_p)]

    def __init__(self, display):
        try:
            self.x11 = ctypes.CDLL("libX11.so.6")
            self.fixes = ctypes.CDLL("libXfixes.so.3")
        except OSError as error:
            raise Skip(f"libX11 or libXfixes cannot be loaded: {error}")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.fixes.XFixesGetCursorImage.restype = ctypes.POINTER(self._Image)
        self.fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise Skip(f"the display {display} cannot be opened")

    def picture(self):
        """(width, height, pixels) of the pointer now."""
        image = self.fixes.XFixesGetCursorImage(self.display)
        if not image:
            return None
        found = image.contents
        pixels = tuple(found.pixels[i] & 0xffffffff for i in range(found.width * found.height))
        picture = (found.width, found.height, pixels)
        self.x11.XFree(image)
        return picture


def png_pixels(path):
    """An 8-bit RGB, RGBA or palette PNG's (width, height, rows of (r, g, b))."""
    with open(path, "rb") as file:
        data = file.read()
    position = 8
    compressed = b""
    palette = []
    while position < len(data):
        size, kind = struct.unpack_from(">I4s", data, position)
        body = data[position + 8:position + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB, RGBA or palette, not interlaced")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed += body
        position += 12 + size
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + nearest) & 0xff
        if colour == 3:
            rows.append([palette[index] for index in line])
        else:
            rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def write_png(path, rows):
    """Rows of (r, g, b) as an 8-bit RGB PNG file."""
    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, body):
        check = struct.pack(">I", zlib.crc32(kind + body))
        return struct.pack(">I", len(body)) + kind + body + check

    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" +
                   chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
