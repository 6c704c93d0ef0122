#!/usr/bin/env bash
# Where the stub's bytes go: links both setup.exe images again with a link map and prints the
# largest contributors by object file and by library, the image's sections, and the file size
# against its goal.
#   tools/stub-size.sh [--top N] [--why MEMBER] [--dead] [--check] [--no-build]
# --top N       rows per table (default 25)
# --why MEMBER  also print, for each stub, the chain of archive members that pulled MEMBER in
#               (a substring of the member's name, e.g. cow-string-inst or mingw_vfprintf)
# --dead        also link each stub once more with a linker script that does not keep the
#               unwind tables whole, and print the code and data that section collection then
#               removes (by object: bytes nobody can reach, with their unwind entries), and
#               the floor it implies: the image with every such byte gone, with and without
#               unwind tables. That image is for measuring only (see below); it is never shipped.
# --check       exit 1 when a stub is over its goal
# --no-build    use build/win32 and build/win64 as they are (default: build the setup target)
# The relink uses the objects and the link command of the preset builds (ninja -t commands)
# and writes into build/stub-size/ARCH/; the shipped images in build/*/bin are not touched.
# Sizes by object are the sizes of the input sections the link kept (code, data, unwind
# tables), before the image's file alignment; .bss is in the section table only, and the
# base relocations the linker makes (.reloc) show as its "dll stuff".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
top=25 why= dead=0 check=0 build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --top) top=${2:?--top needs a number}; shift 2 ;;
    --why) why=${2:?--why needs a member name}; shift 2 ;;
    --dead) dead=1; shift ;;
    --check) check=1; shift ;;
    --no-build) build=0; shift ;;
    *) echo "usage: tools/stub-size.sh [--top N] [--why MEMBER] [--dead] [--check] [--no-build]" >&2; exit 2 ;;
  esac
done
[[ "$top" =~ ^[1-9][0-9]*$ ]] || { echo "--top must be a positive number, not '$top'" >&2; exit 2; }

