"""The whole use with real input: capture an area, name a folder, save, and find the file."""
import os
import select
import struct
import subprocess

import harness
from harness import BUTTON_2, BUTTON_3, INPUT_BOX, PatternProgramTest


class StorageTest(PatternProgramTest):
    def failure_tip(self):
        """Where a notice about saving points: the window's right edge less 保存's width,
        50 below half-way down."""
        return (self.window.left + self.window.width - self.controls[BUTTON_3].width,
                self.window.top + self.window.height // 2 + 50)

    def assert_save_failed(self, before):
        self.wait_for_notice("保存失败")
        self.assert_notice_points_at(before, self.failure_tip(), "failure-notice")

    def test_capture_choose_folder_and_save(self):
        self.capture((100, 100), (300, 200))
        folder = harness.windows_path(self.tmp) + "\\"
        before = self.screenshot("before-notice")
        self.answer(BUTTON_2, folder)
        # The notice points at the window's right edge less the button's width, half-way down.
        tip_x = self.window.left + self.window.width - self.controls[BUTTON_2].width
        tip_y = self.window.top + self.window.height // 2
        self.wait_for_notice("路径保存成功")
        shot = self.assert_notice_points_at(before, (tip_x, tip_y))
        # The body lies above the point.
        body = shot.getpixel((tip_x + 20, tip_y - 16 - 6))
        self.assertTrue(all(c > 200 for c in body), f"tooltip-coloured body expected, found {body}")

        self.answer(BUTTON_3, "picture")
        data = self.saved_picture("picture")
        self.assertEqual(len(data), 58462)
        self.assert_pattern_area(data, 101, 101, 198, 98)

    def test_chinese_folder_and_name(self):
        self.capture((100, 100), (300, 200))
        folder = self.tmp / "图片夹"
        folder.mkdir()
        self.answer(BUTTON_2, harness.windows_path(folder) + "\\")
        self.answer(BUTTON_3, "截图一")
        path = folder / "截图一.jpg"
        self.wait_for(path.exists, what="the file under its Chinese name")
        self.assertEqual(len(path.read_bytes()), 58462)

    def test_missing_folder_fails_visibly_and_writes_nothing(self):
        self.capture((100, 100), (300, 200))
        missing = harness.windows_path(self.tmp) + "\\no such folder\\"
        self.answer(BUTTON_2, missing)
        before = self.screenshot("before-save")
        self.answer(BUTTON_3, "picture")
        self.assert_save_failed(before)
        self.assertFalse((self.tmp / "no such folder").exists())
        self.assertEqual(list(self.tmp.glob("*.jpg")), [])


    def first_picture(self, folder):
        """Captures an area and saves it as picture.jpg in the folder: the file."""
        self.capture((100, 100), (300, 200))
        self.answer(BUTTON_2, harness.windows_path(folder) + "\\")
        self.answer(BUTTON_3, "picture")
        path = folder / "picture.jpg"
        self.wait_for(path.exists, what="the saved file")
        return path

    def assert_second_save_fails(self, path, others=()):
        """Saves a larger area under the same name: "保存失败" shows, the file keeps its bytes,
        and its folder holds nothing new."""
        old = path.read_bytes()
        self.capture((100, 100), (700, 500))
        before = self.screenshot("before-save")
        self.answer(BUTTON_3, "picture")
        self.assert_save_failed(before)
        self.assertEqual(path.read_bytes(), old)
        self.assertEqual(sorted(p.name for p in path.parent.iterdir()),
                         sorted(["picture.jpg", *others]), "no temporary file is left")

    def test_read_only_picture_is_kept_byte_for_byte(self):
        path = self.first_picture(self.tmp)
        os.chmod(path, 0o444)  # Wine reports it read-only
        self.assert_second_save_fails(path)
        self.assertEqual(path.stat().st_mode & 0o777, 0o444)

    def test_a_picture_held_open_elsewhere_is_kept_byte_for_byte(self):
        path = self.first_picture(self.tmp)
        holder = subprocess.Popen([harness.WINE, harness.ARGS.probe, "hold-file", harness.windows_path(path)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        self.addCleanup(holder.stdout.close)
        ready, _, _ = select.select([holder.stdout], [], [], 20)
        self.assertTrue(ready and holder.stdout.readline().strip() == "held", "the holder did not open the file")
        self.assert_second_save_fails(path)
        holder.stdin.close()
        self.assertEqual(holder.wait(timeout=20), 0)

    def small_disk(self, size):
        """A folder on a file system of its own of that size (a tmpfs, mounted for the test)."""
        disk = self.tmp / "disk"
        disk.mkdir()
        r = harness.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "moyuan-small-disk", str(disk)])
        if r.returncode != 0:
            self.skipTest(f"a small file system cannot be mounted here: {r.stderr.strip()}")
        # Lazily: Wine may still hold the folder open for a moment.
        self.addCleanup(harness.run, ["umount", "--lazy", str(disk)])
        return disk

    def test_a_full_disk_keeps_the_older_picture_byte_for_byte(self):
        disk = self.small_disk(1024 * 1024)
        path = self.first_picture(disk)
        # Room for less than the larger picture.
        room = os.statvfs(disk)
        (disk / "filler").write_bytes(bytes(room.f_bavail * room.f_frsize - 64 * 1024))
        self.assert_second_save_fails(path, others=["filler"])

    def test_a_name_of_250_characters_saves(self):
        name = "".join(chr(ord("a") + i % 26) for i in range(250))
        self.capture((100, 100), (300, 200))
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        self.answer(BUTTON_3, name)
        data = self.saved_picture(name)
        self.assert_pattern_area(data, 101, 101, 198, 98)
        self.assertEqual([p.name for p in self.tmp.iterdir()], [name + ".jpg"])
        self.assertEqual(len(name + ".jpg"), 254)

    def box_message(self):
        return self.probe("text", INPUT_BOX, "1003").stdout

    def refused(self, text, saying):
        """Types the text into the open box and presses Enter: the box stays and says why."""
        self.type_into_input_box(text)
        harness.xdotool("key", "Return")
        self.wait_for(lambda: self.box_message() == saying, what=f"the refusal of {text!r}")
        self.assertEqual(self.probe("text", INPUT_BOX, "1002").stdout, text, "the text stays to be mended")

    def test_names_and_folders_no_file_can_hold_are_refused_in_the_box(self):
        self.capture((100, 100), (300, 200))
        folder = harness.windows_path(self.tmp) + "\\"
        self.answer(BUTTON_2, folder)

        self.click(BUTTON_3)
        self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0)
        for name in ("12:30", "a*b", "a?b", "a|b"):
            self.refused(name, "名称中含有无法保存的字符，请修改")
        harness.xdotool("key", "Escape")
        self.assertEqual(self.probe("gone", INPUT_BOX, "10000").returncode, 0, "Esc still cancels")

        self.click(BUTTON_2)
        self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0)
        for path in ("C:\\a:b\\", "C:\\a<b\\", "C:\\\u0e01\\"):
            self.refused(path, "路径中含有无法保存的字符，请修改")
        harness.xdotool("key", "Escape")
        self.assertEqual(self.probe("gone", INPUT_BOX, "10000").returncode, 0, "Esc still cancels")
        self.assertEqual([p.name for p in self.tmp.iterdir() if p.is_file()], [], "nothing was written")

        # The folder stays the one confirmed before; a name with a subfolder is fine.
        (self.tmp / "sub").mkdir()
        self.answer(BUTTON_3, "sub\\12-30")
        self.wait_for((self.tmp / "sub" / "12-30.jpg").exists, what="the picture in the subfolder")

    def test_notice_up_at_the_capture_click_leaves_no_trace_in_the_picture(self):
        self.capture((100, 100), (300, 200))
        before = self.screenshot("before-notice")
        self.answer(BUTTON_2, harness.windows_path(self.tmp) + "\\")
        tip_x = self.window.left + self.window.width - self.controls[BUTTON_2].width
        tip_y = self.window.top + self.window.height // 2
        # The body lies above the tip and reaches past the window's right edge, over the
        # pattern window of another process.
        body = (tip_x + 20, tip_y - 16 - 6)
        self.settled_screenshot("notice", lambda shot: shot.getpixel(body) != before.getpixel(body))

        # The notice goes at the click on "截图"; the drag covers where it was.
        start, end = (tip_x + 16, tip_y - 80), (tip_x + 160, tip_y + 40)
        self.capture(start, end)
        self.answer(BUTTON_3, "trace")
        path = self.tmp / "trace.jpg"
        self.wait_for(path.exists, what="the saved file")
        data = path.read_bytes()
        width, height = struct.unpack_from("<ii", data, 18)
        left, top = start[0] + 1, start[1] + 1
        self.assertEqual((width, height), (end[0] - start[0] - 2, end[1] - start[1] - 2))
        stride = (width * 3 + 3) // 4 * 4
        differing = []
        for row in range(height):
            y = top + height - 1 - row  # bottom row first
            for x in range(left, left + width):
                at = 54 + row * stride + (x - left) * 3
                b, g, r = data[at:at + 3]
                if (r, g, b) != before.getpixel((x, y)):
                    differing.append((x, y))
        self.assertEqual(differing[:10], [], f"{len(differing)} pixels differ from the screen without the notice")

if __name__ == "__main__":
    harness.main()
