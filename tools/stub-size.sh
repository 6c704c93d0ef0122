#!/usr/bin/env bash
# Where the stub's bytes go: links both setup.exe images again with a link map and prints the
# largest contributors by object file and by library, the image's sections, and the file size
# against its goal.
#   tools/stub-size.sh [--top N] [--why MEMBER] [--check] [--no-build]
# --top N       rows per table (default 25)
# --why MEMBER  also print, for each stub, the chain of archive members that pulled MEMBER in
#               (a substring of the member's name, e.g. cow-string-inst or mingw_vfprintf)
# --check       exit 1 when a stub is over its goal
# --no-build    use build/win32 and build/win64 as they are (default: build the setup target)
# The relink uses the objects and the link command of the preset builds (ninja -t commands)
# and writes into build/stub-size/ARCH/; the shipped images in build/*/bin are not touched.
# Sizes by object are the sizes of the input sections the link kept (code, data, unwind
# tables), before the image's file alignment; .bss is in the section table only, and the
# base relocations the linker makes (.reloc) show as its "dll stuff".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
top=25 why= check=0 build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --top) top=${2:?--top needs a number}; shift 2 ;;
    --why) why=${2:?--why needs a member name}; shift 2 ;;
    --check) check=1; shift ;;
    --no-build) build=0; shift ;;
    *) echo "usage: tools/stub-size.sh [--top N] [--why MEMBER] [--check] [--no-build]" >&2; exit 2 ;;
  esac
done
[[ "$top" =~ ^[1-9][0-9]*$ ]] || { echo "--top must be a positive number, not '$top'" >&2; exit 2; }

over=0
for arch in x86 x64; do
  case "$arch" in
    x86) dir=$root/build/win32 preset=win32 goal=524288 ;;
    x64) dir=$root/build/win64 preset=win64 goal=491520 ;;
  esac
  if [ "$build" = 1 ]; then
    [ -f "$dir/build.ninja" ] || (cd "$root" && cmake --preset "$preset" >/dev/null)
    cmake --build "$dir" --target setup orv >/dev/null
  fi
  [ -f "$dir/bin/setup.exe" ] || { echo "$dir/bin/setup.exe is missing: build first (make)" >&2; exit 1; }
  out=$root/build/stub-size/$arch
  mkdir -p "$out"
  # The preset's own link command, writing a map and an image of our own instead of its outputs.
  link=$(ninja -C "$dir" -t commands bin/setup.exe | tail -1)
  case "$link" in *" -o bin/setup.exe "*) ;; *) echo "unexpected link command in $dir: $link" >&2; exit 1 ;; esac
  link=${link/ -o bin\/setup.exe / -o $out/setup.exe -Wl,-Map=$out/setup.map }
  link=$(sed 's/ -Wl,--out-implib,[^ ]*//' <<<"$link")
  (cd "$dir" && eval "$link")
  python3 - "$root" "$arch" "$out/setup.map" "$dir/bin/setup.exe" "$out/setup.exe" "$dir/bin/orv.dll" "$goal" "$top" "$why" <<'PY' || over=1
import os, re, subprocess, sys
from collections import defaultdict
root, arch, map_path, shipped, relinked, orv, goal, top, why = sys.argv[1:]
goal, top = int(goal), int(top)
lines = open(map_path, encoding="utf-8", errors="replace").read().split("\n")

def short(path):
    m = re.match(r"(.*?)\(([^()]*)\)$", path)
    if m:
        return os.path.basename(m.group(1)), m.group(2)
    return "(objects)", os.path.basename(path)

# Members pulled from archives, and by what: the map's first part.
pulled_by = {}
i = 0
if lines and lines[0].startswith("Archive member included"):
    i = 1
    while i < len(lines) and not lines[i].startswith(("Discarded input sections", "Memory Configuration")):
        if lines[i] and not lines[i].startswith(" ") and i + 1 < len(lines):
            m = re.match(r"\s+(\S.*?) \((.*)\)$", lines[i + 1])
            if m:
                pulled_by[lines[i].strip()] = (m.group(1), m.group(2))
                i += 2
                continue
        i += 1