# dead_code ARCH DIR OUT LINK: the --dead report for one stub.
# The linker's default script keeps every unwind table (KEEP), and each table refers to every
# function of its object, so --gc-sections can drop no function of a linked object. Linked
# once more with that script minus the KEEPs (the preset's link command otherwise as it is),
# the collection removes what nothing reaches from the entry point; its --print-gc-sections
# list, with the sizes of those sections in the objects, is the dead code and data.
# - x86 (.eh_frame, DWARF tables): without KEEP the tables go entirely, so that image is the
#   floor without unwind tables (exceptions could not unwind through it).
# - x64 (.pdata/.xdata, one pair per function beside its code): the linker keeps these
#   sections whatever the script says but does not follow their references when it collects,
#   so the personality routines they name would be dropped and the link fails with
#   "relocation truncated to fit ... __gxx_personality_seh0 defined in *UND*"; -u for the
#   two routines makes it link. Its .pdata/.xdata still hold the entries of removed code (they
#   point nowhere), so that image is not runnable either; its floor without unwind tables is
#   the image less those two sections.
# In both, the floor with unwind tables for the live code only is the shipped image less the
# dead sections and the unwind entries of the dead functions (x86: each dead function's FDE,
# from the object's .eh_frame relocations; x64: the .pdata$F/.xdata$F beside each dead .text$F).
# Sizes are the sections' own, before alignment; .gcc_except_table is counted as live.
dead_code() {
  local arch=$1 dir=$2 out=$3 link=$4
  local cxx=${link#*&& }; cxx=${cxx%% *}
  local ld; ld=$("$cxx" -print-prog-name=ld)
  "$ld" --verbose | sed -n '/^=====/,/^=====/p' | sed '1d;$d' |
    sed -E 's/KEEP *\((\*\((\.eh_frame\*|\.gcc_except_table|\.pdata\*|\.xdata\*)\))\)/\1/' >"$out/no-keep.x"
  local extra="-Wl,-T,$out/no-keep.x -Wl,--print-gc-sections -Wl,-Map=$out/dead.map"
  [ "$arch" = x64 ] && extra+=" -Wl,-u,__gxx_personality_seh0 -Wl,-u,__C_specific_handler"
  (cd "$dir" && eval "${link/ -o bin\/setup.exe / -o $out/dead.exe $extra }" 2>"$out/gc.txt") ||
    { echo "the link without kept unwind tables failed ($out/gc.txt):" >&2; grep -v "removing unused" "$out/gc.txt" | head -5 >&2; return 1; }
  python3 - "$root" "$arch" "$dir" "$out" "$dir/bin/setup.exe" "$top" <<'PY'
import os, re, subprocess, sys
from collections import defaultdict
root, arch, d, out, shipped, top = sys.argv[1:]
top = int(top)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(root, "tools"))
from link_map import placed_sections

def kept(map_path):
    # The input sections a link map places in the image: {(file, section): [sizes]}.
    found = defaultdict(list)
    for _, name, size, f in placed_sections(map_path):
        found[(f, name)].append(size)
    return found

# Dead: placed in the shipped image, not in the image linked without kept unwind tables.
before, after = kept(os.path.join(out, "setup.map")), kept(os.path.join(out, "dead.map"))
unwind = (".eh_frame", ".gcc_except_table", ".pdata", ".xdata")
rows = defaultdict(lambda: defaultdict(int))
dead_text = defaultdict(set)
for (f, sec), sizes in before.items():
    if sec.startswith(unwind) or sec.startswith(".bss"):
        continue
    n = sum(sizes) - sum(after.get((f, sec), []))
    if n > 0:
        rows[f][".text" if sec.startswith(".text") else "data"] += n
        if sec.startswith(".text") and (f, sec) not in after:
            dead_text[f].add(sec)

def split(name):
    m = re.match(r"(.*?)\(([^()]*)\)$", name)
    return (m.group(1), m.group(2)) if m else (name, None)

def dump(path, *args):
    # objdump over an object or a whole archive: {member or None: its output lines}
    text = subprocess.run(["objdump", *args, path], cwd=d, capture_output=True, text=True).stdout
    parts, cur = defaultdict(list), None
    for l in text.splitlines():
        m = re.match(r"^(\S+):\s+file format ", l)
        if m:
            cur = m.group(1) if path.endswith(".a") else None
            continue
        parts[cur].append(l)
    return parts

# The unwind entries of the dead functions.
if arch == "x86":
    # Each object's .eh_frame holds one FDE per function; its initial location (8 bytes in)
    # is relocated against the function's section. A COMDAT function has its own .eh_frame$F.
    for path in sorted({split(f)[0] for f in dead_text}):
        relocs = dump(path, "-r", "-j", ".eh_frame")
        for member, lines in dump(path, "--dwarf=frames").items():
            f = f"{path}({member})" if member else path
            if f not in dead_text:
                continue
            at = {}
            for l in relocs.get(member, []):
                m = re.match(r"^([0-9a-f]{8})\s+\S+\s+(\S+)", l)
                if m:
                    at[int(m.group(1), 16)] = m.group(2)
            inside = False
            for l in lines:
                m = re.match(r"^Contents of the (\S+) section:", l)
                if m:
                    inside = m.group(1) == ".eh_frame"
                    continue
                m = re.match(r"^([0-9a-f]{8}) ([0-9a-f]{8}) [0-9a-f]{8} FDE ", l)
                if inside and m and at.get(int(m.group(1), 16) + 8) in dead_text[f]:
                    rows[f]["unwind"] += int(m.group(2), 16) + 4
for f, secs in dead_text.items():
    for sec in secs:
        for u in ((".eh_frame",) if arch == "x86" else (".pdata", ".xdata")):
            rows[f]["unwind"] += sum(before.get((f, u + sec[len(".text"):]), []))

total = defaultdict(int)
for r in rows.values():
    r["total"] = r[".text"] + r["data"] + r["unwind"]
    for k, v in r.items():
        total[k] += v

def kb(n):
    return f"{n / 1024:7.1f}"

dead_exe = os.path.join(out, "dead.exe")
size, image = os.path.getsize(shipped), os.path.getsize(dead_exe)
print(f"-- dead code and data: {sum(len(v) for v in dead_text.values()):,} functions nothing reaches; "
      f"{total['.text']:,} bytes of code, {total['data']:,} of data, {total['unwind']:,} of their unwind entries")
print("   by object (KB): total   .text   data unwind  object (library)")
for f, r in sorted(rows.items(), key=lambda x: -x[1]["total"])[:top]:
    path, member = split(f)
    print(f"   {kb(r['total'])}{kb(r['.text'])}{kb(r['data'])}{kb(r['unwind'])}  "
          + (f"{member} ({os.path.basename(path)})" if member else f"{os.path.basename(path)} ((objects))"))
if arch == "x86":
    bare = image
else:
    # The image less its .pdata and .xdata, each rounded to the file alignment.
    hdr = subprocess.run(["objdump", "-h", "-p", dead_exe], capture_output=True, text=True, check=True).stdout
    align = int(re.search(r"FileAlignment\s+([0-9a-f]+)", hdr).group(1), 16)
    bare = image - sum(-(-int(m.group(2), 16) // align) * align
                       for m in re.finditer(r"^\s*\d+\s+(\.pdata|\.xdata)\s+([0-9a-f]+)", hdr, re.M))
print(f"-- floor: about {size - total['total']:,} bytes with unwind tables for the live code only "
      f"(the shipped {size:,} less the dead bytes above); {bare:,} bytes of live code and data without unwind tables")
print(f"   (measuring image {dead_exe}: {image:,} bytes, not runnable)")
PY
}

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
  link=$(sed 's/ -Wl,--out-implib,[^ ]*//' <<<"$link")
  (cd "$dir" && eval "${link/ -o bin\/setup.exe / -o $out/setup.exe -Wl,-Map=$out/setup.map }")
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

# Input sections kept in the image, by object and library.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(root, "tools"))
from link_map import placed_sections
by_obj = defaultdict(lambda: defaultdict(int))
by_lib = defaultdict(int)
kinds = (".text", ".rdata", ".eh_frame", ".data")
for out_sec, name, size, f in placed_sections(map_path):
    if out_sec in (None, ".bss") or out_sec.startswith((".debug", ".zdebug", ".stab")):
        continue
    lib, obj = short(f)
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
  [ "$dead" = 1 ] && dead_code "$arch" "$dir" "$out" "$link"
  echo
done
[ "$check" = 1 ] && [ "$over" = 1 ] && exit 1
exit 0
