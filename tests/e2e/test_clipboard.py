"""The captured area on the clipboard, with real input over a known pattern; read back by a
helper in the same Wine prefix (win_probe clipboard) with GetClipboardData."""
import select
import subprocess

import harness
from harness import PatternProgramTest, dib_pixels, pattern


class ClipboardTest(PatternProgramTest):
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
