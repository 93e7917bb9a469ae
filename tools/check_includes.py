"""Checks that the program's #include lines keep its dependencies pointing one way.

    entry -> app -> forms -> handlers (capture, storage) -> state -> runtime -> pictures
      \-> runtime/win32 -> runtime/portable -> runtime -> pictures

A folder includes only itself and the folders below it; no folder includes one that includes
it back, and there is no exception. The handlers include neither each other nor the Win32
runtime. No C++ source outside runtime/win32/ and entry/ includes a Windows header. Project
headers are named from the source root.

The build's targets keep the same rule: each layer is a library of its own, and a target
that holds a layer's sources links, directly or through targets outside the layers, no target
of a layer that its layer may not include. A target holds the sources of one layer. The
build writes its targets to layer_targets.json (cmake/layers.cmake); --targets checks them.

Usage: check_includes.py [SOURCE_ROOT] [--targets BUILD/layer_targets.json]. Prints each
include line and each link that breaks the rule and exits 1; prints nothing and exits 0 when
all keep it.
"""
import argparse
import json
import re
import sys
from pathlib import Path, PurePosixPath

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


def target_layers(targets):
    """(the layer of each target that holds the program's sources, the refusals of targets
    that hold more than one layer)."""
    layers, found = {}, []
    for name, target in sorted(targets.items()):
        held = sorted({layer_of(source) for source in target["sources"]
                       if PurePosixPath(source).suffix in SOURCE_SUFFIXES} - {None})
        if len(held) > 1:
            found.append(f"{name} holds sources of {', '.join(f'{layer}/' for layer in held)}: "
                         "a target holds one layer")
        elif held:
            layers[name] = held[0]
    return layers, found


def target_violations(targets):
    """The links that run against the layers, given each target's type, sources (from the
    source root) and links, as the build writes them to layer_targets.json."""
    layers, found = target_layers(targets)
    for name, own in sorted(layers.items()):
        # Links to targets outside the layers are followed: what they link, the layer links.
        # A layer target reached is checked and not followed: its own links are checked for it.
        queue, seen = [(name, [])], {name}
        while queue:
            current, path = queue.pop(0)
            for link in targets[current]["links"]:
                if "$<" in link:
                    found.append(f"{name} ({own}/) links {link}{through(path)}: "
                                 "a generator expression the check cannot follow")
                    continue
                if link not in targets or link in seen:
                    continue  # a system or imported library
                seen.add(link)
                layer = layers.get(link)
                if layer is None:
                    queue.append((link, path + [link]))
                elif layer not in ALLOWED[own]:
                    found.append(f"{name} ({own}/) links {link} ({layer}/){through(path)}")
    return found


def through(path):
    return f" through {' -> '.join(path)}" if path else ""


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", type=Path, default=Path(__file__).resolve().parent.parent,
                        help="the source root")
    parser.add_argument("--targets", type=Path, help="the build's layer_targets.json")
    args = parser.parse_args(argv[1:])
    found = violations(args.root)
    if args.targets:
        found += target_violations(json.loads(args.targets.read_text(encoding="utf-8")))
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
