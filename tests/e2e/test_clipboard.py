"""The captured area on the clipboard, with real input over a known pattern; read back by a
helper in the same Wine prefix (win_probe clipboard) with GetClipboardData."""
import select
import struct
import subprocess

import harness
from harness import PatternProgramTest, pattern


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


class ClipboardTest(PatternProgramTest):
    def clipboard(self):
        """What the clipboard holds: its owner's class, its text and its CF_DIB bytes."""
        dib_file = self.tmp / "clipboard.dib"
        dib_file.unlink(missing_ok=True)
        r = self.probe("clipboard", harness.windows_path(dib_file))
        self.assertEqual(r.returncode, 0, "the clipboard could not be opened")
        lines = dict(line.split(" ", 1) for line in r.stdout.splitlines() if " " in line)
        dib = dib_file.read_bytes() if "dib" in lines else None
        return lines.get("owner"), lines.get("text"), dib

    def copy_text(self, text):
        self.assertEqual(self.probe("copy-text", text).returncode, 0)
        self.assertEqual(self.clipboard()[1], text)

    def start_drag(self):
        self.enter_capture_mode()
        self.drag((100, 100), (300, 200))

    def ctrl_c_handled(self):
        """Ctrl+C, then Tab: once the focus has moved, Ctrl+C was handled (keys are handled in
        order)."""
        before = self.focused_id()
        self.key("ctrl+c", "Tab")
        self.wait_for(lambda: self.focused_id() != before, what="the keys to be handled")

    def wait_for_dib(self):
        self.wait_for(lambda: self.clipboard()[2] is not None, what="a picture on the clipboard")
        return self.clipboard()

    def assert_dib_is_the_dragged_area(self, dib):
        self.assertIsNotNone(dib, "no CF_DIB on the clipboard")
        width, height, rows = dib_pixels(dib)
        self.assertEqual((width, height), (198, 98))
        wrong = [(x, y) for y in range(98) for x in range(198) if rows[y][x] != pattern(101 + x, 101 + y)]
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels differ from the screen")

    def test_a_drag_puts_the_area_on_the_clipboard_and_ctrl_c_puts_it_back(self):
        self.focus_program(self.window)
        # Before any capture, Ctrl+C has nothing to copy.
        self.copy_text("before any capture")
        self.ctrl_c_handled()
        self.assertEqual(self.clipboard()[1:], ("before any capture", None))

        self.start_drag()
        self.release()
        owner, text, dib = self.wait_for_dib()
        self.assertEqual(owner, harness.MAIN_CLASS)
        self.assertIsNone(text)
        self.assert_dib_is_the_dragged_area(dib)
        first = dib

        # Something else is copied; Ctrl+C on the frozen screen, and a capture mode left with a
        # right click, leave it there.
        self.copy_text("something else")
        self.enter_capture_mode()
        self.key("ctrl+c")
        harness.xdotool("mousemove", "400", "300", "click", "3")
        self.wait_for(lambda: self.main_tree()[0].width == 600, what="the window to come back")
        self.assertEqual(self.clipboard()[1:], ("something else", None))

        # Ctrl+C in the main window puts the picture back, the very same bytes.
        self.focus_program(self.main_tree()[0])
        self.key("ctrl+c")
        owner, text, dib = self.wait_for_dib()
        self.assertEqual((owner, text), (harness.MAIN_CLASS, None))
        self.assertEqual(dib, first)

        self.key("Escape")
        self.assertEqual(self.program.wait(), 0)

    def test_a_clipboard_held_by_another_program_neither_hangs_nor_loses_the_picture(self):
        self.copy_text("held elsewhere")
        self.start_drag()
        holder = subprocess.Popen([harness.WINE, harness.ARGS.probe, "hold-clipboard", "2000"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        ready, _, _ = select.select([holder.stdout], [], [], 20)
        self.assertTrue(ready and holder.stdout.readline().strip() == "held", "the holder did not open the clipboard")

        self.release()
        # The program answers while the clipboard is still held: it gave up waiting for it.
        answered = self.answers_within_ms()
        self.assertIsNone(holder.poll(), "the clipboard was let go before the program answered")
        print(f"\n  the program answered in {answered} ms with the clipboard held elsewhere")
        self.assertLess(answered, 1000)

        self.assertEqual(holder.wait(timeout=20), 0)
        self.assertEqual(holder.stdout.read().strip(), "released")
        # The program gave up without emptying the clipboard, and let go of it.
        self.assertEqual(self.clipboard()[1:], ("held elsewhere", None))

        # It kept the picture: Ctrl+C copies it now.
        self.focus_program(self.main_tree()[0])
        self.key("ctrl+c")
        self.assert_dib_is_the_dragged_area(self.wait_for_dib()[2])
        self.key("Escape")
        self.assertEqual(self.program.wait(), 0)


if __name__ == "__main__":
    harness.main()
