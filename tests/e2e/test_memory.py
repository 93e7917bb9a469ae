"""Memory that cannot be had: a picture gives way, anything else is a fatal error.

The test build refuses every allocation above MOYUAN_TEST_ALLOCATION_LIMIT bytes as if the
heap were exhausted.
"""
import struct

import harness
from harness import BUTTON_2, BUTTON_3, INPUT_BOX, MAIN_CLASS, PICTURE_BOX, ProgramTest, pattern

# Room for the 600 x 300 banner (720,000 bytes decoded) but not for a snapshot of the
# 1024 x 768 screen (2,359,350 bytes).
PICTURE_LIMIT = 1_000_000


class MemoryTest(ProgramTest):
    def start_with_limit(self, limit):
        self.program = self.start_with_hooks({"MOYUAN_TEST_ALLOCATION_LIMIT": str(limit)})
        self.window, self.controls = self.main_tree()
        return self.program

    def save(self, name):
        self.answer(BUTTON_3, name)
        path = self.tmp / f"{name}.jpg"
        self.wait_for(path.exists, what=f"{name}.jpg to be written")
        # Written whole: the writer replaces the name only once the bytes are all there.
        return path.read_bytes()

    def test_a_picture_too_big_for_memory_is_the_empty_picture_and_the_program_goes_on(self):
        pattern_window = self.start(exe=harness.ARGS.pattern)
        self.addCleanup(pattern_window.stop)
        self.assertEqual(self.probe("wait", "MoyuanTestPattern", "15000", timeout=30).returncode, 0)
        program = self.start_with_limit(PICTURE_LIMIT)
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")

        # The frozen screen cannot be had: the surface shows its plain background instead of
        # the pattern beneath it, all over.
        self.enter_capture_mode()
        shot = self.settled_screenshot("no frozen screen", lambda shot: shot.getpixel((700, 100)) != pattern(700, 100))
        points = [(700, 100), (50, 600), (1000, 740), (400, 380)]
        background = shot.getpixel(points[0])
        for x, y in points:
            self.assertNotEqual(shot.getpixel((x, y)), pattern(x, y), (x, y))
            self.assertEqual(shot.getpixel((x, y)), background, (x, y))

        # A small area still fits: it is captured and saved, with what the surface showed.
        self.drag((100, 100), (300, 200))
        self.release()
        small = self.save("small")
        self.assertEqual(len(small), 58462)
        self.assertEqual(struct.unpack_from("<ii", small, 18), (198, 98))
        pixel = bytes(reversed(background))
        for row in range(98):
            self.assertEqual(small[54 + row * 596: 54 + row * 596 + 594], pixel * 198, f"row {row}")

        # An area too big for the memory left is the empty picture: the box shows none, and
        # saving finds nothing captured.
        self.enter_capture_mode()
        self.drag((20, 20), (1000, 740))
        self.release()
        box = self.controls[PICTURE_BOX]
        shot = self.settled_screenshot(
            "empty picture", lambda shot: shot.getpixel((box.left + 200, box.top + 136)) == (0, 0, 0))
        self.assertEqual(shot.getpixel((box.left + 200, box.top + 136)), (0, 0, 0), "the box shows no picture")
        self.click(BUTTON_3)
        self.wait_for_notice("还没有截图，请先截图")
        self.assertEqual(self.probe("gone", INPUT_BOX, "500").returncode, 0, "an input box opened")

        self.focus_program(self.wait_main_window()[0])
        self.key("Escape")
        # It ended through the exit step (exit code 0), without the error box.
        self.assertEqual(program.wait(), 0)
        self.assertEqual(self.probe("gone", "#32770", "500").returncode, 0, "an error box is open")

    def test_a_failing_small_allocation_ends_through_the_error_box_with_all_ones(self):
        # With no allocation granted at all, the first one of the program's start fails. The
        # whole 32-bit exit code is seen by a Windows parent process (the probe).
        text, out = self.run_through_error_box(
            {"MOYUAN_TEST_ALLOCATION_LIMIT": "0",
             "MOYUAN_TEST_LOG": harness.windows_path(self.tmp / "program.log")})
        self.assertEqual(text, "Out of memory.")
        self.assertIn("exit code 0xffffffff", out)
        # Before the first allocation, the process had kept DLL loading to the system folder.
        log = (self.tmp / "program.log").read_text(encoding="utf-8").splitlines()
        self.assertEqual(log, ["dll search: system folder only"])
        self.assertEqual(self.probe("gone", MAIN_CLASS, "1000").returncode, 0)


if __name__ == "__main__":
    harness.main()
