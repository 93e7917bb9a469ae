"""Capture mode and region selection with real X input over a known pattern."""
import harness
from harness import (BUTTON_1, BUTTON_2, INPUT_BOX, MAIN_CLASS, PICTURE_BOX, SURFACE, PatternProgramTest,
                     dib_pixels, marker_bounds, pattern, pointer_shape)

RED = (255, 0, 0)
TOPMOST_COLOUR = (40, 160, 90)  # tests/e2e/win_pattern.cpp's always-on-top window


class CaptureTest(PatternProgramTest):
    def saved_bounds(self):
        window = self.main_tree()[0]
        return window.left, window.top, window.width, window.height

    def assert_window_back(self, saved):
        """The window is back at `saved` with its caption and the picture box."""
        window, controls = self.main_tree()
        self.assertEqual((window.left, window.top, window.width, window.height), saved)
        self.assertTrue(window.style & 0x00C00000, "the caption is back")
        self.assertTrue(controls[PICTURE_BOX].visible)
        return window, controls

    def assert_box_shows_the_area(self, name):
        """The box shows the selected area (columns 101..298, rows 101..198) stretched over its
        whole size: compared with the expected picture scaled the same way."""
        box = self.main_tree()[1][PICTURE_BOX]
        shot = self.settled_screenshot(
            name, lambda shot: shot.getpixel((box.left + 200, box.top + 136)) != (0, 0, 0))
        from PIL import Image
        shown = shot.crop((box.left, box.top, box.left + box.width, box.top + box.height))
        def expected(offset):
            area = Image.new("RGB", (198, 98))
            area.putdata([pattern(x, y) for y in range(101 + offset, 199 + offset)
                          for x in range(101 + offset, 299 + offset)])
            return area.resize((box.width, box.height), Image.BILINEAR)
        self.assertLess(mean_difference(shown, expected(0)), 6)
        # The same measure tells a crop that is off by a few pixels apart.
        self.assertGreater(mean_difference(shown, expected(4)), 6)

    def test_capture_mode_covers_the_screen_and_a_drag_draws_one_outline(self):
        saved = self.saved_bounds()
        x, y = self.controls[BUTTON_1].centre
        harness.xdotool("mousemove", str(x), str(y))
        self.wait_for(lambda: not pointer_shape().is_cross(), what="the arrow over the button")
        self.enter_capture_mode()
        window = self.main_tree()[0]
        self.assertEqual((window.left, window.top, window.width, window.height), (0, 0, 1024, 768))
        self.assertEqual((window.client_left, window.client_top), (0, 0), "no frame")
        self.assertFalse(window.style & 0x00C00000, "no caption")
        # The pointer is a cross at once, where it is, without a move.
        self.wait_for(lambda: pointer_shape().is_cross(), what="the cross cursor")

        self.drag((100, 100), (180, 150), (320, 230), (300, 200))
        shot = self.settled_screenshot("selecting", lambda shot: shot.getpixel((299, 150)) == RED
                                       and shot.getpixel((320, 150)) != RED)
        # (The loupe beside the cross shows the outline too, magnified.)
        loupe, _ = self.loupe()
        def in_loupe(x, y):
            return loupe.left <= x < loupe.left + loupe.width and loupe.top <= y < loupe.top + loupe.height
        red = {(x, y) for x in range(0, 1024) for y in range(0, 768)
               if shot.getpixel((x, y)) == RED and not in_loupe(x, y)}
        outline = ({(x, y) for x in (100, 299) for y in range(100, 200)} |
                   {(x, y) for y in (100, 199) for x in range(100, 300)})
        self.assertEqual(red - outline, set(), "red outside the outline (a left-over rectangle?)")
        self.assertEqual(outline - red, set(), "outline pixels missing")
        # Elsewhere the frozen screen shows the pattern exactly.
        for x, y in ((101, 101), (298, 198), (99, 99), (300, 200), (700, 100), (319, 150)):
            self.assertEqual(shot.getpixel((x, y)), pattern(x, y), (x, y))

        self.release()
        self.assert_window_back(saved)
        self.assert_box_shows_the_area("after")
        # Over the window again, the pointer is the arrow.
        self.wait_for(lambda: not pointer_shape().is_cross(), what="the arrow again")
        self.probe("close", MAIN_CLASS)
        self.assertEqual(self.program.wait(), 0)

    def test_a_drag_into_another_programs_topmost_window_holds_the_mouse_and_ends_there(self):
        # Another program's always-on-top window (a video player's, say) stays over the frozen
        # screen; the drag goes into it and is released there. (Both lie above the program's
        # own window, which the frozen screen shows too.)
        left, top, width, height = 850, 40, 150, 150
        self.start(exe=harness.ARGS.pattern, args=("topmost", str(left), str(top), str(width), str(height)))
        self.assertEqual(self.probe("wait", "MoyuanTestTopmost", "15000", timeout=30).returncode, 0)
        saved = self.saved_bounds()
        self.enter_capture_mode()
        self.assertEqual(self.probe("capture", MAIN_CLASS).stdout.strip(), "capture id=0",
                         "nothing holds the mouse before the drag")
        start, end = (600, 60), (900, 120)
        self.drag(start, end)
        self.assertEqual(self.probe("capture", MAIN_CLASS).stdout.strip(), f"capture id={SURFACE:#x}",
                         "the frozen screen does not hold the mouse during the drag")
        self.release()
        self.assert_window_back(saved)
        self.assertEqual(self.probe("capture", MAIN_CLASS).stdout.strip(), "capture id=0", "the hold stays")

        # The picture is the area as the frozen screen showed it, the other window in it.
        self.wait_for(lambda: self.clipboard()[2] is not None, what="the picture on the clipboard")
        a_left, a_top, a_width, a_height = marker_bounds(start, end)
        w, h, rows = dib_pixels(self.clipboard()[2])
        self.assertEqual((w, h), (a_width, a_height))
        def shown(x, y):
            inside = left <= x < left + width and top <= y < top + height
            return TOPMOST_COLOUR if inside else pattern(x, y)
        wrong = [(x, y) for y in range(h) for x in range(w) if rows[y][x] != shown(a_left + x, a_top + y)]
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels differ from the frozen screen")

    def test_the_loupe_shows_the_pixels_under_the_cross_where_and_how_large_and_is_in_no_picture(self):
        def colour(x, y):
            return "#%02X%02X%02X" % pattern(x, y)

        def assert_beside(loupe, pointer):
            self.assertTrue(0 <= loupe.left and loupe.left + loupe.width <= 1024 and
                            0 <= loupe.top and loupe.top + loupe.height <= 768, f"{loupe} leaves the screen")
            self.assertFalse(loupe.left <= pointer[0] < loupe.left + loupe.width and
                             loupe.top <= pointer[1] < loupe.top + loupe.height, f"{loupe} is under the pointer")

        self.assertIsNone(self.loupe(), "a loupe outside capture mode")
        self.enter_capture_mode()
        harness.xdotool("mousemove", "150", "120")
        loupe, readout = self.wait_for_loupe("150, 120")
        self.assertEqual(readout, f"150, 120  {colour(150, 120)}")
        self.assertEqual((loupe.left, loupe.top, loupe.width), (170, 140, 15 * 8 + 1), "below and right, 20 away")
        # Each block shows its pixel of the frozen screen; the pointer's block is framed.
        shot = self.settled_screenshot("loupe", lambda shot: shot.getpixel((loupe.left + 60, loupe.top + 60)) == pattern(150, 120))
        for column, row in ((7, 7), (0, 0), (14, 3), (2, 14)):
            self.assertEqual(shot.getpixel((loupe.left + column * 8 + 4, loupe.top + row * 8 + 4)),
                             pattern(150 - 7 + column, 120 - 7 + row), f"block {column}, {row}")
        self.assertEqual(shot.getpixel((loupe.left + 7 * 8, loupe.top + 7 * 8 + 4)), (255, 255, 255), "no frame")
        self.assertEqual(shot.getpixel((loupe.left + 7 * 8 + 1, loupe.top + 7 * 8 + 4)), (0, 0, 0), "no frame")

        # During a drag: the size of the picture a release takes now, and the outline in it.
        self.drag((100, 100), (300, 200))
        loupe, readout = self.wait_for_loupe("198 × 98")
        self.assertEqual(readout, f"198 × 98  {colour(300, 200)}")
        assert_beside(loupe, (300, 200))
        shot = self.settled_screenshot("loupe-drag", lambda shot: True)
        # The outline's corner pixel (299, 199) lies one block left and up of the pointer's.
        self.assertEqual(shot.getpixel((loupe.left + 6 * 8 + 4, loupe.top + 6 * 8 + 4)), RED, "no outline in the loupe")
        for corner in ((0, 0), (1023, 0), (0, 767), (1023, 767)):
            harness.xdotool("mousemove", str(corner[0]), str(corner[1]))
            self.wait_for_marker((100, 100), corner)
            loupe, _ = self.loupe()
            assert_beside(loupe, corner)
        # The area ends where the loupe stood at every place before: its pixels are the
        # frozen screen's, on the clipboard as in the saved picture.
        harness.xdotool("mousemove", "205", "230")
        self.wait_for_marker((100, 100), (205, 230))
        self.release()
        self.assertIsNone(self.loupe(), "the loupe stays after capture mode")
        self.wait_for(lambda: self.clipboard()[2] is not None, what="the picture on the clipboard")
        left, top, width, height = marker_bounds((100, 100), (205, 230))
        w, h, rows = dib_pixels(self.clipboard()[2])
        self.assertEqual((w, h), (width, height))
        wrong = [(x, y) for y in range(h) for x in range(w) if rows[y][x] != pattern(left + x, top + y)]
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels are not the frozen screen's")

    def test_right_press_leaves_and_esc_in_capture_mode_ends_the_program(self):
        saved = self.saved_bounds()
        self.enter_capture_mode()
        harness.xdotool("mousemove", "400", "300", "click", "3")
        self.wait_for(lambda: self.main_tree()[0].width == 600, what="the window to come back")
        self.assert_window_back(saved)

        self.enter_capture_mode()
        harness.xdotool("key", "Escape")
        self.assertEqual(self.program.wait(), 0)
        self.assertEqual(self.probe("gone", MAIN_CLASS, "1000").returncode, 0)

    def test_keys_while_the_screen_is_frozen_reach_no_button(self):
        # With a folder set, a click on any button leaves something that stays: 截图 again
        # saves the full-screen bounds (the window would come back covering the screen), 存储路径
        # and 保存 open their boxes.
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        saved = self.saved_bounds()
        self.focus_program(self.window)
        self.enter_capture_mode()
        self.assertEqual(self.focused_id(), SURFACE, "the capture surface holds the keyboard")

        # (Enter and Space act on the frozen screen itself: they start and end a drag there.)
        for keys in (["Tab"], ["shift+Tab"], ["Tab", "Tab"], ["a", "F1", "Delete"],
                     ["Up", "Down", "Left", "Right"]):
            self.key(*keys)
        # Input is handled in order: once the drag's move is handled, so were the keys.
        self.drag((100, 100), (300, 200))
        self.assertEqual(self.main_tree()[0].width, 1024, "still frozen")
        self.assertEqual(self.probe("gone", INPUT_BOX, "0").returncode, 0, "a box came up")

        self.release()
        self.assert_window_back(saved)
        self.assert_box_shows_the_area("after-keys")

        # "截图" has the keyboard again: the space bar enters capture mode as before.
        self.wait_for(lambda: self.focused_id() == BUTTON_1, what="the focus back on 截图")
        self.key("space")
        self.wait_for(lambda: self.main_tree()[0].width == 1024, what="capture mode by the space bar")
        harness.xdotool("key", "Escape")
        self.assertEqual(self.program.wait(), 0)


def mean_difference(a, b):
    pa, pb = a.load(), b.load()
    w, h = a.size
    total = 0
    for y in range(h):
        for x in range(w):
            total += sum(abs(p - q) for p, q in zip(pa[x, y], pb[x, y]))
    return total / (w * h * 3)


if __name__ == "__main__":
    harness.main()
