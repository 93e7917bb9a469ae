"""Finds 32-bit functions that would fault on the stack 32-bit Windows gives them.

32-bit Windows promises a 4-byte aligned stack when it calls into a program (a window
procedure, a callback); 32-bit MinGW code assumes 16 bytes unless built otherwise. A legacy
SSE instruction whose 16-byte memory operand is not 16-byte aligned faults, so a function
that makes such an access to its stack (through %esp or %ebp) must realign its stack first
(`and $0xfffffff0,%esp`, which GCC emits under -mincoming-stack-boundary=2).

Reads the disassembly that objdump -d --no-show-raw-insn prints (AT&T syntax).
"""
import re
import subprocess
import tempfile
from pathlib import Path

# Legacy SSE instructions with an xmm register that read or write at most 8 bytes of memory,
# or that are defined to take any alignment: none of them faults on an unaligned stack.
UNALIGNED_OK = {
    "movups", "movupd", "movdqu", "lddqu", "movq", "movd", "movss", "movsd", "movlps", "movhps",
    "movlpd", "movhpd", "movddup", "pinsrb", "pinsrw", "pinsrd", "pextrb", "pextrw", "pextrd",
    "extractps", "insertps", "cvtdq2pd", "cvtps2pd", "cvtpi2ps", "cvtps2pi", "cvttps2pi",
    "cvtpi2pd", "comiss", "comisd", "ucomiss", "ucomisd", "maskmovdqu", "movntss", "movntsd",
}
# Scalar forms: one float or double in memory.
SCALAR = re.compile(r"^(add|sub|mul|div|min|max|sqrt|rcp|rsqrt|round|cmp[a-z]*|cvt[a-z0-9]*)s[sd][lq]?$")
# Widening loads read half a register or less.
WIDENING = re.compile(r"^pmov[sz]x[bwd][wdq]$")
# VEX-encoded instructions take any alignment, but for the aligned moves.
VEX_ALIGNED = {"vmovaps", "vmovapd", "vmovdqa", "vmovntdq", "vmovntps", "vmovntpd", "vmovntdqa"}

STACK_OPERAND = re.compile(r"\(%e[sb]p[,)]")
REALIGN = re.compile(r"^and[l]?\s+\$0xf+[0-9a-f]?0,%esp$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$")


def needs_alignment(mnemonic, operands):
    """Whether this instruction faults when its stack operand is not 16-byte aligned."""
    if "%xmm" not in operands or not STACK_OPERAND.search(operands):
        return False
    if mnemonic.startswith("v"):
        return mnemonic in VEX_ALIGNED
    if mnemonic in UNALIGNED_OK or SCALAR.match(mnemonic) or WIDENING.match(mnemonic):
        return False
    return True


def unsafe_functions(disassembly):
    """The functions of an objdump listing with an aligned SSE access to the stack and no
    realignment, each with its first such instruction."""
    found = {}
    name, realigns, first = None, False, None

    def close():
        if name and first and not realigns:
            found[name] = first

    for line in disassembly.splitlines():
        m = FUNCTION.match(line)
        if m:
            close()
            name, realigns, first = m.group(1), False, None
            continue
        m = INSTRUCTION.match(line)
        if not m or name is None:
            continue
        mnemonic, operands = m.group(1), m.group(2).split("#")[0].strip()
        if REALIGN.match(f"{mnemonic} {operands}"):
            realigns = True
        elif first is None and needs_alignment(mnemonic, operands):
            first = f"{mnemonic} {operands}"
    close()
    return found


def linked_inputs(link_map, build_dir):
    """The object files and archive members that went into an executable, from its link map:
    {object or archive path: [members, or [] for an object file]}."""
    inputs = {}
    for m in re.finditer(r"^(\S+\.a)\((\S+)\)$", link_map, re.M):
        inputs.setdefault(m.group(1), set()).add(m.group(2))
    for m in re.finditer(r"^LOAD (\S+\.(?:obj|o))$", link_map, re.M):
        inputs.setdefault(m.group(1), set())
    resolved = {}
    for path, members in inputs.items():
        p = Path(path)
        resolved[p if p.is_absolute() else Path(build_dir).resolve() / p] = sorted(members)
    return resolved


def disassemble_linked_code(objdump, ar, link_map, build_dir):
    """objdump -d of every object and archive member in the link map, as {source: listing}."""
    listings = {}
    with tempfile.TemporaryDirectory() as tmp:
        for path, members in linked_inputs(link_map, build_dir).items():
            if not members:
                listings[str(path)] = run([objdump, "-d", "-C", "--no-show-raw-insn", str(path)])
                continue
            folder = Path(tmp) / str(len(listings))
            folder.mkdir()
            subprocess.run([ar, "x", str(path), *members], cwd=folder, check=True)
            files = [str(folder / m) for m in members if (folder / m).exists()]
            listings[str(path)] = run([objdump, "-d", "-C", "--no-show-raw-insn", *files])
    return listings


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
