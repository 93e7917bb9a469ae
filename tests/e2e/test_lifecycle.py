"""The program's life cycle: start, close by Esc or WM_CLOSE, fatal start-up errors."""
import shutil

import harness
from harness import BUTTON_2, BUTTON_3, MAIN_CLASS, ProgramTest


class LifecycleTest(ProgramTest):
    def test_esc_closes_it_with_exit_code_zero(self):
        program = self.start()
        window = self.wait_main_window()[0]
        self.focus_program(window)
        self.key("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(self.probe("gone", MAIN_CLASS, "1000").returncode, 0)

    def test_wm_close_ends_with_code_zero(self):
        program = self.start()
        self.wait_main_window()
        self.assertEqual(self.probe("close", MAIN_CLASS).returncode, 0)
        self.assertEqual(program.wait(), 0)

    def test_a_relative_folder_is_the_programs_own_folder(self):
        # A copy of the program in a folder of its own, started from somewhere else: a folder
        # typed without a drive lies in the program's folder.
        folder = self.tmp / "app folder"
        (folder / "pics").mkdir(parents=True)
        exe = folder / "moyuan_capture.exe"
        shutil.copy(harness.ARGS.exe, exe)
        elsewhere = self.tmp / "elsewhere"
        (elsewhere / "pics").mkdir(parents=True)
        program = self.start(exe=exe, cwd=elsewhere)
        self.wait_main_window()
        self.capture((100, 100), (300, 200))
        self.answer(BUTTON_2, "pics\\")
        self.answer(BUTTON_3, "relative")
        self.wait_for((folder / "pics" / "relative.jpg").exists, what="the picture in the program's folder")
        self.assertEqual(len((folder / "pics" / "relative.jpg").read_bytes()), 58462)
        self.assertEqual(list((elsewhere / "pics").iterdir()), [])
        self.probe("close", MAIN_CLASS)
        self.assertEqual(program.wait(), 0)

    def test_missing_start_window_is_fatal_without_clean_up(self):
        program = self.start_with_hooks({"MOYUAN_TEST_START_WINDOW": "52010002"})
        # The runtime's error box appears; it is closed with real input.
        r = self.probe("wait", "#32770", "15000", timeout=30)
        self.assertEqual(r.returncode, 0, "no error box appeared")
        box = harness.parse_tree(r.stdout)[0]
        self.assertEqual(self.probe("text", "#32770", "65535").stdout.strip(),
                         "The start window is not among the program's forms.")
        self.focus_program(box)
        self.key("Return")
        # 0xFFFFFFFF as a Linux exit status: the process ended in the error, not through the
        # exit step (which runs the clean-up and ends with 0).
        self.assertEqual(program.wait(), 255)
        # The first thing the process did was to keep DLL loading to the system folder.
        self.assertEqual(program.log(), ["dll search: system folder only"])
        self.assertEqual(self.probe("gone", MAIN_CLASS, "500").returncode, 0)

    def test_missing_start_window_exit_code_is_all_ones(self):
        # The whole 32-bit code, as a Windows parent process sees it.
        _, out = self.run_through_error_box({"MOYUAN_TEST_START_WINDOW": "52010002"})
        self.assertIn("exit code 0xffffffff", out)


if __name__ == "__main__":
    harness.main()
