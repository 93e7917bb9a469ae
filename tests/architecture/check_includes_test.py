"""The include check against a small source tree of its own: every kind of include that
breaks the one-way rule is named with its file and line, and the kinds the rule allows pass;
and against a build's targets as cmake/layers.cmake writes them: every link that runs against
the layers is named, and the links the rule allows pass."""
import contextlib
import copy
import io
import json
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
    @staticmethod
    def write_tree(folder, extra=None):
        for name, text in ALLOWED_TREE.items():
            path = folder / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text + (extra[1] + "\n" if extra and extra[0] == name else ""))

    def tree(self, extra=None):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.write_tree(folder, extra)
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


def target(sources, links, kind="STATIC_LIBRARY"):
    return {"type": kind, "sources": sources, "links": links}


# The targets of a Windows build, each layer a library linking the layers below it, as the
# build writes them: sources from the source root (a generated one from the build folder),
# system and imported libraries among the links.
ALLOWED_TARGETS = {
    "moyuan_warnings": target([], [], "INTERFACE_LIBRARY"),
    "moyuan_source_root": target([], [], "INTERFACE_LIBRARY"),
    "moyuan_pictures": target(["pictures/picture_bytes.cpp"], ["moyuan_warnings", "PNG::PNG"]),
    "moyuan_runtime": target(["runtime/integer_bytes.cpp"], ["moyuan_pictures"]),
    "moyuan_runtime_portable": target(["runtime/portable/text_rules.cpp"], ["moyuan_runtime"]),
    "moyuan_state": target(["state/program_state.h", "state/control_ids.h"], ["moyuan_runtime"],
                           "INTERFACE_LIBRARY"),
    "moyuan_capture_handlers": target(["capture/capture_mode.cpp"], ["moyuan_state"]),
    "moyuan_storage_handlers": target(["storage/storage.cpp"], ["moyuan_state"]),
    "moyuan_forms": target(["forms/main_form.cpp", "build/win32/generated/banner_png.cpp"],
                           ["moyuan_capture_handlers", "moyuan_storage_handlers"]),
    "moyuan_app": target(["app/program.cpp"], ["moyuan_forms"]),
    "moyuan_win32_runtime": target(["runtime/win32/dib.cpp"],
                                   ["moyuan_runtime_portable", "comctl32", "gdi32"]),
    "moyuan_entry": target(["entry/process_start.cpp"], ["moyuan_app", "moyuan_win32_runtime"]),
    "moyuan_capture": target(["entry/process_entry.cpp", "forms/app.rc"], ["moyuan_entry"],
                             "EXECUTABLE"),
    "test_support": target(["tests/support/fake.cpp"], ["moyuan_app", "moyuan_source_root"]),
    "win_tests": target(["tests/win/controls_test.cpp"],
                        ["moyuan_forms", "moyuan_win32_runtime", "test_support", "gtest"],
                        "EXECUTABLE"),
}

# A link added to a target, and what the check says of it (None: nothing).
LINK_CASES = [
    ("moyuan_forms", "moyuan_app", "moyuan_forms (forms/) links moyuan_app (app/)"),
    ("moyuan_capture_handlers", "moyuan_storage_handlers",
     "moyuan_capture_handlers (capture/) links moyuan_storage_handlers (storage/)"),
    ("moyuan_state", "moyuan_capture_handlers",
     "moyuan_state (state/) links moyuan_capture_handlers (capture/)"),
    ("moyuan_runtime", "moyuan_runtime_portable",
     "moyuan_runtime (runtime/) links moyuan_runtime_portable (runtime/portable/)"),
    ("moyuan_runtime_portable", "moyuan_win32_runtime",
     "moyuan_runtime_portable (runtime/portable/) links moyuan_win32_runtime (runtime/win32/)"),
    ("moyuan_pictures", "moyuan_runtime", "moyuan_pictures (pictures/) links moyuan_runtime (runtime/)"),
    ("moyuan_win32_runtime", "moyuan_forms",
     "moyuan_win32_runtime (runtime/win32/) links moyuan_forms (forms/)"),
    ("moyuan_app", "moyuan_win32_runtime", "moyuan_app (app/) links moyuan_win32_runtime (runtime/win32/)"),
    ("moyuan_forms", "moyuan_runtime_portable",
     "moyuan_forms (forms/) links moyuan_runtime_portable (runtime/portable/)"),
    ("moyuan_app", "moyuan_capture", "moyuan_app (app/) links moyuan_capture (entry/)"),
    # Through a target outside the layers, which links what the layer may not.
    ("moyuan_state", "test_support", "moyuan_state (state/) links moyuan_app (app/) through test_support"),
    ("moyuan_state", "$<$<BOOL:ON>:moyuan_app>",
     "moyuan_state (state/) links $<$<BOOL:ON>:moyuan_app>: a generator expression the check "
     "cannot follow"),
    ("moyuan_entry", "moyuan_forms", None),
    ("moyuan_app", "moyuan_state", None),
    ("moyuan_forms", "moyuan_pictures", None),
    ("moyuan_pictures", "user32", None),
    ("moyuan_pictures", "moyuan_source_root", None),
    ("win_tests", "moyuan_entry", None),
]


class TargetRules(unittest.TestCase):
    def test_the_allowed_targets_pass(self):
        self.assertEqual(check_includes.target_violations(ALLOWED_TARGETS), [])

    def test_each_planted_link_is_named(self):
        for name, link, message in LINK_CASES:
            with self.subTest(target=name, link=link):
                targets = copy.deepcopy(ALLOWED_TARGETS)
                targets[name]["links"].append(link)
                self.assertEqual(check_includes.target_violations(targets),
                                 [message] if message else [])

    def test_a_target_holds_the_sources_of_one_layer(self):
        targets = copy.deepcopy(ALLOWED_TARGETS)
        targets["moyuan_forms"]["sources"].append("capture/region_selection.cpp")
        self.assertEqual(check_includes.target_violations(targets),
                         ["moyuan_forms holds sources of capture/, forms/: a target holds one layer"])

    def test_the_command_checks_the_targets_it_is_given(self):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        IncludeRules.write_tree(folder)
        targets = copy.deepcopy(ALLOWED_TARGETS)
        (folder / "allowed.json").write_text(json.dumps(targets))
        targets["moyuan_runtime"]["links"].append("moyuan_state")
        (folder / "planted.json").write_text(json.dumps(targets))
        for file, code, printed in (("allowed.json", 0, ""),
                                    ("planted.json", 1, "moyuan_runtime (runtime/) links moyuan_state (state/)\n")):
            with self.subTest(file=file):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    self.assertEqual(check_includes.main(["check_includes.py", str(folder),
                                                          "--targets", str(folder / file)]), code)
                self.assertEqual(out.getvalue(), printed)


if __name__ == "__main__":
    unittest.main()
