"""The program at the display scales users have, 100 % to 200 %, with real input: the window,
its controls and texts grow with the scale; the capture keeps the screen's own pixels.

Runs in a Wine session of its own on a 1920 x 1080 screen. Wine takes the scale from the
registry (LogPixels) when a program starts: each case sets it before it starts the program.
"""
import harness
from harness import BUTTON_1, BUTTON_2, BUTTON_3, INPUT_BOX, MAIN_CLASS, ProgramTest, pattern

SCALES = (96, 120, 144, 192)

# The form's places and sizes, at 96 dpi: left, top, width, height within the client area.
FORM = {
    0x16010042: (432, 80, 26, 26),   # 气球提示框1
    0x1601003C: (0, 0, 400, 272),    # 图片框1
    0x16010007: (0, 0, 0, 0),        # 画板2
    0x16010006: (0, 0, 0, 0),        # 画板1
    BUTTON_3: (464, 160, 72, 40),
    BUTTON_2: (464, 96, 72, 40),
    BUTTON_1: (464, 32, 72, 40),
}
WINDOW = (600, 300)


def scaled(value, dpi):
    """The one rounding rule: to the nearest pixel, halves away from zero."""
    product = value * dpi
    return (product + 48) // 96 if product >= 0 else -((-product + 48) // 96)


