"""The captured area on the clipboard, with real input over a known pattern; read back by a
helper in the same Wine prefix (win_probe clipboard) with GetClipboardData."""
import select
import struct
import subprocess

import harness
from harness import PatternProgramTest, pattern

BUTTON_1 = 0x16010002
COPY_EVENT = "event window 1 0 0 1"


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

    def log_count(self, line):
        return self.program.log().count(line)

    def enter_capture_mode(self):
        x, y = self.controls[BUTTON_1].centre
        harness.xdotool("mousemove", str(x), str(y), "click", "1")
        self.wait_for(lambda: self.wait_main_window()[0].width == 1024, what="capture mode")

    def start_drag(self):
        harness.xdotool("mousemove", "100", "100", "mousedown", "1")
        harness.xdotool("mousemove", "300", "200")
        self.wait_for(lambda: "event 画板1 -6 300 200 0" in self.program.log(), what="the move")

    def window_back(self):
        return self.wait_main_window()[0].width == 600

    def ctrl_c(self, copies_before):
        self.key("ctrl+c")
        self.wait_for(lambda: self.log_count(COPY_EVENT) == copies_before + 1, what="Ctrl+C")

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
        self.ctrl_c(0)
        self.assertEqual(self.clipboard()[1:], ("before any capture", None))

        self.enter_capture_mode()
        self.start_drag()
        harness.xdotool("mouseup", "1")
        self.wait_for(self.window_back, what="the window to come back")
        self.wait_for(lambda: "clipboard picture put, 58462 bytes" in self.program.log(), what="the copy")
        owner, text, dib = self.clipboard()
        self.assertEqual(owner, harness.MAIN_CLASS)
        self.assertIsNone(text)
        self.assert_dib_is_the_dragged_area(dib)
        first = dib

        # Something else is copied; a capture mode left with a right click, and Ctrl+C on the
        # frozen screen, leave it there.
        self.copy_text("something else")
        self.enter_capture_mode()
        self.key("ctrl+c")
        harness.xdotool("mousemove", "400", "300", "click", "3")
        self.wait_for(self.window_back, what="the window to come back")
        self.wait_for(lambda: "event 画板1 -4 400 300 0" in self.program.log(), what="the right press")
        self.assertEqual(self.log_count(COPY_EVENT), 1, "Ctrl+C acted on the frozen screen")
        self.assertEqual(self.clipboard()[1:], ("something else", None))

        # Ctrl+C in the main window puts the picture back, the very same bytes.
        self.ctrl_c(1)
        self.wait_for(lambda: self.log_count("clipboard picture put, 58462 bytes") == 2, what="the copy")
        owner, text, dib = self.clipboard()
        self.assertEqual((owner, text), (harness.MAIN_CLASS, None))
        self.assertEqual(dib, first)

        self.key("Escape")
        self.assertEqual(self.program.wait(), 0)

    def test_a_clipboard_held_by_another_program_neither_hangs_nor_loses_the_picture(self):
        self.copy_text("held elsewhere")
        self.enter_capture_mode()
        self.start_drag()
        holder = subprocess.Popen([harness.WINE, harness.ARGS.probe, "hold-clipboard", "2000"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        ready, _, _ = select.select([holder.stdout], [], [], 20)
        self.assertTrue(ready and holder.stdout.readline().strip() == "held", "the holder did not open the clipboard")

        harness.xdotool("mouseup", "1")
        self.wait_for(self.window_back, what="the window to come back")
        self.assertIsNone(holder.poll(), "the window came back only once the clipboard was let go")
        self.wait_for(lambda: any(l.startswith("clipboard not put: held elsewhere") for l in self.program.log()),
                      what="the program to give up")
        gave_up = next(l for l in self.program.log() if l.startswith("clipboard not put: held elsewhere"))
        tries, ms = int(gave_up.split(", ")[1].split()[0]), int(gave_up.split()[-2])
        self.assertEqual(tries, 6, gave_up)
        self.assertLess(ms, 400, gave_up)
        print(f"\n  {gave_up}")

        self.assertEqual(holder.wait(timeout=20), 0)
        self.assertEqual(holder.stdout.read().strip(), "released")
        # The program gave up without emptying the clipboard, and let go of it.
        self.assertEqual(self.clipboard()[1:], ("held elsewhere", None))

        # It still answers, and the picture was kept: Ctrl+C copies it now.
        self.focus_program(self.wait_main_window()[0])
        self.ctrl_c(0)
        self.wait_for(lambda: "clipboard picture put, 58462 bytes" in self.program.log(), what="the copy")
        self.assert_dib_is_the_dragged_area(self.clipboard()[2])
        self.key("Escape")
        self.assertEqual(self.program.wait(), 0)


if __name__ == "__main__":
    harness.main()
