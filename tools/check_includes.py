"""Checks that the program's #include lines keep its dependencies pointing one way.

    entry -> app -> forms -> handlers (capture, storage) -> state -> runtime -> pictures
      \-> runtime/win32 -> runtime/portable -> runtime -> pictures

A folder includes only itself and the folders below it; no folder includes one that includes
it back, and there is no exception. The handlers include neither each other nor the Win32
runtime. No C++ source outside runtime/win32/ and entry/ includes a Windows header. Project
headers are named from the source root.

Usage: check_includes.py [SOURCE_ROOT]. Prints each line that breaks the rule and exits 1;
prints nothing and exits 0 when every line keeps it.
"""
import re
import sys
from pathlib import Path

# What each layer may include: itself and the layers below it.
ALLOWED = {
    "entry": {"entry", "app", "forms", "capture", "storage", "state", "runtime/win32",
              "runtime/portable", "runtime", "pictures"},
    "app": {"app", "forms", "capture", "storage", "state", "runtime", "pictures"},
    "forms": {"forms", "capture", "storage", "state", "runtime", "pictures"},
    "capture": {"capture", "state", "runtime", "pictures"},
    "storage": {"storage", "state", "runtime", "pictures"},
    "state": {"state", "runtime", "pictures"},
    "runtime/win32": {"runtime/win32", "runtime/portable", "runtime", "pictures"},
    "runtime/portable": {"runtime/portable", "runtime", "pictures"},
    "runtime": {"runtime", "pictures"},
    "pictures": {"pictures"},
}
LAYERS = tuple(ALLOWED)
WINDOWS_LAYERS = {"runtime/win32", "entry"}

SOURCE_SUFFIXES = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"}
WINDOWS_HEADERS = {
    "commctrl.h", "commdlg.h", "dwmapi.h", "mmsystem.h", "objbase.h", "ole2.h", "psapi.h",
    "richedit.h", "shellapi.h", "shlobj.h", "shlwapi.h", "tchar.h", "tlhelp32.h", "uxtheme.h",
    "versionhelpers.h",
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer of a path from the source root, or None outside the program's folders."""
    for sub in ("runtime/win32", "runtime/portable"):
        if path.startswith(sub + "/"):
            return sub
    top = path.split("/", 1)[0]
    return top if top in ALLOWED and "/" in path else None


def layer_cycles():
    """Pairs of layers that may include each other; the rule holds none."""
    return sorted((a, b) for a in ALLOWED for b in ALLOWED[a] if a < b and a in ALLOWED[b])


def is_windows_header(name):
    name = name.lower()
    return name in WINDOWS_HEADERS or re.fullmatch(r"win[a-z0-9_]*\.h", name) is not None


def check_line(root, source, name, quoted):
    """Why the source may not include that name, or None."""
    own = layer_of(source)
    if not quoted:
        if is_windows_header(name) and own not in WINDOWS_LAYERS:
            return f"<{name}> is a Windows header: only runtime/win32/ and entry/ include those"
        return None
    if not (root / name).is_file():
        return f'"{name}" is not a header named from the source root'
    target = layer_of(name)
    if target is None:
        return f'"{name}" lies outside the program\'s folders'
    if target in ALLOWED[own]:
        return None
    return f'{own}/ may not include "{name}"'


def violations(root):
    root = Path(root)
    found = [f"{a}/ and {b}/ may include each other" for a, b in layer_cycles()]
    seen = set()
    for top in sorted({layer.split("/")[0] for layer in LAYERS}):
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
