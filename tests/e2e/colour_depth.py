"""A capture on a display of fewer colours (16 bits, or 8 with a palette), with real input over
a known pattern: the saved picture and the clipboard hold what the screen shows there and
nothing drawn over it. Runs in a Wine session of its own at the depth MOYUAN_DEPTH gives."""
import os
import struct

import harness
from harness import BUTTON_2, BUTTON_3, PatternProgramTest

RED = (255, 0, 0)


def pixels(bmp_or_dib, header):
    """Width, height and the pixels top row first of a 24-bit bottom-up picture whose info
    header starts at `header` and whose rows follow it."""
    size, width, height, _, bits = struct.unpack_from("<IiiHH", bmp_or_dib, header)
    if bits != 24 or width <= 0 or height <= 0:
        raise AssertionError(f"not a 24-bit bottom-up picture: {width} x {height}, {bits} bits")
    stride = (width * 3 + 3) // 4 * 4
    rows = header + size
    return width, height, [[tuple(reversed(bmp_or_dib[rows + (height - 1 - y) * stride + 3 * x:
                                                     rows + (height - 1 - y) * stride + 3 * x + 3]))
                             for x in range(width)] for y in range(height)]


class ColourDepthTest(PatternProgramTest):
    def read_screen(self, left, top, width, height):
        path = self.tmp.with_name(self.tmp.name + "-plain.bmp")
        r = self.probe("read-screen", str(left), str(top), str(width), str(height), harness.windows_path(path))
        self.assertEqual(r.returncode, 0, "the helper could not read the screen")
        return pixels(path.read_bytes(), 14)

    def clipboard_dib(self):
        path = self.tmp.with_name(self.tmp.name + "-clipboard.dib")
        self.assertEqual(self.probe("clipboard", harness.windows_path(path)).returncode, 0)
        return path.read_bytes() if path.exists() else None

    def assert_same_pixels(self, what, picture, plain):
        differing = [(x, y) for y in range(len(plain)) for x in range(len(plain[0])) if picture[y][x] != plain[y][x]]
        red = [p for p in differing if picture[p[1]][p[0]] == RED]
        self.assertEqual(differing[:8], [], f"{what}: {len(differing)} pixels differ from the screen, "
                                            f"{len(red)} of them pure red")

    def test_a_drag_with_moves_between_holds_only_the_screens_pixels(self):
        depth = int(os.environ["MOYUAN_DEPTH"])
        self.assertEqual(self.screen_depth(), depth)
        self.enter_capture_mode()
        # The outline drawn at the first move crosses the area of the last one.
        self.drag((100, 100), (200, 150), (300, 200))
        self.release()
        left, top, width, height = harness.marker_bounds((100, 100), (300, 200))
        plain = self.read_screen(left, top, width, height)[2]

        dib = self.clipboard_dib()
        self.assertIsNotNone(dib, "nothing on the clipboard")
        w, h, copied = pixels(dib, 0)
        self.assertEqual((w, h), (width, height))
        self.assert_same_pixels("the clipboard", copied, plain)

        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer(BUTTON_3, "depth")
        path = self.tmp / "depth.jpg"
        self.wait_for(path.exists, what="the saved picture")
        saved = path.read_bytes()
        self.assertEqual(saved[14:], dib, "the saved picture is not the one on the clipboard")
        self.assert_same_pixels("the saved picture", pixels(saved, 14)[2], plain)


if __name__ == "__main__":
    harness.main()
