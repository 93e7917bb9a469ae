"""The build refuses an include against the layers, as the include check does: a file compiled
as the build compiles a source of one layer finds the header of every layer that the rule lets
that layer include, and does not find the header of any other.

Usage: layer_headers_test.py --build BUILD --layers native|all [unittest args]
BUILD is a configured build folder (its compile_commands.json). `native` builds compile every
layer but the Windows ones, `all` builds compile every layer.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import check_includes  # noqa: E402

ARGS = None
# Options of a compile command that name its input, output or dependency file.
DROPPED_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD"}


def layer_files(layer, pattern):
    """The files of the layer's own folder (not of a layer below it) that match the pattern."""
    return sorted(p.relative_to(ROOT).as_posix() for p in (ROOT / layer).glob(pattern))


def compile_commands(build):
    """For each layer, the build's compile command of one of its sources."""
    commands = {}
    for entry in json.loads((Path(build) / "compile_commands.json").read_text(encoding="utf-8")):
        source = (Path(entry["directory"]) / entry["file"]).resolve()
        if source.suffix != ".cpp" or not source.is_relative_to(ROOT):
            continue
        layer = check_includes.layer_of(source.relative_to(ROOT).as_posix())
        if layer is not None:
            commands.setdefault(layer, entry)
    return commands


def preprocess(entry, probe):
    """Preprocesses the probe with the options the entry compiles its source with: (exit code,
    the compiler's messages)."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in DROPPED_WITH_VALUE:
            skip = True
        elif arg not in DROPPED and arg != entry["file"]:
            kept.append(arg)
    r = subprocess.run(kept + ["-E", "-o", os.devnull, str(probe)], cwd=entry["directory"],
                       capture_output=True, text=True)
    return r.returncode, r.stderr


class LayerHeaders(unittest.TestCase):
    def test_each_layer_finds_the_headers_the_rule_allows_and_no_others(self):
        commands = compile_commands(ARGS.build)
        compiled = {layer for layer in check_includes.LAYERS if layer_files(layer, "*.cpp")}
        if ARGS.layers == "native":
            compiled -= check_includes.WINDOWS_LAYERS
        self.assertEqual(sorted(commands), sorted(compiled))
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        probe = folder / "probe.cpp"
        for own in sorted(commands):
            for layer in check_includes.LAYERS:
                header = layer_files(layer, "*.h")[0]
                with self.subTest(layer=own, header=header):
                    probe.write_text(f'#include "{header}"\n')
                    code, messages = preprocess(commands[own], probe)
                    if layer in check_includes.ALLOWED[own]:
                        self.assertEqual(code, 0, messages)
                    else:
                        self.assertNotEqual(code, 0)
                        self.assertRegex(messages, f"{header}: No such file or directory|"
                                                   f"'{header}' file not found")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--layers", choices=("native", "all"), required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
