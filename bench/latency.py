"""How long a user waits: from an input event sent to the X server (XTest) to the change of the
screen that it causes, as the X server reports it (the Damage extension on the root window),
for the shipped program over the test pattern:

  click    the click on "截图" to the frozen screen shown (the damage that covers the screen)
  move     a pointer move of a drag to its outline shown (the first damage at the new outline)
  release  the release to the window back with the area in its picture box (the last damage
           in the box before the screen is still for a while)

Run inside tools/with-wine-session.sh (tools/latency.sh does, at each screen size); prints the
medians and the ranges of the rounds.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import select
import statistics
import subprocess
import time

MAIN_CLASS = "MoyuanMainWindow"
BUTTON_1 = 0x16010002
PICTURE_BOX = 0x1601003C


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("gx", ctypes.c_short), ("gy", ctypes.c_short),
                ("gwidth", ctypes.c_ushort), ("gheight", ctypes.c_ushort)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


class Screen:
    """The X display: fake input, and the damaged rectangles of the root window as they come."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("no X display")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise SystemExit("the X server has no Damage extension")
        self.notify = event_base.value  # XDamageNotify is the extension's first event
        raw_rectangles = 0
        self.damage.XDamageCreate(self.display, self.x11.XDefaultRootWindow(self.display), raw_rectangles)
        self.x11.XSync(self.display, 0)
        self.fd = self.x11.XConnectionNumber(self.display)

    def rectangles(self, timeout):
        """The damaged rectangles that come within `timeout` seconds, each as (time, x, y, w, h),
        until the first wait of that long without any."""
        found = []
        while True:
            while self.x11.XPending(self.display):
                event = XEvent()
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == self.notify:
                    d = event.damage
                    found.append((time.monotonic(), d.x, d.y, d.width, d.height))
            if not select.select([self.fd], [], [], timeout)[0]:
                return found

    def drain(self):
        self.rectangles(0.3)

    def move(self, x, y):
        self.xtest.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        return self.flush()

    def button(self, down):
        self.xtest.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        return self.flush()

    def flush(self):
        self.x11.XFlush(self.display)
        return time.monotonic()


def meets(rect, area):
    _, x, y, w, h = rect
    left, top, right, bottom = area
    return x < right and left < x + w and y < bottom and top < y + h


def probe_tree(wine, probe):
    out = subprocess.run([wine, probe, "wait", MAIN_CLASS, "15000"], capture_output=True, text=True,
                         timeout=60).stdout
    if "window" not in out:
        raise SystemExit("the program's window did not show")
    found = {}
    for line in out.splitlines():
        m = re.match(r"(\w+) \S+ id=(\S+) visible=\d rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)", line.strip())
        if m:
            key = "window" if m.group(1) == "window" else int(m.group(2), 16)
            found[key] = tuple(int(v) for v in m.groups()[2:])
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--pattern", required=True)
    parser.add_argument("--rounds", type=int, default=9)
    args = parser.parse_args()
    for name in ("exe", "probe", "pattern"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    screen = Screen()
    width, height = (int(v) for v in subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                                    text=True).stdout.split())
    programs = [subprocess.Popen([args.wine, args.pattern], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    time.sleep(2)
    programs.append(subprocess.Popen([args.wine, args.exe], cwd=os.path.dirname(args.exe),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    waits = {"click": [], "move small": [], "move full": [], "release": []}
    try:
        tree = probe_tree(args.wine, args.probe)
        left, top, w, h = tree[BUTTON_1]
        button = (left + w // 2, top + h // 2)
        box_left, box_top, box_w, box_h = tree[PICTURE_BOX]
        box = (box_left, box_top, box_left + box_w, box_top + box_h)
        for round_ in range(args.rounds):
            screen.move(*button)
            screen.drain()
            screen.button(True)
            sent = screen.button(False)
            rects = screen.rectangles(0.5)
            covered = 0
            for rect in rects:
                covered += rect[3] * rect[4]
                if covered >= 0.9 * width * height:
                    waits["click"].append(rect[0] - sent)
                    break
            # A small drag, then one across nearly all of the screen: each move is timed.
            start = (40, 40)
            screen.move(*start)
            screen.button(True)
            screen.drain()
            for name, end in (("move small", (240, 140)), ("move full", (width - 41, height - 41))):
                for step in range(3):
                    target = (end[0] - step, end[1] - step)
                    sent = screen.move(*target)
                    outline_right = (target[0] - 1, start[1], target[0], target[1])
                    hit = [r for r in screen.rectangles(0.3) if meets(r, outline_right)]
                    if hit:
                        waits[name].append(hit[0][0] - sent)
            sent = screen.button(False)
            in_box = [r for r in screen.rectangles(0.6) if meets(r, box)]
            if in_box:
                waits["release"].append(in_box[-1][0] - sent)
    finally:
        for p in programs:
            p.kill()
            p.wait()
    print(f"screen {width} x {height}, {args.rounds} rounds: median ms (range)")
    for name, values in waits.items():
        if values:
            ms = [1000 * v for v in values]
            print(f"  {name:11s} {statistics.median(ms):7.1f}  ({min(ms):.1f}-{max(ms):.1f}, {len(ms)} samples)")
        else:
            print(f"  {name:11s} no sample")


if __name__ == "__main__":
    main()
