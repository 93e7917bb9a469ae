"""Puts characters that the X keyboard map lacks (Chinese ones, say) on spare keys, once.

xdotool types a character outside the keyboard map by binding it to a spare key just before
pressing it, and Wine now and then reads the key before it has seen the new map: a character
goes missing. Bound once, before any Wine process starts, every Wine process reads them with
the rest of the map at its start, and xdotool presses them like any other key.

    keymap.py add TEXT       binds each character of TEXT that no key gives to a spare key
    keymap.py missing TEXT   prints the characters of TEXT that no key gives (nothing: all there)

Uses the X display of $DISPLAY through libX11.
"""
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


def keysym(char):
    """The X keysym that stands for a character."""
    code = ord(char)
    if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF:
        return code
    return 0x01000000 | code


class Keyboard:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("keymap: no X display")
        first, last = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(self.display, ctypes.byref(first), ctypes.byref(last))
        self.first = first.value
        per = ctypes.c_int()
        count = last.value - first.value + 1
        syms = x11.XGetKeyboardMapping(self.display, first.value, count, ctypes.byref(per))
        self.keys = [[syms[k * per.value + i] for i in range(per.value)] for k in range(count)]
        x11.XFree(syms)

    def close(self):
        x11.XCloseDisplay(self.display)

    def missing(self, text):
        given = {s for key in self.keys for s in key[:2]}
        return "".join(dict.fromkeys(c for c in text if keysym(c) not in given))

    def add(self, text):
        # The lowest spare keys first: Wine gives keys that its layout does not know the
        # virtual-key codes left over, in key order, and has none left for the highest ones
        # (characters bound there never arrive).
        spare = [k for k, key in enumerate(self.keys) if not any(key)]
        for char in self.missing(text):
            if not spare:
                sys.exit(f"keymap: no spare key left for {char!r}")
            k = spare.pop(0)
            # The same character with and without Shift, as xdotool binds its own.
            syms = (ctypes.c_ulong * 2)(keysym(char), keysym(char))
            x11.XChangeKeyboardMapping(self.display, self.first + k, 2, syms, 1)
            self.keys[k] = [keysym(char), keysym(char)]
        x11.XSync(self.display, 0)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("add", "missing"):
        sys.exit(__doc__)
    keyboard = Keyboard()
    try:
        if sys.argv[1] == "add":
            keyboard.add(sys.argv[2])
        else:
            print(keyboard.missing(sys.argv[2]), end="")
    finally:
        keyboard.close()


if __name__ == "__main__":
    main()
