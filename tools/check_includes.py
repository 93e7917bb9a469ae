"""Checks that the program's #include lines keep its dependencies pointing one way.

    app -> forms -> handlers (capture, storage) -> runtime (platform-neutral)
                                  runtime/win32 -> runtime

Nothing under runtime/ includes the app, the form or the handlers; the one arrow back up is
the Win32 process entry, which calls startProgram (app/program.h). The handlers include
neither each other nor runtime/win32/. Two leaf headers, app/program_state.h and
forms/control_ids.h, may be included by app, forms and the handlers, and themselves include
only runtime/. No C++ source outside runtime/win32/ includes a Windows header. Project
headers are named from the source root.

Usage: check_includes.py [SOURCE_ROOT]. Prints each line that breaks the rule and exits 1;
prints nothing and exits 0 when every line keeps it.
"""
import re
import sys
from pathlib import Path

LAYERS = ("app", "forms", "capture", "storage", "runtime", "runtime/win32")

# What each layer may include, besides the exceptions below.
ALLOWED = {
    "app": {"app", "forms", "capture", "storage", "runtime"},
    "forms": {"forms", "capture", "storage", "runtime"},
    "capture": {"capture", "runtime"},
    "storage": {"storage", "runtime"},
    "runtime": {"runtime"},
    "runtime/win32": {"runtime", "runtime/win32"},
}
SHARED_LEAVES = {"app/program_state.h", "forms/control_ids.h"}
LEAF_USERS = {"app", "forms", "capture", "storage"}
ARROWS_UP = {("runtime/win32/process_entry.cpp", "app/program.h")}

SOURCE_SUFFIXES = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"}
WINDOWS_HEADERS = {
    "commctrl.h", "commdlg.h", "dwmapi.h", "mmsystem.h", "objbase.h", "ole2.h", "psapi.h",
    "richedit.h", "shellapi.h", "shlobj.h", "shlwapi.h", "tchar.h", "tlhelp32.h", "uxtheme.h",
    "versionhelpers.h",
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer of a path from the source root, or None outside the program's folders."""
    if path.startswith("runtime/win32/"):
        return "runtime/win32"
    top = path.split("/", 1)[0]
    return top if top in ALLOWED and "/" in path else None


def is_windows_header(name):
    name = name.lower()
    return name in WINDOWS_HEADERS or re.fullmatch(r"win[a-z0-9_]*\.h", name) is not None


def check_line(root, source, name, quoted):
    """Why the source may not include that name, or None."""
    own = layer_of(source)
    if not quoted:
        if is_windows_header(name) and own != "runtime/win32":
            return f"<{name}> is a Windows header: only runtime/win32/ includes those"
        return None
    if not (root / name).is_file():
        return f'"{name}" is not a header named from the source root'
    target = layer_of(name)
    if target is None:
        return f'"{name}" lies outside the program\'s folders'
    if source in SHARED_LEAVES:
        if target == "runtime":
            return None
        return f'a shared leaf header includes only runtime/, not "{name}"'
    if name in SHARED_LEAVES and own in LEAF_USERS:
        return None
    if (source, name) in ARROWS_UP or target in ALLOWED[own]:
        return None
    return f'{own}/ may not include "{name}"'


def violations(root):
    root = Path(root)
    found = []
    seen = set()
    for top in ("app", "forms", "capture", "storage", "runtime"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            source = file.relative_to(root).as_posix()
            seen.add(layer_of(source))
            for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if m:
                    why = check_line(root, source, m.group(2).strip(), m.group(1) == '"')
                    if why:
                        found.append(f"{source}:{number}: {why}")
    # An empty folder would pass everything: each layer must have been read.
    for missing in sorted(set(LAYERS) - seen):
        found.append(f"{missing}/: no sources found under {root}")
    return found


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    found = violations(root)
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
