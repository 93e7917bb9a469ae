"""A save killed part-way, as a crash, a log-off or "End task" kills it: a nearly full-screen
picture is saved, then saved again under the same name with the program killed (SIGKILL, by the
process id the test started) at moments spread from before the write starts to after it ends.
After every kill the name holds the old picture or the whole new one, byte for byte. Once the
program has started again the folder holds nothing else, but for a kill in one of the two
instants the temporary file is not marked for deletion: right after it is made (it is empty)
and right before its rename (it holds the whole new picture). The next save to the folder
removes such a file.

Runs in a Wine session of its own on a 1920 x 1080 screen: a picture of about 6 MB.
"""
import os
import signal
import struct
import subprocess
import time

import harness
from harness import BUTTON_2, BUTTON_3, INPUT_BOX, MAIN_CLASS, PatternProgramTest, pattern

NAME = "big"
# Drags whose pictures (inside the outline) differ in size: the old one and the new one.
OLD_DRAG = ((0, 0), (1919, 1079))
NEW_DRAG = ((4, 4), (1915, 1075))
MAX_KILLS = 24


def pictures_size(drag):
    (sx, sy), (ex, ey) = drag
    width, height = ex - sx - 2, ey - sy - 2
    return width, height, 54 + (width * 3 + 3) // 4 * 4 * height


