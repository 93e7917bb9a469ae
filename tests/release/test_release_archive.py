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
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
ARGS = None
BOM = b"\xef\xbb\xbf"


def make_release(build, out):
    r = subprocess.run(["/usr/bin/python3", str(REPO / "tools/make_release.py"), "--build", str(build), "--out", str(out)],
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


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = str(Path(ARGS.build).resolve())
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
