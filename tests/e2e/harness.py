"""Drives the real program under Wine in the test run's private X display.

Every test runs inside tools/with-wine-session.sh, which provides DISPLAY, WINEPREFIX and a
running wineserver. Programs started here are stopped by their process id when a test ends.

The tests drive the release executable and read what a user or another program can see: its
windows, the screen, the pointer, files, the clipboard, its exit code. Only what cannot be
had without a hook (a memory limit, a start window that is not there) drives the test-hooks
build, which also writes one log line: how far DLL search was restricted.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from dataclasses import dataclass
from pathlib import Path

WINE = os.environ.get("MOYUAN_WINE", "/usr/lib/wine/wine64")  # main() sets the build's loader
MAIN_CLASS = "MoyuanMainWindow"
NOTICE_CLASS = "MoyuanBalloonNotice"
LOUPE_CLASS = "MoyuanLoupe"
INPUT_BOX = "MoyuanInputBox"
BUTTON_1, BUTTON_2, BUTTON_3 = 0x16010002, 0x16010004, 0x16010005  # 截图, 存储路径, 保存
SURFACE = 0x16010006  # 画板1
MARKER = 0x16010007  # 画板2
PICTURE_BOX = 0x1601003C
ARGS = None  # filled in by main()
REPO = Path(__file__).resolve().parents[2]


def pattern(x, y):
    """The colour that tests/e2e/win_pattern.cpp paints at screen pixel (x, y)."""
    return (x % 256, y % 256, ((x * 3 + y * 5) % 256) | 1)


@dataclass
class Win:
    role: str
    cls: str
    id: int
    visible: bool
    left: int
    top: int
    width: int
    height: int
    client_left: int
    client_top: int
    client_width: int
    client_height: int
    style: int
    exstyle: int

    @property
    def centre(self):
        return self.left + self.width // 2, self.top + self.height // 2


LINE = re.compile(
    r"(\w+) (\S+) id=(\S+) visible=(\d) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) "
    r"client=(-?\d+),(-?\d+),(-?\d+),(-?\d+) style=(\S+) exstyle=(\S+)")


def parse_tree(text):
    wins = []
    for line in text.splitlines():
        m = LINE.match(line.strip())
        if m:
            g = m.groups()
            wins.append(Win(g[0], g[1], int(g[2], 16) if g[2] != "0" else 0, g[3] == "1",
                            *[int(v) for v in g[4:12]], int(g[12], 16), int(g[13], 16)))
    return wins


def run(cmd, timeout=30, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kw)


def xdotool(*args, timeout=15):
    r = run(["xdotool", *args], timeout=timeout)
    if r.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(args)} failed: {r.stderr}")
    return r.stdout


def windows_path(path):
    return run([WINE, "winepath", "-w", str(path)]).stdout.strip()


def marker_bounds(start, end):
    """Where the hidden marker goes for a drag from start to end: just inside the outline,
    as left, top, width, height (a size below 0 reads 0)."""
    (sx, sy), (x, y) = start, end
    if x < sx and y < sy:
        bounds = (x + 1, y + 1, sx - x - 2, sy - y - 2)
    elif x < sx:
        bounds = (x + 1, sy + 1, sx - x - 2, y - sy - 2)
    elif y > sy:
        bounds = (sx + 1, sy + 1, x - sx - 2, y - sy - 2)
    else:
        bounds = (sx + 1, y + 1, x - sx - 2, sy - y - 2)
    return bounds[0], bounds[1], max(bounds[2], 0), max(bounds[3], 0)


def dib_pixels(dib):
    """Width, height and the pixels top row first of a 24-bit bottom-up CF_DIB."""
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", dib, 0)
    if (size, planes, bits, compression) != (40, 1, 24, 0) or width <= 0 or height <= 0:
        raise AssertionError(f"not a 24-bit bottom-up DIB: {size} {width} {height} {planes} {bits} {compression}")
    stride = (24 * width + 31) // 32 * 4
    if len(dib) < size + stride * height:
        raise AssertionError(f"{len(dib)} bytes are too few for {width} x {height}")
    rows = []
    for y in range(height):
        row = dib[size + (height - 1 - y) * stride:]
        rows.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(width)])
    return width, height, rows


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]


@dataclass
class Cursor:
    width: int
    height: int
    hot: tuple
    opaque: set  # the (x, y) of its pixels that are not see-through

    def is_cross(self):
        """A cross: its hot spot in the middle, its lines through the hot spot, nothing in the
        corners (the arrow's hot spot is its top-left tip)."""
        hx, hy = self.hot
        if not (self.width // 4 <= hx <= 3 * self.width // 4 and self.height // 4 <= hy <= 3 * self.height // 4):
            return False
        corners = {(x, y) for x in (0, self.width - 1) for y in (0, self.height - 1)}
        return ({(hx, 1), (hx, self.height - 2), (1, hy), (self.width - 2, hy)} <= self.opaque
                and not corners & self.opaque)


def pointer_shape():
    """The pointer's shape as the X server shows it (Wine gives the X cursor the shape the
    window under the pointer asks for)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    try:
        image = xfixes.XFixesGetCursorImage(display)
        c = image.contents
        opaque = {(x, y) for y in range(c.height) for x in range(c.width)
                  if (c.pixels[y * c.width + x] >> 24) & 0xFF}
        shape = Cursor(c.width, c.height, (c.xhot, c.yhot), opaque)
        x11.XFree(image)
        return shape
    finally:
        x11.XCloseDisplay(display)


class Program:
    """The program under Wine; the test-hooks build with its log."""

    def __init__(self, exe, cwd, log=None, env_extra=None, args=()):
        env = dict(os.environ)
        if log:
            env["MOYUAN_TEST_LOG"] = windows_path(log)
        env.update(env_extra or {})
        self.log_path = Path(log) if log else None
        self.proc = subprocess.Popen([WINE, str(exe), *args], cwd=cwd, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def wait(self, timeout=20):
        return self.proc.wait(timeout=timeout)

    def log(self):
        if not self.log_path or not self.log_path.exists():
            return []
        return self.log_path.read_text(encoding="utf-8").splitlines()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)


class ProgramTest(unittest.TestCase):
    """Base class: a temporary folder per test, the program stopped on every path."""

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="e2e-", dir=os.environ.get("MOYUAN_WINE_SESSION")))
        self.programs = []

    def tearDown(self):
        # A failed test may leave a button held down.
        for button in ("1", "3"):
            run(["xdotool", "mouseup", button])
        for p in self.programs:
            p.stop()
        # Leave no window behind for the next test.
        self.probe("gone", MAIN_CLASS, "5000")

    def start(self, exe=None, cwd=None, env=None, args=()):
        """Starts the release executable, or the one given (with its arguments)."""
        p = Program(exe or ARGS.exe, cwd or self.tmp, None, env, args)
        self.programs.append(p)
        return p

    def start_with_hooks(self, env):
        """Starts the test-hooks build with the settings in env; it writes a log."""
        log = self.tmp / f"program-{len(self.programs)}.log"
        p = Program(ARGS.hooks_exe, self.tmp, log, env)
        self.programs.append(p)
        return p

    def probe(self, *args, timeout=30):
        return run([WINE, ARGS.probe, *args], timeout=timeout)

    def clipboard(self):
        """What the clipboard holds: its owner's class, its text and its CF_DIB bytes."""
        dib_file = self.tmp / "clipboard.dib"
        dib_file.unlink(missing_ok=True)
        r = self.probe("clipboard", windows_path(dib_file))
        self.assertEqual(r.returncode, 0, "the clipboard could not be opened")
        lines = dict(line.split(" ", 1) for line in r.stdout.splitlines() if " " in line)
        dib = dib_file.read_bytes() if "dib" in lines else None
        return lines.get("owner"), lines.get("text"), dib

    def wait_main_window(self, timeout_ms=15000):
        r = self.probe("wait", MAIN_CLASS, str(timeout_ms), timeout=timeout_ms / 1000 + 15)
        self.assertEqual(r.returncode, 0, "the main window did not appear")
        return parse_tree(r.stdout)

    def desktop_window(self):
        # The Wine virtual desktop is the one X window the program's windows live in.
        out = xdotool("search", "--sync", "--name", "Wine desktop", timeout=15)
        return out.split()[0]

    def focus_program(self, window):
        # Keyboard input follows the pointer on a display without a window manager.
        desktop = self.desktop_window()
        # (No --sync: it waits forever when the pointer is already there.)
        xdotool("mousemove", str(window.left + window.width // 2), str(window.top + 10))
        xdotool("windowfocus", "--sync", desktop)

    def key(self, *keys):
        xdotool("key", "--clearmodifiers", *keys)

    def main_tree(self):
        """The main window, and its controls by id."""
        wins = self.wait_main_window()
        return wins[0], {w.id: w for w in wins[1:]}

    def wait_for_marker(self, start, end):
        """Waits until the move of a drag from start to end has placed the hidden marker: the
        program handles input in order, so every input before the move was handled too."""
        expected = marker_bounds(start, end)
        def placed():
            marker = self.main_tree()[1][MARKER]
            return (marker.left, marker.top, marker.width, marker.height) == expected
        self.wait_for(placed, what=f"the move to {end}")

    def screen_depth(self):
        """Bits a pixel of the X display."""
        return int(run(["xdpyinfo"]).stdout.split("depth of root window:")[1].split()[0])

    def screen_size(self):
        return tuple(int(v) for v in xdotool("getdisplaygeometry").split())

    def click(self, control_id, button="1"):
        x, y = self.main_tree()[1][control_id].centre
        xdotool("mousemove", str(x), str(y), "click", button)

    def enter_capture_mode(self):
        """Clicks "截图" and waits for the window to cover the screen."""
        self.click(BUTTON_1)
        width = self.screen_size()[0]
        self.wait_for(lambda: self.main_tree()[0].width == width, what="capture mode")

    def drag(self, start, *moves):
        """Presses the left button at start and moves through the points, each move handled."""
        xdotool("mousemove", str(start[0]), str(start[1]), "mousedown", "1")
        for point in moves:
            xdotool("mousemove", str(point[0]), str(point[1]))
            self.wait_for_marker(start, point)

    def release(self):
        """Releases the left button and waits for the window to come back."""
        xdotool("mouseup", "1")
        width = self.screen_size()[0]
        self.wait_for(lambda: self.main_tree()[0].width != width, what="the window to come back")

    def capture(self, start, end):
        self.enter_capture_mode()
        self.drag(start, end)
        self.release()

    def answer(self, button_id, text):
        """Clicks the button and types the text into the input box it opens, then Enter."""
        self.click(button_id)
        self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0, "no input box")
        # The initial text is selected: typing replaces it.
        self.type_into_input_box(text)
        xdotool("key", "Return")
        self.assertEqual(self.probe("gone", INPUT_BOX, "10000").returncode, 0)

    def saved_picture(self, name):
        """The bytes of the picture saved as name.jpg in the test's folder, once it is there."""
        path = self.tmp / f"{name}.jpg"
        self.wait_for(path.exists, what=f"{name}.jpg")
        return path.read_bytes()

    def assert_pattern_area(self, data, left, top, width, height):
        """The picture is a BMP of exactly the pattern's pixels in that screen area: rows bottom
        first, three bytes a pixel in blue, green, red, each row padded with zeros."""
        self.assertEqual(data[:2], b"BM")
        self.assertEqual(struct.unpack_from("<ii", data, 18), (width, height))
        stride = (width * 3 + 3) // 4 * 4
        self.assertEqual(len(data), 54 + stride * height)
        for row in range(height):
            y = top + height - 1 - row
            line = data[54 + row * stride: 54 + (row + 1) * stride]
            expected = b"".join(bytes(reversed(pattern(x, y))) for x in range(left, left + width))
            self.assertEqual(line, expected + bytes(stride - width * 3), f"row {row} (screen row {y})")

    def loupe(self):
        """The loupe on the frozen screen, as (window, readout), or None."""
        r = self.probe("shown-child", MAIN_CLASS, LOUPE_CLASS)
        if r.returncode != 0:
            return None
        lines = r.stdout.splitlines()
        return parse_tree(lines[0])[0], lines[1][len("text "):]

    def wait_for_loupe(self, readout_start):
        """Waits until the loupe's readout begins so; the loupe then."""
        self.wait_for(lambda: (self.loupe() or (None, ""))[1].startswith(readout_start),
                      what=f"the loupe saying {readout_start!r}")
        return self.loupe()

    def notice(self):
        """The notice that shows, as (window, text), or None."""
        r = self.probe("shown", NOTICE_CLASS)
        if r.returncode != 0:
            return None
        lines = r.stdout.splitlines()
        return parse_tree(lines[0])[0], lines[1][len("text "):]

    def wait_for_notice(self, text):
        self.wait_for(lambda: (self.notice() or (None, None))[1] == text, what=f"the notice {text}")
        return self.notice()[0]

    def assert_notice_points_at(self, before, tip, name="notice"):
        """The notice's tail ends at the tip: there the screen changed from `before`; left of it
        and below it (beyond the shadow) it did not."""
        shot = self.settled_screenshot(name, lambda shot: shot.getpixel(tip) != before.getpixel(tip))
        x, y = tip
        self.assertNotEqual(shot.getpixel(tip), before.getpixel(tip), "no tail at the point")
        for p in ((x - 3, y + 2), (x, y + 12), (x + 20, y + 30)):
            self.assertEqual(shot.getpixel(p), before.getpixel(p), f"the notice reaches {p}")
        return shot

    def answers_within_ms(self, timeout_ms=5000):
        """How long the program takes to answer a message that does nothing."""
        r = self.probe("ping", MAIN_CLASS, str(timeout_ms), timeout=timeout_ms / 1000 + 15)
        self.assertEqual(r.returncode, 0, "the program does not answer")
        return int(r.stdout.split()[2])

    def focused_id(self):
        """The id of the program's control with the keyboard focus (0: none, or the window)."""
        r = self.probe("focus", MAIN_CLASS)
        self.assertEqual(r.returncode, 0)
        return int(r.stdout.split("id=")[1], 16)

    def screenshot(self, name):
        # Beside the test's folder, which the program writes into.
        path = self.tmp.with_name(self.tmp.name + "-screens") / f"{name}.png"
        path.parent.mkdir(exist_ok=True)
        r = run(["/usr/bin/import", "-window", "root", str(path)])
        self.assertEqual(r.returncode, 0, r.stderr)
        from PIL import Image  # Debian's python3-pil
        return Image.open(path).convert("RGB")

    def settled_screenshot(self, name, ready, timeout=10):
        """Screenshots until `ready(shot)` holds: the program paints after it shows a window."""
        end = time.monotonic() + timeout
        while True:
            shot = self.screenshot(name)
            if ready(shot) or time.monotonic() > end:
                return shot
            time.sleep(0.1)

    def wait_for(self, predicate, timeout=10, what="condition"):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return
            time.sleep(0.05)
        logs = "\n".join(f"--- program {i}:\n" + "\n".join(p.log()[-15:])
                         for i, p in enumerate(self.programs))
        self.fail(f"timed out waiting for {what}\n{logs}")

    def run_through_error_box(self, env_extra):
        """Runs the test-hooks build from a Windows parent (the probe), closes the error box it must
        show with Enter, and returns what the parent printed (its exit code among it)."""
        env = dict(os.environ, **env_extra)
        runner = subprocess.Popen([WINE, ARGS.probe, "run", windows_path(ARGS.hooks_exe)], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL, text=True)
        try:
            r = self.probe("wait", "#32770", "15000", timeout=30)
            self.assertEqual(r.returncode, 0, "no error box appeared")
            box = parse_tree(r.stdout)[0]
            text = self.probe("text", "#32770", "65535").stdout.strip()  # 0xffff: its text
            self.focus_program(box)
            self.key("Return")
            out, _ = runner.communicate(timeout=30)
        finally:
            if runner.poll() is None:
                runner.kill()
        return text, out

    def type_into_input_box(self, text, box_class=INPUT_BOX, edit_id=1002):
        """Types the text into the input box's edit line with real key presses, then checks
        the box holds exactly that.

        Every character typed must be on a key already (tools/keymap.py binds the ones the
        tests need, before Wine starts): xdotool would otherwise bind it to a spare key just
        before pressing it, and Wine does not always see that in time."""
        missing = run([sys.executable, str(REPO / "tools/keymap.py"), "missing", text]).stdout
        self.assertEqual(missing, "", "put these characters in tests/e2e/typed_characters.txt")
        xdotool("type", "--delay", "30", text)
        self.wait_for(lambda: self.probe("text", box_class, str(edit_id)).stdout == text, timeout=5,
                      what=f"the box to hold {text!r}")


class PatternProgramTest(ProgramTest):
    """Base class: the known pattern under the program, and the program's window and controls
    (self.window, self.controls by id) once it shows."""

    def setUp(self):
        super().setUp()
        self.pattern = self.start(exe=ARGS.pattern)
        self.assertEqual(self.probe("wait", "MoyuanTestPattern", "15000", timeout=30).returncode, 0,
                         "the pattern window did not appear")
        self.program = self.start()
        self.window, self.controls = self.main_tree()

    def tearDown(self):
        super().tearDown()
        self.pattern.stop()


def main():
    global ARGS, WINE
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True, help="the Wine loader for these executables")
    parser.add_argument("--exe", required=True, help="the release executable")
    parser.add_argument("--hooks-exe", required=True, help="the test-hooks build of it")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--pattern", required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("exe", "hooks_exe", "probe", "pattern"):
        setattr(ARGS, name, str(Path(getattr(ARGS, name)).resolve()))
    WINE = ARGS.wine
    if "MOYUAN_WINE_SESSION" not in os.environ:
        sys.exit("run inside tools/with-wine-session.sh")
    unittest.main(argv=[sys.argv[0], "-v", *rest])