class DisplayScaleTest(ProgramTest):
    def set_scale(self, dpi):
        r = harness.run([harness.WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                         "/t", "REG_DWORD", "/d", str(dpi), "/f"])
        self.assertEqual(r.returncode, 0, r.stderr)

    def setUp(self):
        super().setUp()
        self.addCleanup(self.set_scale, 96)

    def caption_box(self, shot, button, dpi):
        """The bounding box of the caption's dark pixels inside the button's frame, with that
        inner area; None without any. The dotted focus frame that a button with the keyboard
        may show (its dots every other pixel along a line) is not the caption."""
        inset = scaled(3, dpi)
        left, top = button.left + inset, button.top + inset
        right, bottom = button.left + button.width - 1 - inset, button.top + button.height - 1 - inset
        dark = {(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
                if max(shot.getpixel((x, y))) < 160}

        def dotted(points, length):
            ordered = sorted(points)
            return len(ordered) >= 0.3 * length and all(b - a >= 2 for a, b in zip(ordered, ordered[1:]))

        for y in range(top, bottom + 1):
            row = {x for x, yy in dark if yy == y}
            if dotted(row, right - left + 1):
                dark -= {(x, y) for x in row}
        for x in range(left, right + 1):
            column = {y for xx, y in dark if xx == x}
            if dotted(column, bottom - top + 1):
                dark -= {(x, y) for y in column}
        inner = (left, top, right, bottom)
        if not dark:
            return None, inner
        xs, ys = [p[0] for p in dark], [p[1] for p in dark]
        return (min(xs), min(ys), max(xs), max(ys)), inner

    def buttons_painted(self, shot, buttons, dpi):
        """Each button's face is light where its caption is not, and it has a caption."""
        return all(min(shot.getpixel((b.left + scaled(4, dpi), b.top + scaled(4, dpi)))) > 200
                   and self.caption_box(shot, b, dpi)[0] for b in buttons)

    def test_window_controls_texts_box_and_notice_grow_with_the_scale(self):
        width, height = self.screen_size()
        box_sizes, notice_sizes = {}, {}
        for dpi in SCALES:
            with self.subTest(dpi=dpi):
                self.set_scale(dpi)
                program = self.start()
                self.addCleanup(program.stop)
                window, controls = self.main_tree()
                expected = (scaled(WINDOW[0], dpi), scaled(WINDOW[1], dpi))
                self.assertEqual((window.width, window.height), expected)
                self.assertEqual((window.left, window.top), ((width - expected[0]) // 2, (height - expected[1]) // 2))
                for cid, place in FORM.items():
                    c = controls[cid]
                    self.assertEqual((c.left - window.client_left, c.top - window.client_top, c.width, c.height),
                                     tuple(scaled(v, dpi) for v in place), f"control {cid:#x}")

                # Each caption on one line, wholly inside its button: one line of the scaled
                # 8-point font is about 11 pixels at 100 %, two would be twice that.
                buttons = [controls[b] for b in (BUTTON_1, BUTTON_2, BUTTON_3)]
                shot = self.settled_screenshot(f"window-{dpi}", lambda shot: self.buttons_painted(shot, buttons, dpi))
                for b in buttons:
                    box, inner = self.caption_box(shot, b, dpi)
                    self.assertIsNotNone(box, f"no caption in button {b.id:#x}")
                    left, top, right, bottom = box
                    self.assertLess(bottom - top + 1, 1.6 * scaled(11, dpi), f"button {b.id:#x}: more than one line")
                    self.assertGreater(bottom - top + 1, 0.6 * scaled(11, dpi), f"button {b.id:#x}: text too small")
                    # A caption cut off by its button would run into the button's edges.
                    self.assertTrue(inner[0] < left and right < inner[2] and inner[1] < top and bottom < inner[3],
                                    f"button {b.id:#x}: the caption {box} is not inside {inner}")

                # The folder box, then the notice its confirmation shows.
                self.click(BUTTON_2)
                r = self.probe("wait", INPUT_BOX, "10000", timeout=30)
                self.assertEqual(r.returncode, 0, "no input box")
                box = harness.parse_tree(r.stdout)[0]
                box_sizes[dpi] = (box.client_width, box.client_height)
                harness.xdotool("key", "Return")
                notice = self.wait_for_notice("路径保存成功")
                notice_sizes[dpi] = (notice.width, notice.height)

                self.focus_program(window)
                self.key("Escape")
                self.assertEqual(program.wait(), 0)
            # Whatever happened, the next scale starts a program of its own.
            program.stop()
            self.assertEqual(self.probe("gone", MAIN_CLASS, "5000").returncode, 0)
        print(f"\n  box client sizes {box_sizes}\n  notice sizes {notice_sizes}")
        for dpi in SCALES[1:]:
            for what, sizes in (("the input box", box_sizes), ("the notice", notice_sizes)):
                for axis in (0, 1):
                    ratio = sizes[dpi][axis] / sizes[96][axis]
                    self.assertAlmostEqual(ratio, dpi / 96, delta=0.1 * dpi / 96,
                                           msg=f"{what} at {dpi} dpi: {sizes[dpi]} against {sizes[96]}")

    def test_the_save_notice_clears_the_folder_caption_and_shows_no_pressed_button(self):
        missing = "未设置路径，请设置路径后重试"
        for dpi in (96, 144, 192):
            with self.subTest(dpi=dpi):
                self.set_scale(dpi)
                program = self.start()
                self.addCleanup(program.stop)
                window, controls = self.main_tree()
                folder_button = controls[BUTTON_2]
                buttons = [controls[b] for b in (BUTTON_1, BUTTON_2, BUTTON_3)]
                before = self.settled_screenshot(f"before-{dpi}", lambda shot: self.buttons_painted(shot, buttons, dpi))
                caption, _ = self.caption_box(before, folder_button, dpi)

                # Shown with nothing pressed: Space on the focused "保存".
                self.focus_program(window)
                while self.focused_id() != BUTTON_3:
                    self.key("Tab")
                self.key("space")
                notice = self.wait_for_notice(missing)
                area = (notice.left, notice.top, notice.left + notice.width, notice.top + notice.height)
                by_key = self.settled_screenshot(f"notice-key-{dpi}", lambda shot: shot.getpixel(area[:2]) is not None)
                left, top, right, bottom = caption
                covered = [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
                           if by_key.getpixel((x, y)) != before.getpixel((x, y))]
                self.assertEqual(covered[:5], [], f"the notice covers {len(covered)} pixels of the caption")

                # The same notice after a click of the mouse on the button.
                self.key("ctrl")
                self.wait_for(lambda: self.notice() is None, what="the notice to go")
                self.click(BUTTON_3)
                self.wait_for_notice(missing)
                by_mouse = self.settled_screenshot(f"notice-mouse-{dpi}", lambda shot: True)
                differing = [(x, y) for y in range(area[1], area[3]) for x in range(area[0], area[2])
                             if by_mouse.getpixel((x, y)) != by_key.getpixel((x, y))]
                self.assertEqual(differing[:5], [], f"{len(differing)} pixels of the notice differ after a click")

                self.focus_program(window)
                self.key("Escape")
                self.assertEqual(program.wait(), 0)
            program.stop()
            self.assertEqual(self.probe("gone", MAIN_CLASS, "5000").returncode, 0)

    def test_the_loupe_grows_with_the_scale(self):
        for dpi in (96, 144, 192):
            with self.subTest(dpi=dpi):
                self.set_scale(dpi)
                program = self.start()
                self.addCleanup(program.stop)
                self.main_tree()
                self.enter_capture_mode()
                harness.xdotool("mousemove", "300", "300")
                loupe, readout = self.wait_for_loupe("300, 300")
                side = 15 * scaled(8, dpi) + 1
                self.assertEqual((loupe.left, loupe.top, loupe.width), (300 + scaled(20, dpi), 300 + scaled(20, dpi), side))
                # Below the square, two lines of the window's font, which grows with the scale.
                self.assertGreater(loupe.height - side, 2 * scaled(11, dpi))
                self.key("Escape")
                self.assertEqual(program.wait(), 0)
            program.stop()
            self.assertEqual(self.probe("gone", MAIN_CLASS, "5000").returncode, 0)

    def test_the_whole_use_at_150_percent_keeps_the_screens_pixels(self):
        self.set_scale(144)
        pattern_window = self.start(exe=harness.ARGS.pattern)
        self.addCleanup(pattern_window.stop)
        self.assertEqual(self.probe("wait", "MoyuanTestPattern", "15000", timeout=30).returncode, 0)
        program = self.start()
        self.main_tree()
        # The outline is one screen pixel wide, the marker just inside it.
        self.enter_capture_mode()
        self.drag((100, 100), (200, 150), (300, 200))
        shot = self.settled_screenshot("outline-150", lambda shot: shot.getpixel((299, 150)) == (255, 0, 0))
        for x, y in ((100, 150), (299, 150), (150, 100), (150, 199)):
            self.assertEqual(shot.getpixel((x, y)), (255, 0, 0), (x, y))
        for x, y in ((101, 150), (298, 150), (150, 101), (150, 198), (99, 150), (300, 150)):
            self.assertEqual(shot.getpixel((x, y)), pattern(x, y), (x, y))
        self.release()

        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer(BUTTON_3, "scaled")
        self.assert_pattern_area(self.saved_picture("scaled"), 101, 101, 198, 98)
        self.probe("close", MAIN_CLASS)
        self.assertEqual(program.wait(), 0)


if __name__ == "__main__":
    harness.main()
