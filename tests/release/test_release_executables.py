"""The release executables as a stock Windows will load them, read from the files themselves.

Wine ships DLLs that Windows does not (zlib1.dll among them) and ignores most PE flags, so
nothing run under Wine can show these; the import tables, headers and link maps can.

Usage: test_release_executables.py --objdump OBJDUMP --ar AR --exe32 EXE --exe64 EXE [unittest args]
Each executable's link map is expected beside it (moyuan_capture.map), in its build folder.
"""
import argparse
import re
import subprocess
import sys
import unittest
from pathlib import Path

import stack_alignment

ARGS = None

# DLLs that every Windows from 7 on has in its system folder, by the names the import tables
# use. The program needs the first five; ADVAPI32 gives the stack protector its random canary.
# A DLL that a future change needs goes here by name, once it is known to ship with Windows.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll",
    "advapi32.dll", "shell32.dll", "msimg32.dll",
}

# Functions that a Windows 7 without update KB2533623 lacks: importing one of them would stop
# the program from starting there, so they are looked up at run time.
LOOKED_UP_AT_RUN_TIME = {"SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory"}

REPO = Path(__file__).resolve().parents[2]


def objdump(*args):
    r = subprocess.run([ARGS.objdump, *args], capture_output=True, text=True, check=True)
    return r.stdout


class PeFile:
    """What objdump tells about one executable."""

    def __init__(self, path):
        self.path = Path(path)
        self.headers = objdump("-p", str(path))
        self.sections = re.findall(r"^\s*\d+\s+(\S+)\s", objdump("-h", str(path)), re.M)
        self.symbols = objdump("-t", str(path))
        # DLL name -> imported function names, in the import table's order.
        self.imports = {}
        current = None
        for line in self.headers.splitlines():
            m = re.match(r"\s*DLL Name: (\S+)", line)
            if m:
                current = self.imports.setdefault(m.group(1), [])
                continue
            m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)", line)
            if current is not None and m:
                current.append(m.group(1))
            elif not line.strip():
                current = None

    def file_format(self):
        return re.search(r"file format (\S+)", self.headers).group(1)

    def flags(self, field):
        """The flag names objdump lists under Characteristics or DllCharacteristics."""
        m = re.search(rf"^{field}\s+\S+\n((?:\t+.*\n)*)", self.headers, re.M)
        return {f.strip() for f in m.group(1).splitlines()} if m else set()

    def directory_size(self, entry):
        m = re.search(rf"^Entry {entry} [0-9a-f]+ ([0-9a-f]+) ", self.headers, re.M)
        return int(m.group(1), 16)

    def link_map(self):
        path = self.path.with_suffix(".map")
        if not path.exists():
            raise AssertionError(f"{self.path} has no link map beside it ({path.name})")
        return path.read_text(errors="replace")


class ReleaseExecutablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exes = {"32-bit": PeFile(ARGS.exe32), "64-bit": PeFile(ARGS.exe64)}

    def for_each_exe(self, check):
        for bits, exe in self.exes.items():
            with self.subTest(exe=str(exe.path)):
                check(bits, exe)

    def test_imports_only_dlls_that_windows_ships(self):
        def check(_, exe):
            self.assertTrue(exe.imports, f"{exe.path}: no import table found")
            foreign = sorted(n for n in exe.imports if n.lower() not in SYSTEM_DLLS)
            self.assertEqual(foreign, [], f"{exe.path} imports DLLs that Windows does not ship: "
                                          f"{', '.join(foreign)}")
            # A delay-loaded DLL would escape the list above.
            self.assertEqual(exe.directory_size("d"), 0, f"{exe.path} delay-loads DLLs")
        self.for_each_exe(check)

    def test_machine_and_subsystem(self):
        expected = {"32-bit": "pei-i386", "64-bit": "pei-x86-64"}
        def check(bits, exe):
            self.assertEqual(exe.file_format(), expected[bits])
            self.assertRegex(exe.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        self.for_each_exe(check)

    def test_aslr_dep_and_the_other_header_flags(self):
        def check(bits, exe):
            dll = exe.flags("DllCharacteristics")
            for flag in ("DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVICE_AWARE"):
                self.assertIn(flag, dll, f"{exe.path}: {flag} is not set")
            if bits == "64-bit":
                self.assertIn("HIGH_ENTROPY_VA", dll, f"{exe.path}: HIGH_ENTROPY_VA is not set")
            self.assertIn("large address aware", exe.flags("Characteristics"),
                          f"{exe.path} is not large-address-aware")
            # Without relocations the loader cannot move the image, whatever DYNAMIC_BASE says.
            self.assertIn(".reloc", exe.sections)
            self.assertGreater(exe.directory_size(5), 0, "empty base relocation directory")
        self.for_each_exe(check)

    def test_stripped_of_symbols_and_debug_sections(self):
        def check(_, exe):
            debug = [s for s in exe.sections if s.startswith((".debug", ".zdebug"))]
            self.assertEqual(debug, [], f"{exe.path} carries debug sections")
            self.assertIn("no symbols", exe.symbols, f"{exe.path} carries a symbol table")
        self.for_each_exe(check)

    def test_dll_search_is_restricted_without_importing_newer_functions(self):
        def check(_, exe):
            kernel32 = next((names for dll, names in exe.imports.items()
                             if dll.lower() == "kernel32.dll"), [])
            self.assertEqual(sorted(LOOKED_UP_AT_RUN_TIME & set(kernel32)), [])
            self.assertIn("GetProcAddress", kernel32)
            # The name that the program hands to GetProcAddress.
            self.assertTrue(b"SetDefaultDllDirectories\0" in exe.path.read_bytes(),
                            f"{exe.path} does not look up SetDefaultDllDirectories")
        self.for_each_exe(check)

    def test_stack_protector_and_libraries_are_linked_statically(self):
        env = dict(line.split("=", 1) for line in
                   (REPO / "tools/libpng-debian.env").read_text().splitlines()
                   if re.match(r"^[A-Z_]+=", line))
        arch = {"32-bit": "i686", "64-bit": "x86_64"}
        def check(bits, exe):
            link_map = exe.link_map()
            # The map names each archive member pulled in and the reference that pulled it.
            self.assertRegex(link_map, r"libssp\.a\(ssp\.o\)\n\s+(CMakeFiles/|\S*/libmoyuan_)\S+ "
                                       r"\(__stack_chk_fail\)",
                             "no code of the program calls the stack protector")
            self.assertRegex(link_map, r"/libz\.a\(inflate\.o\)")
            libpng = f"/{env['LIBPNG_CACHE_FOLDER']}/{arch[bits]}/lib/libpng16.a(png"
            self.assertIn(libpng, link_map, f"libpng does not come from Debian's patched "
                                             f"{env['LIBPNG_DEBIAN_VERSION']}")
        self.for_each_exe(check)

    def test_no_32_bit_function_needs_more_stack_alignment_than_windows_gives(self):
        # Every object and library member linked into the 32-bit executable, libpng's and the
        # run-time libraries' included.
        exe = self.exes["32-bit"]
        listings = stack_alignment.disassemble_linked_code(ARGS.objdump, ARGS.ar, exe.link_map(),
                                                           exe.path.parent)
        self.assertTrue(any("libpng16.a" in source for source in listings), "libpng's code was not read")
        unsafe = {f"{Path(source).name}: {function}": instruction
                  for source, listing in listings.items()
                  for function, instruction in stack_alignment.unsafe_functions(listing).items()}
        self.maxDiff = None
        self.assertEqual(unsafe, {}, "functions that fault on a stack that is not 16-byte aligned")


class StackAlignmentCheckTest(unittest.TestCase):
    """The check above tells the instructions that fault on an unaligned stack from the rest."""

    LISTING = """
00000000 <{name}>:
   0:	push   %ebp
{realign}   1:	{instruction}
   5:	ret
"""

    def test_instructions(self):
        cases = [
            # instruction, faults when the stack is not 16-byte aligned
            ("punpcklwd 0x10(%esp),%xmm4", True),
            ("pmulld 0x30(%esp),%xmm1", True),
            ("mulps  0x10(%esp),%xmm1", True),
            ("pcmpgtd (%esp),%xmm0", True),
            ("movaps %xmm0,0x20(%esp)", True),
            ("movdqa -0x28(%ebp),%xmm2", True),
            ("por    0x10(%esp,%eax,1),%xmm3", True),
            ("vmovdqa 0x20(%esp),%xmm0", True),
            ("movdqu 0x10(%esp),%xmm4", False),
            ("movups %xmm1,(%esp)", False),
            ("movq   0x8(%esp),%xmm0", False),
            ("movss  0x4(%esp),%xmm0", False),
            ("addsd  0x8(%ebp),%xmm0", False),
            ("cvtsi2sdl 0x4(%esp),%xmm0", False),
            ("pmovzxbw 0x8(%esp),%xmm0", False),
            ("vpaddd 0x10(%esp),%xmm1,%xmm0", False),
            ("pmulld (%eax),%xmm1", False),  # not the stack
            ("pmulld %xmm2,%xmm1", False),
            ("movq   %mm0,(%esp)", False),
        ]
        for instruction, faults in cases:
            with self.subTest(instruction=instruction):
                listing = self.LISTING.format(name="f", realign="", instruction=instruction)
                self.assertEqual(bool(stack_alignment.unsafe_functions(listing)), faults)

    def test_a_function_that_realigns_its_stack_first_is_safe(self):
        listing = self.LISTING.format(name="g(int)", realign="   1:\tand    $0xfffffff0,%esp\n",
                                      instruction="punpcklwd 0x10(%esp),%xmm4")
        self.assertEqual(stack_alignment.unsafe_functions(listing), {})
        unsafe = self.LISTING.format(name="g(int)", realign="", instruction="punpcklwd 0x10(%esp),%xmm4")
        self.assertEqual(stack_alignment.unsafe_functions(unsafe), {"g(int)": "punpcklwd 0x10(%esp),%xmm4"})


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--ar", required=True)
    parser.add_argument("--exe32", required=True)
    parser.add_argument("--exe64", required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("exe32", "exe64"):
        if not Path(getattr(ARGS, name)).is_file():
            sys.exit(f"no executable at {getattr(ARGS, name)}")
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