# Input sections kept in the image: " .name 0xADDR 0xSIZE file", the name alone on its line when long.
start = next(n for n, l in enumerate(lines) if l.startswith("Linker script and memory map"))
by_obj = defaultdict(lambda: defaultdict(int))
by_lib = defaultdict(int)
out_sec = None
pending = None
kinds = (".text", ".rdata", ".eh_frame", ".data")
for l in lines[start:]:
    m = re.match(r"^(\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", l)
    if m or re.match(r"^\.\S+\s*$", l):
        out_sec = l.split()[0]
        pending = None
        continue
    if out_sec in (None, ".bss") or out_sec.startswith((".debug", ".zdebug", ".stab")):
        continue
    m = re.match(r"^ (\S+)\s*$", l)
    if m and not l.startswith(" *"):
        pending = m.group(1)
        continue
    m = re.match(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+) (\S.*)$", l)
    if not m or (m.group(1) is None and pending is None):
        pending = None
        continue
    name = m.group(1) or pending
    pending = None
    if name in ("*fill*", "COMMON") or name.startswith("*"):
        continue
    size = int(m.group(2), 16)
    if size == 0:
        continue
    lib, obj = short(m.group(3))
    kind = next((k for k in kinds if out_sec == k), "other")
    by_obj[(lib, obj)][kind] += size
    by_obj[(lib, obj)]["total"] += size
    by_lib[lib] += size

def kb(n):
    return f"{n / 1024:7.1f}"

size = os.path.getsize(shipped)
print(f"== {arch} setup.exe: {size:,} bytes, goal {goal:,} bytes: "
      + ("within the goal" if size <= goal else f"{size - goal:,} bytes over"))
if os.path.getsize(relinked) != size:
    print(f"   (the relinked image is {os.path.getsize(relinked):,} bytes: the build is not up to date)")
if os.path.exists(orv):
    print(f"   orv.dll beside it: {os.path.getsize(orv):,} bytes")
# The image's sections, from its section table.
dump = subprocess.run(["objdump", "-h", relinked], capture_output=True, text=True, check=True).stdout
secs = []
for l in dump.splitlines():
    f = l.split()
    if len(f) >= 7 and f[0].isdigit():
        secs.append(f"{f[1]} {int(f[2], 16) / 1024:.1f}")
print("   sections (KB): " + ", ".join(secs))
total = sum(by_lib.values())
print(f"-- by library (KB of {total / 1024:.1f} KB in input sections)")
for lib, n in sorted(by_lib.items(), key=lambda x: -x[1])[:top]:
    print(f"   {kb(n)}  {lib}")
# Our own objects by the source folder their file is in (object "name.cpp.obj" from "name.cpp").
folder_of = {}
for d, _, files in os.walk(os.path.join(root, "src")):
    for f in files:
        folder_of.setdefault(f + ".obj", os.path.relpath(d, root))
by_folder = defaultdict(int)
for (lib, obj), d in by_obj.items():
    if obj in folder_of:
        by_folder[folder_of[obj]] += d["total"]
print(f"-- our code by source folder (KB of {sum(by_folder.values()) / 1024:.1f} KB)")
for folder, n in sorted(by_folder.items(), key=lambda x: -x[1])[:top]:
    print(f"   {kb(n)}  {folder}")
print(f"-- by object file (KB): total   .text  .rdata .eh_frame  .data  other  object (library)")
for (lib, obj), d in sorted(by_obj.items(), key=lambda x: -x[1]["total"])[:top]:
    cols = "".join(kb(d[k]) for k in ("total",) + kinds + ("other",))
    print(f"   {cols}  {obj} ({lib})")
if why:
    hits = [m for m in pulled_by if why in m]
    print(f"-- why '{why}' is linked" + ("" if hits else ": no archive member of that name was pulled in"))
    for member in hits:
        chain, seen = [], set()
        cur = member
        while cur in pulled_by and cur not in seen:
            seen.add(cur)
            by, sym = pulled_by[cur]
            chain.append(f"{'/'.join(short(cur))} <- {'/'.join(short(by))} ({sym})")
            cur = by
        print("   " + "\n     ".join(chain))
sys.exit(1 if size > goal else 0)
PY
  echo
done
[ "$check" = 1 ] && [ "$over" = 1 ] && exit 1
exit 0
