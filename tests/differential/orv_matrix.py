#!/usr/bin/env python3
"""The 7-Zip reader against 7-Zip itself: one small fixed payload packed by the real 7zz over
methods, filters, LZMA2 block sizes, encoder threads, solid and non-solid archives and
plain or packed headers; each archive unpacked by orv-extract on one thread and on every
core and compared entry by entry (content, kind, permissions, modification time) with
`7zz x`.

usage: orv_matrix.py ORV_EXTRACT [--keep DIR] [--only SUBSTRING]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile

# One row per archive: a name and 7zz's switches. The axes are crossed where they interact
# (method x solid x header compression; LZMA2 block size x encoder threads), the filters
# run over LZMA2, since each filter is independent of the coder behind it.
METHODS = ["copy", "lzma", "lzma2", "ppmd", "bzip2", "deflate", "deflate64"]
FILTERS = ["BCJ", "BCJ2", "ARM64", "ARM", "ARMT", "PPC", "SPARC", "IA64", "RISCV", "Delta:4"]
BLOCKS = ["64k", "256k", "1m", "16m"]


def rows():
    # -mx=1 keeps the encoders fast; the rows after the crossed ones add the default level.
    out = []
    for m in METHODS:
        for solid in ("on", "off"):
            for hc in ("on", "off"):
                out.append((f"{m}-s{solid}-hc{hc}", [f"-m0={m}", "-mx=1", f"-ms={solid}", f"-mhc={hc}"]))
    for f in FILTERS:
        out.append((f"filter-{f}", ["-m0=lzma2", "-mx=1", f"-mf={f}"]))
        out.append((f"filter-{f}-copy", [f"-mf={f}", "-m0=copy"] if f != "BCJ2" else ["-mf=BCJ2", "-m0=lzma", "-mx=1"]))
    for c in BLOCKS:
        for mt in (1, 2, 4):
            out.append((f"lzma2-c{c}-mt{mt}", [f"-m0=lzma2:c={c}", "-mx=1", f"-mmt={mt}"]))
    for mt in (1, 2):
        out.append((f"bzip2-mt{mt}", ["-m0=bzip2", f"-mmt={mt}"]))
    out.append(("defaults", []))
    out.append(("ppmd-o2-mem2m", ["-m0=ppmd:o=2:mem=2m"]))
    out.append(("ppmd-o32-mem4m", ["-m0=ppmd:o=32:mem=4m"]))
    out.append(("ppmd-o8-mem64k", ["-m0=ppmd:o=8:mem=64k"]))
    out.append(("deflate-mx5", ["-m0=deflate"]))
    out.append(("deflate64-mx5", ["-m0=deflate64"]))
    return out


def code_words(rng, count):
    """Words that look like branches of every architecture the filters convert."""
    b = bytearray()
    for i in range(count):
        r = rng.getrandbits(32)
        kind = i % 9
        if kind == 0:  # ARM BL
            w = (r & 0x00FFFFFF) | 0xEB000000
        elif kind == 1:  # Thumb BL pair
            w = 0xF800F000 | (r & 0x07FF07FF)
        elif kind == 2:  # PowerPC bl (big endian on disk)
            w = int.from_bytes(((0x48000001 | (r & 0x03FFFFFC))).to_bytes(4, "big"), "little")
        elif kind == 3:  # SPARC call
            w = int.from_bytes((0x40000000 | (r & 0x003FFFFF)).to_bytes(4, "big"), "little")
        elif kind == 4:  # RISC-V JAL ra / t0
            w = 0xEF | ((r & 0x0FFFFF) << 12) | (((r >> 20) & 1) << 10)
        elif kind == 5:  # RISC-V AUIPC rd + an instruction reading rd
            rd = 1 + (r % 31)
            b += (0x17 | (rd << 7) | (r & 0xFFFFF000)).to_bytes(4, "little")
            w = 0x03 | ((r >> 7) & 0x7C) | (rd << 15) | (((r >> 3) & 0xFFF) << 20)
        elif kind == 6:  # RISC-V AUIPC x2 with the marker bits
            w = 0x3117 | (r & 0xFFFFC000)
        elif kind == 7:  # ARM64 BL
            w = 0x94000000 | (r & 0x03FFFFFF)
        else:
            w = r
        b += w.to_bytes(4, "little")
    return bytes(b)


def make_payload(root):
    rng = random.Random(1234)
    words = ["setup ", "archive ", "window ", "the ", "stream ", "folder ", "data\n", "7-Zip ", "of ", "Zeile "]
    text = "".join(rng.choice(words) for _ in range(200000)).encode()[: 1100 * 1024]
    os.makedirs(os.path.join(root, "bin"))
    os.makedirs(os.path.join(root, "empty folder"))
    os.makedirs(os.path.join(root, "Übersicht – ñandú"))
    deep = os.path.join(root, *["level%d" % i for i in range(12)])
    os.makedirs(deep)
    files = {
        "text.txt": text,
        "random.bin": bytes(rng.getrandbits(8) for _ in range(48 * 1024)),
        "bin/code.bin": code_words(rng, 24 * 1024),
        "bin/zeros.bin": bytes(70000),
        "empty.txt": b"",
        "Übersicht – ñandú/日本語.txt": "日本語のテキスト\n".encode() * 300,
        "ελληνικά.dat": bytes(rng.getrandbits(8) for _ in range(777)),
        "n" * 200 + ".txt": b"a long name\n",
        os.path.relpath(os.path.join(deep, "deep.txt"), root): b"deep\n",
        ".hidden": b"a hidden file\n",
        "read-only.txt": b"do not write\n",
    }
    with open("/bin/ls", "rb") as f:
        files["bin/ls.exe"] = f.read()
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    os.chmod(os.path.join(root, "read-only.txt"), 0o444)
    os.chmod(os.path.join(root, "bin/ls.exe"), 0o755)
    stamp = 1_000_000_000
    for dirpath, _, names in os.walk(root):
        for n in names:
            os.utime(os.path.join(dirpath, n), (stamp, stamp))
            stamp += 3600


def tree(root):
    """relative path -> (kind, content, permission bits, whole-second mtime)."""
    t = {}
    for dirpath, dirs, names in os.walk(root):
        for d in dirs:
            t[os.path.relpath(os.path.join(dirpath, d), root)] = ("dir",)
        for n in names:
            p = os.path.join(dirpath, n)
            st = os.lstat(p)
            with open(p, "rb") as f:
                data = f.read()
            t[os.path.relpath(p, root)] = ("file", data, stat.S_IMODE(st.st_mode), int(st.st_mtime))
    return t


def describe(a, b):
    for k in sorted(set(a) | set(b)):
        if k not in a:
            return f"missing {k!r}"
        if k not in b:
            return f"extra {k!r}"
        if a[k] != b[k]:
            x, y = a[k], b[k]
            if x[0] != y[0]:
                return f"{k!r}: {x[0]} instead of {y[0]}"
            if x[1] != y[1]:
                return f"{k!r}: content differs ({len(x[1])} bytes instead of {len(y[1])})"
            return f"{k!r}: mode {oct(x[2])} mtime {x[3]} instead of {oct(y[2])} {y[3]}"
    return "?"


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def check(tool, work, src, name, switches):
    archive = os.path.join(work, name + ".7z")
    r = run(["7zz", "a", "-bd", "-y", *switches, archive, "."], cwd=src)
    if r.returncode != 0:
        return f"{name}: 7zz a failed: {r.stderr.strip()}"
    ref = os.path.join(work, name + ".ref")
    r = run(["7zz", "x", "-bd", "-y", "-o" + ref, archive])
    if r.returncode != 0:
        return f"{name}: 7zz x failed: {r.stderr.strip()}"
    expected = tree(ref)
    problems = []
    for threads in ("1", None):
        out = os.path.join(work, name + ".out" + (threads or "all"))
        cmd = [tool] + (["-t", threads] if threads else []) + [archive, out]
        r = run(cmd)
        label = f"{name} ({'one thread' if threads else 'every core'})"
        if r.returncode != 0:
            problems.append(f"{label}: {r.stderr.strip()}")
        else:
            got = tree(out)
            if got != expected:
                problems.append(f"{label}: {describe(got, expected)}")
        shutil.rmtree(out, ignore_errors=True)
    shutil.rmtree(ref, ignore_errors=True)
    os.remove(archive)
    return "\n".join(problems) or None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    if shutil.which("7zz") is None:
        print("7zz not installed")
        return 1
    tool = os.path.abspath(args.tool)
    with tempfile.TemporaryDirectory(prefix="orv-matrix-") as work:
        src = os.path.join(work, "src")
        os.makedirs(src)
        make_payload(src)
        table = [r for r in rows() if args.only in r[0]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(lambda r: check(tool, work, src, *r), table))
    failed = [r for r in results if r]
    for f in failed:
        print("FAIL", f)
    print(f"{len(table) - len(failed)} of {len(table)} archives extract as 7zz x does, on one thread and on every core")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
