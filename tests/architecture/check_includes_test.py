"""The include check against a small source tree of its own: every kind of include that
breaks the one-way rule is named with its file and line, and the kinds the rule allows pass."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import check_includes  # noqa: E402

# One source per layer, each including only what it may, and the headers they name.
ALLOWED_TREE = {
    "app/program.h": '#include "runtime/form_runtime.h"\n',
    "state/program_state.h": '#include "runtime/form_runtime.h"\n',
    "app/program.cpp": '#include "app/program.h"\n#include "forms/main_form.h"\n',
    "state/control_ids.h": '#include "runtime/form_runtime.h"\n',
    "forms/main_form.h": '#include "state/program_state.h"\n',
    "forms/main_form.cpp": '#include "capture/capture_mode.h"\n#include "storage/storage.h"\n',
    "capture/capture_mode.h": '#include "state/program_state.h"\n#include "runtime/form_runtime.h"\n',
    "capture/capture_mode.cpp": '#include "capture/capture_mode.h"\n'
                                '#include "state/control_ids.h"\n'
                                '// #include "runtime/win32/dib.h" was here once\n',
    "storage/storage.h": '#include "runtime/form_runtime.h"\n',
    "runtime/form_runtime.h": '#include "pictures/picture_bytes.h"\n',
    "pictures/picture_bytes.h": "#include <vector>\n",
    "runtime/portable/text_rules.h": '#include "runtime/form_runtime.h"\n',
    "runtime/win32/dib.h": '#include <windows.h>\n#include "pictures/picture_bytes.h"\n'
                           '#include "runtime/portable/text_rules.h"\n',
    "entry/process_entry.cpp": '#include <windows.h>\n#include "app/program.h"\n'
                                       '#include "runtime/win32/dib.h"\n',
}

# A line appended to a file of the allowed tree, and whether the check must refuse it.
CASES = [
    ("runtime/win32/dib.h", '#include "capture/capture_mode.h"', True),
    ("runtime/win32/dib.h", '#  include "storage/storage.h"', True),
    ("runtime/win32/dib.h", '#include "forms/main_form.h"', True),
    ("runtime/win32/dib.h", '#include "app/program.h"', True),
    ("entry/process_entry.cpp", '#include "state/program_state.h"', False),
    ("runtime/win32/dib.h", '#include "dib.h"', True),
    ("pictures/picture_bytes.h", '#include "runtime/win32/dib.h"', True),
    ("pictures/picture_bytes.h", '#include "state/program_state.h"', True),
    ("pictures/picture_bytes.h", "#include <windows.h>", True),
    ("capture/capture_mode.cpp", '#include "runtime/win32/dib.h"', True),
    ("capture/capture_mode.cpp", "#include <Windows.h>", True),
    ("capture/capture_mode.cpp", "#include <commctrl.h>", True),
    ("capture/capture_mode.cpp", '#include "storage/storage.h"', True),
    ("storage/storage.h", '#include "capture/capture_mode.h"', True),
    ("forms/main_form.cpp", '#include "app/program.h"', True),
    ("forms/main_form.cpp", '#include "runtime/win32/dib.h"', True),
    ("app/program.cpp", '#include "runtime/win32/dib.h"', True),
    ("state/program_state.h", '#include "forms/main_form.h"', True),
    ("state/program_state.h", '#include "capture/capture_mode.h"', True),
    ("pictures/picture_bytes.h", '#include "runtime/form_runtime.h"', True),
    ("runtime/form_runtime.h", '#include "runtime/portable/text_rules.h"', True),
    ("runtime/portable/text_rules.h", '#include "runtime/win32/dib.h"', True),
    ("runtime/portable/text_rules.h", "#include <windows.h>", True),
    ("forms/main_form.cpp", '#include "entry/process_entry.cpp"', True),
    ("app/program.cpp", "#include <windows.h>", True),
    ("state/control_ids.h", '#include "state/program_state.h"', False),
    ("entry/process_entry.cpp", "#include <commctrl.h>", False),
    ("entry/process_entry.cpp", '#include "app/program.h"', False),
    ("runtime/win32/dib.h", "#include <wingdi.h>", False),
    ("storage/storage.h", '#include "state/control_ids.h"', False),
    ("storage/storage.h", '#include "state/program_state.h"', False),
    ("forms/main_form.cpp", '#include "storage/storage.h"', False),
    ("app/program.cpp", '#include "capture/capture_mode.h"', False),
]


class IncludeRules(unittest.TestCase):
    def tree(self, extra=None):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name, text in ALLOWED_TREE.items():
            path = folder / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text + (extra[1] + "\n" if extra and extra[0] == name else ""))
        return folder

    def test_the_allowed_tree_passes(self):
        self.assertEqual(check_includes.violations(self.tree()), [])

    def test_each_planted_include_is_named_with_its_line(self):
        for file, line, refused in CASES:
            with self.subTest(file=file, line=line):
                found = check_includes.violations(self.tree((file, line)))
                if refused:
                    lines = ALLOWED_TREE[file].count("\n") + 1
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f"{file}:{lines}: "), found)
                else:
                    self.assertEqual(found, [])

    def test_no_two_layers_may_include_each_other(self):
        self.assertEqual(check_includes.layer_cycles(), [])
        saved = check_includes.ALLOWED["pictures"]
        check_includes.ALLOWED["pictures"] = saved | {"runtime"}
        try:
            self.assertEqual(check_includes.layer_cycles(), [("pictures", "runtime")])
            self.assertIn("pictures/ and runtime/ may include each other",
                          check_includes.violations(self.tree()))
        finally:
            check_includes.ALLOWED["pictures"] = saved

    def test_a_layer_without_sources_fails(self):
        folder = self.tree()
        (folder / "storage/storage.h").unlink()
        self.assertIn(f"storage/: no sources found under {folder}",
                      check_includes.violations(folder))


if __name__ == "__main__":
    unittest.main()
