"""The release a user downloads: what the archive holds, and that the same commit gives the
same bytes.

Usage: test_release_archive.py --build BUILD [unittest args]
BUILD is the win32 build the other tests drive. The release is made from it and once more from
a clean build of the same sources in a folder of its own (build/release-check).
"""
import argparse
import hashlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import unittest.mock
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
ARGS = None
BOM = b"\xef\xbb\xbf"
COMMON_LICENSES = Path("/usr/share/common-licenses")

sys.path.insert(0, str(REPO / "tools"))
import make_release as release_tool  # noqa: E402


def make_release(build, out):
    r = subprocess.run([sys.executable, str(REPO / "tools/make_release.py"), "--build", str(build), "--out", str(out)],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError(f"make_release failed: {r.stderr}")
    archives = sorted(Path(out).glob("*.zip"))
    if len(archives) != 1:
        raise AssertionError(f"one archive expected in {out}, found {archives}")
    return archives[0]


class ReleaseArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="release-test-"))
        cls.archive = make_release(ARGS.build, cls.tmp / "a")
        cls.zip = zipfile.ZipFile(cls.archive)
        cls.names = cls.zip.namelist()

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def entry(self, suffix):
        found = [n for n in self.names if n.endswith(suffix)]
        self.assertEqual(len(found), 1, f"{suffix} in {self.names}")
        return self.zip.read(found[0])

    def test_named_with_the_version_of_the_version_record_and_the_caption(self):
        exe = self.entry("/moyuan_capture.exe")
        at = exe.find(struct.pack("<I", 0xFEEF04BD))
        ms, ls = struct.unpack_from("<II", exe, at + 8)
        version = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
        self.assertEqual(self.archive.name, f"moyuan-capture-{version}-win32.zip")
        self.assertTrue(all(n.startswith(f"moyuan-capture-{version}/") for n in self.names), self.names)
        # The caption names the product's generation, "V2.0": the same major version.
        caption = (REPO / "forms/form_texts.cpp").read_text(encoding="utf-8")
        self.assertIn(f"V{ms >> 16}.", caption)
        digest = (self.archive.parent / f"{self.archive.name}.sha256").read_text().split()
        self.assertEqual(digest, [hashlib.sha256(self.archive.read_bytes()).hexdigest(), self.archive.name])

    def test_the_executable_is_the_32_bit_gui_exe_the_tests_drive(self):
        exe = self.entry("/moyuan_capture.exe")
        self.assertEqual(exe, (Path(ARGS.build) / "moyuan_capture.exe").read_bytes())
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(exe[pe:pe + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<H", exe, pe + 4)[0], 0x14C, "i386")
        self.assertEqual(struct.unpack_from("<H", exe, pe + 24)[0], 0x10B, "PE32")
        self.assertEqual(struct.unpack_from("<H", exe, pe + 24 + 68)[0], 2, "Windows GUI")
        self.assertEqual(struct.unpack_from("<I", exe, pe + 8)[0], 0, "a build time in the header")

    def test_every_linked_library_has_its_notice(self):
        index = self.entry("/licenses/index.txt")
        self.assertTrue(index.startswith(BOM))
        covered = {}
        for line in index[len(BOM):].decode("utf-8").splitlines():
            m = re.match(r"licenses/(\S+): (.+)$", line)
            if m:
                covered.update({library: m.group(1) for library in m.group(2).split(", ")})
        link_map = (Path(ARGS.build) / "moyuan_capture.map").read_text(errors="replace")
        linked = {Path(p).name for p in re.findall(r"^(/\S+\.a)\(", link_map, re.M)}
        self.assertEqual(sorted(linked - set(covered)), [], "linked without a notice")
        for library in ("libpng16.a", "libz.a", "libpthread.a", "libstdc++.a", "libgcc.a", "libssp.a"):
            self.assertIn(library, covered)
        # Each notice is the library's own text, whole.
        for library, words in (("libpng16.a", "PNG Reference Library License"),
                               ("libz.a", "Jean-loup Gailly"),
                               ("libpthread.a", "winpthreads"),
                               ("libstdc++.a", "GCC Runtime Library Exception")):
            with self.subTest(library=library):
                notice = self.entry(f"/licenses/{covered[library]}")
                self.assertTrue(notice.startswith(BOM))
                self.assertIn(words, notice.decode("utf-8"))

    def test_every_licence_a_notice_names_by_its_debian_place_is_there_whole(self):
        def text(data):
            self.assertTrue(data.startswith(BOM))
            return data[len(BOM):].decode("utf-8").replace("\r\n", "\n")

        # What the index says each notice names, and where its text lies.
        index, pointed, notice = text(self.entry("/licenses/index.txt")), {}, None
        for line in index.splitlines():
            if m := re.fullmatch(r"(licenses/\S+) names", line):
                notice = m.group(1)
            elif m := re.fullmatch(r"  (/\S+): (licenses/\S+)", line):
                pointed.setdefault(notice, {})[m.group(1)] = m.group(2)
        top = self.names[0].split("/")[0]
        named_anywhere = set()
        for entry in self.names:
            if not re.fullmatch(r"[^/]+/licenses/[^/]+\.txt", entry) or entry.endswith("/index.txt"):
                continue
            name = entry[len(top) + 1:]
            with self.subTest(notice=name):
                named = {f"{COMMON_LICENSES}/{licence}" for licence in
                         re.findall(r"common-licenses/([\w+-]+(?:\.[\w+-]+)*)", text(self.zip.read(entry)))}
                named_anywhere |= {Path(path).name for path in named}
                self.assertEqual(sorted(pointed.get(name, {})), sorted(named), "named and in the index")
                for path, whole in pointed.get(name, {}).items():
                    # "GPL" is the newest GPL: the link's file.
                    installed = Path(path).resolve().read_text(encoding="utf-8")
                    self.assertEqual(text(self.entry(f"/{whole}")), installed, f"{path} whole in {whole}")
        for licence in ("GPL-2", "GPL-3", "LGPL-2.1"):
            self.assertIn(licence, named_anywhere)

    def test_the_guide_reads_in_notepad_on_any_windows(self):
        guide = self.entry("/README.txt")
        self.assertTrue(guide.startswith(BOM), "UTF-8 with a byte order mark")
        text = guide[len(BOM):].decode("utf-8")
        self.assertNotIn("\n", text.replace("\r\n", ""), "Windows line ends")
        for words in ("截图", "存储路径", "保存", "剪贴板", "Ctrl+C", "方向键", "Windows 7", "Windows 11",
                      "certutil -hashfile", self.archive.name):
            self.assertIn(words, text)

    def test_a_clean_build_of_the_same_sources_gives_the_same_bytes(self):
        # As `make release` makes it, in a build folder of its own.
        other = REPO / "build" / "release-check"
        shutil.rmtree(other, ignore_errors=True)
        r = subprocess.run([str(REPO / "tools/release.sh"), str(other), str(self.tmp / "b")],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout[-3000:] + r.stderr[-3000:])
        again = next((self.tmp / "b").glob("*.zip"))
        first, second = self.archive.read_bytes(), again.read_bytes()
        print(f"\n  {self.archive.name}: {len(first):,} bytes, SHA-256 {hashlib.sha256(first).hexdigest()}"
              f"\n  from a clean build: {len(second):,} bytes, SHA-256 {hashlib.sha256(second).hexdigest()}")
        self.assertEqual(hashlib.sha256(second).hexdigest(), hashlib.sha256(first).hexdigest())


class CommonLicencesTest(unittest.TestCase):
    """Which licences a notice names in Debian's folder, as the copyright files write them."""

    def test_names_as_the_notices_write_them(self):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name in ("GPL-2", "GPL-3", "LGPL-2.1", "GFDL-1.2"):
            (folder / name).write_text(name)
        (folder / "GPL").symlink_to("GPL-3")
        self.enterContext(unittest.mock.patch.object(release_tool, "COMMON_LICENSES", folder))
        for notice, named in (
                ("Public License is in `/usr/share/common-licenses/GPL', version 3 of this\n"
                 "license in `/usr/share/common-licenses/GPL-3'.", {"GPL": "GPL-3", "GPL-3": "GPL-3"}),
                ("License version 2 can be found in /usr/share/common-licenses/GPL-2.", {"GPL-2": "GPL-2"}),
                ("can be found in the\n `/usr/share/common-licenses/LGPL-2.1' file.", {"LGPL-2.1": "LGPL-2.1"}),
                ("the complete text of this license is in\n`/usr/share/common-licenses/GFDL-1.2'.",
                 {"GFDL-1.2": "GFDL-1.2"}),
                ("Copyright (c) 1995-2023 Jean-loup Gailly and Mark Adler", {})):
            with self.subTest(notice=notice):
                self.assertEqual({name: path.name for name, path in release_tool.common_licences(notice).items()},
                                 named)
        with self.assertRaises(SystemExit) as refused:
            release_tool.common_licences("see /usr/share/common-licenses/GPL-3 and /usr/share/common-licenses/MPL-1.1")
        self.assertIn(f"{folder}/MPL-1.1", str(refused.exception))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = str(Path(ARGS.build).resolve())
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
