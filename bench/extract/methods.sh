#!/usr/bin/env bash
# Per-method extraction benchmark: one corpus packed by 7zz with each method, each archive
# extracted by `orv-extract -t 1` and by `7zz x -mmt=1` in the same run (interleaved), and
# BZip2 also by `orv-extract -t 2`, since its blocks decode on several threads.
#   bench/extract/methods.sh [RUNS] [SIZE_MB]      (default 5 runs, a corpus of 40 MB)
# The corpus (text and executables from the system, cached in build/bench/methods) is the
# same for every method; every output is compared with 7-Zip's before timing. Goals against
# `7zz x -mmt=1`: at most 1.00 on one thread; BZip2 on two threads at most 0.60.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/take.sh"
runs=${1:-5}
size_mb=${2:-40}
work=$root/build/bench/methods
ours=$root/build/host/bin/orv-extract
[ -x "$ours" ] || { echo "$ours is missing: build first (make host)"; exit 1; }
mkdir -p "$work"

corpus=$work/corpus-$size_mb
if [ ! -f "$corpus.done" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
  take_files "$corpus" text $(( size_mb * 6 / 10 )) /usr/share/doc /usr/lib/python3 /usr/include /usr/share/perl -not -name '*.gz'
  take_files "$corpus" exe $(( size_mb * 4 / 10 )) /usr/bin /usr/lib/x86_64-linux-gnu -not -name '*.a'
  touch "$corpus.done"
fi
echo "corpus: $(du -sm "$corpus" | cut -f1) MB in $(find "$corpus" -type f | wc -l) files"

# name, 7zz switches
methods=(
  "LZMA:-m0=lzma -mx=5"
  "LZMA2:-m0=lzma2 -mx=5"
  "PPMd:-m0=PPMd -mx=5"
  "Deflate:-m0=Deflate -mx=5"
  "Deflate64:-m0=Deflate64 -mx=5"
  "BZip2:-m0=BZip2 -mx=5"
)
archives=()
for m in "${methods[@]}"; do
  name=${m%%:*}
  sw=${m#*:}
  a=$work/$name-$size_mb.7z
  if [ ! -f "$a" ]; then
    # shellcheck disable=SC2086
    (cd "$corpus" && 7zz a -bd $sw "$a.tmp" . >/dev/null && mv "$a.tmp" "$a")
  fi
  archives+=("$name" "$a")
done

python3 - "$runs" "$work" "$ours" "${archives[@]}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
runs, work, ours = int(sys.argv[1]), sys.argv[2], sys.argv[3]
archives = [sys.argv[i:i + 2] for i in range(4, len(sys.argv), 2)]
out = os.path.join(work, "out")
def run(cmd):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
    _, status, _ = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return time.perf_counter() - t
rows = []
for name, archive in archives:
    tools = {"orv-extract -t 1": [ours, "-t", "1", archive, out],
             "7zz x -mmt=1": ["7zz", "x", "-mmt=1", "-y", "-bd", "-o" + out, archive]}
    if name == "BZip2":
        tools["orv-extract -t 2"] = [ours, "-t", "2", archive, out]
    run(tools["7zz x -mmt=1"]); os.rename(out, out + ".ref")
    run(tools["orv-extract -t 1"])
    same = subprocess.run(["diff", "-r", "-q", out + ".ref", out], stdout=subprocess.DEVNULL).returncode == 0
    shutil.rmtree(out + ".ref", ignore_errors=True)
    times = {k: [] for k in tools}
    for _ in range(runs):
        for k, cmd in tools.items():
            times[k].append(run(cmd))
    med = {k: statistics.median(v) for k, v in times.items()}
    rows.append((name, os.path.getsize(archive) / 1048576, same, med, times))
    shutil.rmtree(out, ignore_errors=True)
print(f"{'method':10s} {'packed':>8s} {'same':>5s} {'orv -t 1':>9s} {'7zz -mmt=1':>11s} {'ratio':>6s}   {'orv -t 2':>9s} {'ratio':>6s}")
for name, mb, same, med, times in rows:
    line = (f"{name:10s} {mb:6.1f} MB {'yes' if same else 'NO':>5s} {med['orv-extract -t 1']:8.2f}s "
            f"{med['7zz x -mmt=1']:10.2f}s {med['orv-extract -t 1'] / med['7zz x -mmt=1']:6.3f}")
    if "orv-extract -t 2" in med:
        line += f"   {med['orv-extract -t 2']:8.2f}s {med['orv-extract -t 2'] / med['7zz x -mmt=1']:6.3f}"
    print(line)
print(f"medians of {runs} interleaved runs; goals: ratio on one thread <= 1.00, BZip2 on two threads <= 0.60")
PY
