"""A capture made with the keyboard, with real key presses over a known pattern: on the frozen
screen the arrows move the cross one pixel (Shift: ten), Enter and Space start and end the
drag where it is."""
import struct

import harness
from harness import (BUTTON_1, BUTTON_2, BUTTON_3, INPUT_BOX, MAIN_CLASS, PatternProgramTest, ProgramTest,
                     marker_bounds)

HTMINBUTTON = 8
RED = (255, 0, 0)


class KeyboardCaptureTest(PatternProgramTest):
    def pointer(self):
        out = harness.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"])

    def wait_for_pointer(self, where):
        try:
            self.wait_for(lambda: self.pointer() == where, what=f"the pointer at {where}")
        except AssertionError:
            self.fail(f"the pointer is at {self.pointer()}, not at {where}")

    def arrows_to(self, target):
        """Moves the pointer to the target with the arrow keys alone: Shift and an arrow for each
        ten pixels, the arrow alone for the rest."""
        x, y = self.pointer()
        for distance, less, more in ((target[0] - x, "Left", "Right"), (target[1] - y, "Up", "Down")):
            key = more if distance > 0 else less
            tens, ones = divmod(abs(distance), 10)
            if tens:
                harness.xdotool("key", "--delay", "15", "--repeat", str(tens), f"shift+{key}")
            if ones:
                harness.xdotool("key", "--delay", "15", "--repeat", str(ones), key)
        self.wait_for_pointer(target)

    def tab_to(self, button):
        while self.focused_id() != button:
            self.key("Tab")

    def answer_by_keys(self, button, text):
        self.tab_to(button)
        self.key("space")
        self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0, "no input box")
        self.type_into_input_box(text)
        self.key("Return")
        self.assertEqual(self.probe("gone", INPUT_BOX, "10000").returncode, 0)

    def test_the_whole_use_by_keyboard_alone_gives_what_the_mouse_gives(self):
        self.focus_program(self.window)
        self.tab_to(BUTTON_1)
        self.key("space")
        self.wait_for(lambda: self.main_tree()[0].width == 1024, what="capture mode by the space bar")
        self.arrows_to((100, 100))
        self.key("Return")
        self.arrows_to((300, 200))
        self.wait_for_marker((100, 100), (300, 200))
        self.key("Return")
        self.wait_for(lambda: self.main_tree()[0].width == 600, what="the window to come back")

        self.answer_by_keys(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer_by_keys(BUTTON_3, "keys")
        by_keys = self.saved_picture("keys")
        self.assert_pattern_area(by_keys, 101, 101, 198, 98)

        # The same corners by mouse give the same picture.
        self.capture((100, 100), (300, 200))
        self.answer(BUTTON_3, "mouse")
        self.assertEqual(self.saved_picture("mouse"), by_keys)
        self.probe("close", MAIN_CLASS)
        self.assertEqual(self.program.wait(), 0)

    def test_the_keyboard_starts_on_capture_and_comes_back_to_the_button_it_left(self):
        self.focus_program(self.window)
        self.assertEqual(self.focused_id(), BUTTON_1, "the keyboard is not on 截图 at the start")
        self.key("space")
        self.wait_for(lambda: self.main_tree()[0].width == 1024, what="capture mode by the space bar")
        # A press and release of the keys where the cross is: nothing taken, the window back.
        self.key("Return", "Return")
        self.wait_for(lambda: self.main_tree()[0].width == 600, what="the window to come back")
        self.wait_for(lambda: self.focused_id() == BUTTON_1, what="the keyboard back on 截图")

        self.tab_to(BUTTON_2)
        for closing_key in ("Return", "Escape"):
            with self.subTest(closed_with=closing_key):
                self.key("space")
                self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0, "no box")
                self.key(closing_key)
                self.assertEqual(self.probe("gone", INPUT_BOX, "10000").returncode, 0)
                self.wait_for(lambda: self.focused_id() == BUTTON_2, what="the keyboard back on 存储路径")
        # Space opens the box again at once.
        self.key("space")
        self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0, "no box")
        self.key("Escape")
        self.assertEqual(self.probe("gone", INPUT_BOX, "10000").returncode, 0)
        # Shift+Tab goes back the other way, as Tab goes: 保存 → 存储路径 → 截图.
        self.key("shift+Tab")
        self.wait_for(lambda: self.focused_id() == BUTTON_3, what="Shift+Tab to 保存")

    def test_a_double_click_on_capture_leaves_the_screen_frozen(self):
        x, y = self.controls[BUTTON_1].centre
        harness.xdotool("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "90", "1")
        self.wait_for(lambda: self.main_tree()[0].width == 1024, what="capture mode")
        # Every input before this one has been handled once the move's marker is placed.
        self.drag((100, 100), (300, 200))
        self.assertEqual(self.main_tree()[0].width, 1024, "the second click ended capture mode")
        self.release()
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer(BUTTON_3, "double")
        self.assert_pattern_area(self.saved_picture("double"), 101, 101, 198, 98)

    def test_a_burst_of_arrows_loses_no_press_and_the_outline_and_picture_agree(self):
        self.enter_capture_mode()
        # Below the program's own window, which the frozen screen shows too.
        start = (1010, 760)
        harness.xdotool("mousemove", str(start[0]), str(start[1]))
        self.wait_for_pointer(start)
        self.key("Return")
        # 300 presses of Shift and an arrow sent with no pause between them, there and back.
        for count, key in ((95, "shift+Left"), (10, "shift+Up"), (90, "shift+Right"), (10, "shift+Up"),
                           (95, "shift+Left")):
            harness.xdotool("key", "--delay", "0", "--repeat", str(count), key)
        end = (start[0] - 950 + 900 - 950, start[1] - 100 - 100)
        self.wait_for_pointer(end)
        self.wait_for_marker(start, end)
        left, top = min(start[0], end[0]), min(start[1], end[1])
        right, bottom = max(start[0], end[0]) - 1, max(start[1], end[1]) - 1
        shot = self.settled_screenshot("burst", lambda shot: shot.getpixel((left, top)) == RED)
        pixels = shot.load()
        # (The loupe beside the cross shows the outline too, magnified.)
        loupe, _ = self.loupe()
        red = {(x, y) for x in range(1024) for y in range(768) if pixels[x, y] == RED
               and not (loupe.left <= x < loupe.left + loupe.width and loupe.top <= y < loupe.top + loupe.height)}
        outline = ({(x, y) for x in (left, right) for y in range(top, bottom + 1)} |
                   {(x, y) for y in (top, bottom) for x in range(left, right + 1)})
        self.assertEqual((len(red - outline), len(outline - red)), (0, 0), "the outline is not where the pointer went")
        self.key("Return")
        self.wait_for(lambda: self.main_tree()[0].width == 600, what="the window to come back")
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer(BUTTON_3, "burst")
        self.assert_pattern_area(self.saved_picture("burst"), *marker_bounds(start, end))

    def test_shift_steps_ten_and_the_pointer_stays_on_the_screen(self):
        self.enter_capture_mode()
        # (Each case starts where no arrow of the case before went: the mouse's move there is
        # plainly the user's.)
        for start, keys, end in (
                ((500, 400), ["shift+Right"], (510, 400)),
                ((600, 300), ["shift+Up", "Left"], (599, 290)),
                ((5, 300), ["shift+Left"], (0, 300)),
                ((5, 200), ["Left"] * 7, (0, 200)),
                ((500, 4), ["shift+Up"], (500, 0)),
                ((1018, 300), ["shift+Right"], (1023, 300)),
                ((500, 765), ["shift+Down", "Down"], (500, 767)),
                ((1020, 760), ["shift+Right", "shift+Down"], (1023, 767))):
            with self.subTest(start=start, keys=keys):
                harness.xdotool("mousemove", str(start[0]), str(start[1]))
                self.wait_for_pointer(start)
                self.key(*keys)
                self.wait_for_pointer(end)
        self.assertEqual(self.main_tree()[0].width, 1024, "the keys did nothing else")
        self.key("Escape")
        self.assertEqual(self.program.wait(), 0)

    def test_enter_during_a_drag_held_with_the_mouse_does_nothing_the_arrows_still_move(self):
        self.enter_capture_mode()
        self.drag((100, 100), (300, 200))
        # (Not with --clearmodifiers: xdotool would let go of the mouse button first.)
        harness.xdotool("key", "Return", "space")
        # The keys are handled in order: once the arrow's move is there, so were Enter and Space.
        harness.xdotool("key", "Right")
        self.wait_for_marker((100, 100), (301, 200))
        self.assertEqual(self.main_tree()[0].width, 1024, "Enter or Space ended the drag")
        self.release()
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer(BUTTON_3, "held")
        self.assertEqual(struct.unpack_from("<ii", self.saved_picture("held"), 18), (199, 98))


class MinimisedWindowTest(ProgramTest):
    """With no other window to take the activation, a minimised window keeps the keyboard."""

    def setUp(self):
        super().setUp()
        self.program = self.start()
        self.wait_main_window()

    def test_a_key_on_the_minimised_window_starts_from_it_restored_and_esc_still_ends_it(self):
        self.capture((100, 100), (300, 200))
        window = self.main_tree()[0]
        # The minimise box, found where the window says it is.
        y = window.top + (window.client_top - window.top) // 2
        box = [x for x in range(window.left + window.width - 60, window.left + window.width)
               if self.probe("hit", MAIN_CLASS, str(x), str(y)).stdout.split()[-1] == str(HTMINBUTTON)]
        self.assertTrue(box, "no minimise box in the caption")
        harness.xdotool("mousemove", str((box[0] + box[-1]) // 2), str(y), "click", "1")
        self.wait_for(lambda: self.main_tree()[0].height < 100, what="the window to be minimised")
        # The minimised window keeps the keyboard: Space on its focused "截图".
        self.wait_for(lambda: self.focused_id() == BUTTON_1, what="the focus on 截图")
        self.key("space")
        self.wait_for(lambda: self.main_tree()[0].width == 1024, what="capture mode")
        window = self.main_tree()[0]
        self.assertEqual((window.left, window.top, window.height), (0, 0, 768), "the whole screen, frozen")
        self.key("Escape")
        self.assertEqual(self.program.wait(), 0)


if __name__ == "__main__":
    harness.main()
