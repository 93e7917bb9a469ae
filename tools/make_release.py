#!/usr/bin/env python3
"""Packs the 32-bit release executable for users: one zip archive named with the program's
version, holding the executable, a short guide in Chinese and the licence texts of every
library linked into the executable, and beside it the archive's SHA-256.

    make_release.py --build build/win32 --out build/release

The same build gives the same bytes: entries in a fixed order, each with the time of the
commit (SOURCE_DATE_EPOCH when set) and fixed attributes. The licence texts are taken from
the libraries' own files on this machine: the copyright file of the Debian package that
installed each library linked (found with dpkg -S), and libpng's LICENSE from the source that
tools/build-libpng.sh compiled. A linked library whose notice cannot be found stops the
release.

Debian's copyright files name licences by their place on a Debian system ("see
/usr/share/common-licenses/GPL-3"), a folder that Windows does not have: the archive carries
the whole text of each licence a notice names there, from this machine's folder, under
licenses/common-licenses/, and the index says which notice names which. A name that the
folder does not hold stops the release.
"""
import argparse
import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
GUIDE = REPO / "docs" / "user-guide-zh.txt"
COMMON_LICENSES = Path("/usr/share/common-licenses")
# A licence named by its place in that folder; a dot belongs to the name only between two of
# its characters ("LGPL-2.1", but "GPL-2." at the end of a sentence).
COMMON_LICENCE = re.compile(r"common-licenses/([A-Za-z0-9+_-]+(?:\.[A-Za-z0-9+_-]+)*)")


def version_of(data):
    """The file version of the executable's version record, as a.b.c.d."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
    if at < 0:
        sys.exit("make_release: the executable has no version record")
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def check_pe32_gui(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    subsystem = struct.unpack_from("<H", data, pe + 24 + 68)[0]
    if data[pe:pe + 4] != b"PE\0\0" or machine != 0x14C or subsystem != 2:
        sys.exit("make_release: the executable is not a 32-bit Windows GUI executable")


def linked_libraries(link_map, build):
    """The archives and object files from outside the build folder that the link map names."""
    inputs = set(re.findall(r"^(\S+\.a)\(", link_map, re.M))
    inputs |= set(re.findall(r"^LOAD (\S+\.o)$", link_map, re.M))
    found = set()
    for path in inputs:
        p = Path(path)
        if not p.is_absolute():
            continue  # the program's own libraries, in the build folder
        found.add(Path(os.path.realpath(p)))
    return sorted(found)


def notice_of(library):
    """(name of the notice, the file that holds it) for one linked library."""
    # libpng, compiled from the Debian source package tools/build-libpng.sh unpacked:
    # <cache>/<libpng folder>/<target>/lib/libpng16.a beside <cache>/<libpng folder>/source.
    if library.name.startswith("libpng"):
        licence = library.parents[2] / "source" / "LICENSE"
        if not licence.is_file():
            sys.exit(f"make_release: no LICENSE in the libpng source beside {library}")
        return "libpng", licence
    r = subprocess.run(["dpkg", "-S", str(library)], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"make_release: no package installed {library}: {r.stderr.strip()}")
    package = r.stdout.split(":")[0]
    copyright_file = Path(f"/usr/share/doc/{package}/copyright")
    if not copyright_file.is_file():
        sys.exit(f"make_release: the package {package} has no copyright file")
    # Packages built from one source share its copyright file (their doc folders link to it):
    # the notice is named after the folder that holds it.
    real = Path(os.path.realpath(copyright_file))
    return real.parent.name, real


def common_licences(notice):
    """{name as the notice writes it: the file with that licence's whole text} for each licence
    the notice names in the common licences folder. "GPL" there is a link to the newest
    version's file, and stands for that."""
    named = {}
    for name in sorted(set(COMMON_LICENCE.findall(notice))):
        path = COMMON_LICENSES / name
        if not path.is_file():
            sys.exit(f"make_release: a notice names {path}, which this machine does not have")
        named[name] = Path(os.path.realpath(path))
    return named


def source_date_epoch():
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    r = subprocess.run(["git", "-C", str(REPO), "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 315532800  # 1980-01-01


def text_for_notepad(text):
    """UTF-8 with a byte order mark and Windows line ends: Notepad on any Windows shows it."""
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def make_archive(entries, epoch):
    """A zip of (name, bytes) in the given order, every entry with the same time and attributes."""
    from time import gmtime
    stamp = gmtime(max(epoch, 315532800))[:6]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix permissions
            info.external_attr = 0
            archive.writestr(info, data, compresslevel=9)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the win32 build folder")
    parser.add_argument("--out", required=True, help="where the archive and its checksum go")
    args = parser.parse_args()
    build, out = Path(args.build).resolve(), Path(args.out)
    exe, map_file = build / "moyuan_capture.exe", build / "moyuan_capture.map"
    program = exe.read_bytes()
    check_pe32_gui(program)
    version = version_of(program)
    top = f"moyuan-capture-{version}"

    notices = {}  # notice name -> (file, libraries it covers)
    for library in linked_libraries(map_file.read_text(errors="replace"), build):
        name, source = notice_of(library)
        notices.setdefault(name, (source, []))[1].append(library.name)
    index = ["The libraries linked into moyuan_capture.exe, and the file with each one's notice:", ""]
    entries = [(f"{top}/moyuan_capture.exe", program),
               (f"{top}/README.txt", text_for_notepad(GUIDE.read_text(encoding="utf-8").replace("{version}", version)))]
    texts = {}  # the whole text of a common licence -> its entry
    references = []
    for name in sorted(notices):
        source, libraries = notices[name]
        notice = source.read_text(encoding="utf-8", errors="replace")
        entries.append((f"{top}/licenses/{name}.txt", text_for_notepad(notice)))
        index.append(f"licenses/{name}.txt: {', '.join(sorted(set(libraries)))}")
        named = common_licences(notice)
        if named:
            references.append(f"licenses/{name}.txt names")
        for licence, path in named.items():
            texts[path] = f"licenses/common-licenses/{path.name}.txt"
            references.append(f"  {COMMON_LICENSES}/{licence}: {texts[path]}")
    if references:
        index += ["", f"Where a notice names a licence in {COMMON_LICENSES}/ (a folder of Debian",
                  "systems), its whole text is here:", "", *references]
    for path, entry in sorted(texts.items(), key=lambda item: item[1]):
        entries.append((f"{top}/{entry}", text_for_notepad(path.read_text(encoding="utf-8", errors="replace"))))
    entries.append((f"{top}/licenses/index.txt", text_for_notepad("\n".join(index) + "\n")))

    data = make_archive(entries, source_date_epoch())
    out.mkdir(parents=True, exist_ok=True)
    archive = out / f"{top}-win32.zip"
    archive.write_bytes(data)
    digest = hashlib.sha256(data).hexdigest()
    (out / f"{archive.name}.sha256").write_text(f"{digest}  {archive.name}\n")
    print(f"{archive} ({len(data):,} bytes)\nSHA-256 {digest}")


if __name__ == "__main__":
    main()