class KilledSaveTest(PatternProgramTest):
    def setUp(self):
        super().setUp()
        self.folder = self.tmp / "pictures"
        self.folder.mkdir()
        self.target = self.folder / f"{NAME}.jpg"

    def names(self):
        return sorted(os.listdir(self.folder))

    def fresh_program(self):
        """The program started again once the one before is gone."""
        self.assertEqual(self.probe("gone", MAIN_CLASS, "10000").returncode, 0)
        self.program = self.start()
        self.window, self.controls = self.main_tree()

    def clipboard_bitmap(self):
        """The device-independent bitmap on the clipboard, or None."""
        dib_file = self.tmp / "clipboard.dib"
        dib_file.unlink(missing_ok=True)
        r = self.probe("clipboard", harness.windows_path(dib_file))
        return dib_file.read_bytes() if r.returncode == 0 and dib_file.exists() else None

    def capture_and_open_the_name_box(self, drag):
        """Captures the drag's area, chooses the folder and types the name into the name box,
        leaving Enter to the caller. The picture's bytes, as a save writes them: the program
        puts the same pixels on the clipboard (behind a file header of 14 bytes)."""
        self.assertEqual(self.probe("copy-text", "no picture yet").returncode, 0)
        self.capture(*drag)
        self.wait_for(lambda: self.clipboard_bitmap() is not None, what="the picture on the clipboard")
        size = pictures_size(drag)[2]
        picture = b"BM" + struct.pack("<IHHI", size, 0, 0, 54) + self.clipboard_bitmap()[:size - 14]
        self.answer(BUTTON_2, harness.windows_path(self.folder) + "\\")
        self.click(BUTTON_3)
        self.assertEqual(self.probe("wait", INPUT_BOX, "10000", timeout=30).returncode, 0, "no name box")
        self.type_into_input_box(NAME)
        return picture

    def assert_new_picture(self, data, window):
        """The new drag's whole picture: its size and, outside the program's own window (which
        the frozen screen shows too), the pattern's pixels in every row."""
        width, height, size = pictures_size(NEW_DRAG)
        self.assertEqual(len(data), size)
        self.assertEqual(data[:2], b"BM")
        self.assertEqual(struct.unpack_from("<ii", data, 18), (width, height))
        left, top = NEW_DRAG[0][0] + 1, NEW_DRAG[0][1] + 1
        stride = (width * 3 + 3) // 4 * 4
        for row in range(height):
            y = top + height - 1 - row
            line = data[54 + row * stride: 54 + row * stride + width * 3]
            for x in range(left, left + width, 7):
                inside = (window.left <= x < window.left + window.width
                          and window.top <= y < window.top + window.height)
                if not inside:
                    at = (x - left) * 3
                    self.assertEqual(tuple(reversed(line[at:at + 3])), pattern(x, y), f"pixel {(x, y)}")

    def save_timed(self):
        """Sends Enter and watches the folder: when the temporary file first shows and when
        the name takes the new picture, in ms after the key was sent. The name holds a file
        all along."""
        old_inode = os.stat(self.target).st_ino
        sent = time.monotonic()
        key = subprocess.Popen(["xdotool", "key", "Return"])
        started = None
        while time.monotonic() - sent < 20:
            names = os.listdir(self.folder)
            now = (time.monotonic() - sent) * 1000
            if started is None and len(names) > 1:
                started = now
            self.assertIn(f"{NAME}.jpg", names, f"{now:.1f} ms after the key the name held no file")
            if os.stat(self.target).st_ino != old_inode:
                ended = (time.monotonic() - sent) * 1000
                break
            time.sleep(0.0005)
        else:
            self.fail("the save did not end")
        key.wait(timeout=10)
        return started, ended

    def kill_after(self, offset_ms):
        """Sends Enter and kills the program offset_ms after: what the folder held just before
        the kill."""
        sent = time.monotonic()
        key = subprocess.Popen(["xdotool", "key", "Return"])
        delay = sent + offset_ms / 1000 - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        held = os.listdir(self.folder)
        os.kill(self.program.proc.pid, signal.SIGKILL)
        self.program.proc.wait(timeout=10)
        key.wait(timeout=10)
        return held

    def test_a_kill_at_any_moment_of_a_save_leaves_a_whole_picture_and_nothing_else(self):
        # The first save, by the program.
        self.capture(*OLD_DRAG)
        self.answer(BUTTON_2, harness.windows_path(self.folder) + "\\")
        self.answer(BUTTON_3, NAME)
        self.wait_for(self.target.exists, what="the first picture")
        old = self.target.read_bytes()
        self.assertEqual(len(old), pictures_size(OLD_DRAG)[2])
        self.key("Escape")
        self.program.wait()

        # Saved again without a kill: the new picture, and how long the save takes.
        self.fresh_program()
        new = self.capture_and_open_the_name_box(NEW_DRAG)
        started, ended = self.save_timed()
        self.assertTrue(self.target.read_bytes() == new, "the save wrote what the clipboard shows")
        self.assert_new_picture(new, self.window)
        self.wait_for(lambda: self.names() == [f"{NAME}.jpg"], what="only the picture after the save")
        seen = "not seen" if started is None else f"seen {started:.1f} ms after the key"
        print(f"\n  unkilled save: the temporary file {seen}, the new picture under the name {ended:.1f} ms after")
        self.key("Escape")
        self.program.wait()

        # From before the write starts to after it ends, a millisecond or a few apart, and once
        # long after.
        last = int(ended) + 8
        step = -(-last // (MAX_KILLS - 1))
        offsets = list(range(0, last + 1, step)) + [int(ended * 3) + 50]
        outcomes, leftovers = [], set()
        self.fresh_program()
        for offset in offsets:
            self.target.write_bytes(old)
            new = self.capture_and_open_the_name_box(NEW_DRAG)
            held = self.kill_after(offset)
            left = self.target.read_bytes() if self.target.exists() else None
            self.assertTrue(left in (old, new), f"killed {offset} ms after the key: the name holds neither picture")
            outcomes.append("old" if left == old else "new")
            beside = [n for n in held if n != f"{NAME}.jpg"]
            report = f"  killed {offset:3d} ms after the key: the {outcomes[-1]} picture"
            if beside:
                report += "; just before the kill a temporary file lay beside it"
            # Once the program runs again, the system has deleted the temporary file, unless the
            # kill came right after the file was made or right before its rename.
            self.fresh_program()
            for name in set(self.names()) - {f"{NAME}.jpg"} - leftovers:
                self.assertRegex(name, r"^~moyuan-\d+-\d+\.tmp$", f"killed {offset} ms after the key")
                content = (self.folder / name).read_bytes()
                self.assertTrue(content in (b"", new), f"{name} is neither empty nor the whole new picture")
                leftovers.add(name)
                report += f"; {name} stayed, {'empty' if not content else 'the whole new picture'}"
            print(report)
        self.assertIn("old", outcomes, "no kill came before the save")
        self.assertIn("new", outcomes, "no kill came after the save")

        # A save that runs to its end leaves the picture alone in the folder.
        self.target.write_bytes(old)
        self.capture_and_open_the_name_box(NEW_DRAG)
        self.save_timed()
        self.assertEqual(self.names(), [f"{NAME}.jpg"], "after the next save")
        if leftovers:
            print(f"  the next save removed {len(leftovers)} temporary file(s) left by a kill")

if __name__ == "__main__":
    harness.main()
