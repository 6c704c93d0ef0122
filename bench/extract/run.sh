#!/usr/bin/env bash
# Extraction benchmark: orv-extract on one thread (-t 1) and on every core against 7-Zip's
# own extraction, single-threaded (`7zz x -mmt=1`) and multi-threaded (`7zz x`), on the same
# archives in the same run. Only an archive whose LZMA2 streams are cut into blocks (as
# orvpack packs a setup resource) decodes on several threads.
#   bench/extract/run.sh [RUNS]      (default 5 runs each)
# Builds (once, cached in build/bench/extract) a mixed corpus of about 215 MB from files
# present on every Debian machine: text (documentation, sources), executables and
# libraries, already-compressed data; packs it twice: with `7zz a -m0=lzma2 -mx=5`, and by
# orvpack as it packs a setup resource (7-Zip's defaults). 7zz puts the executables into a
# block of their own behind its executable filter either way; the methods are printed. For
# each archive it checks that our output is byte-identical to 7-Zip's and prints medians,
# peak memory and the ratios; then the per-method table of methods.sh (every method 7-Zip
# writes, on a smaller corpus).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/take.sh"
runs=${1:-5}
work=$root/build/bench/extract
ours=$root/build/host/bin/orv-extract
orvpack=$root/build/host/bin/orvpack
for f in "$ours" "$orvpack" "$root/build/win64/bin/setup.exe" "$root/build/win64/bin/orv.dll"; do
  [ -f "$f" ] || { echo "$f is missing: build first (make)"; exit 1; }
done
mkdir -p "$work"

corpus=$work/corpus
if [ ! -f "$work/corpus.done" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
  take_files "$corpus" text 90 /usr/share/doc /usr/lib/python3 /usr/include /usr/share/perl /usr/share/man -not -name '*.gz'
  take_files "$corpus" exe 110 /usr/bin /usr/lib/x86_64-linux-gnu /usr/libexec -name '*' -not -name '*.a'
  take_files "$corpus" packed 50 /usr/share -name '*.gz' -o -name '*.png' -o -name '*.jpg' -o -name '*.xz' -o -name '*.bz2'
  touch "$work/corpus.done"
fi
archive=$work/corpus.7z
if [ ! -f "$archive" ]; then
  (cd "$corpus" && 7zz a -m0=lzma2 -mx=5 "$archive" . >/dev/null)
fi
# The resource of a package laid out by orvpack (a script that only ends, no installer).
resource=$work/corpus-orvpack.7z
if [ ! -f "$resource" ]; then
  pkg=$work/orvpack-package
  rm -rf "$pkg"
  printf 'title: Extraction Bench\nstatement: Terminate Install\n' > "$work/end.src"
  "$orvpack" assemble --stub "$root/build/win64/bin/setup.exe" --orv "$root/build/win64/bin/orv.dll" \
    --out "$pkg" --base setup --source "$work/end.src" --res-dir "$corpus" --no-msi >/dev/null
  mv "$pkg/setup.res" "$resource"
  rm -rf "$pkg"
fi
methods() {
  7zz l -slt "$1" | sed -n 's/^Method = //p' | grep . | sort | uniq -c |
  awk '{ n = $1; sub(/^ *[0-9]+ /, ""); printf "%s%s x%s", sep, $0, n; sep = ", " }'
}
echo "corpus: $(du -sm "$corpus" | cut -f1) MB in $(find "$corpus" -type f | wc -l) files"

python3 - "$runs" "$work" "$ours" "$archive" "7zz a -m0=lzma2 -mx=5" "$(methods "$archive")" \
  "$resource" "orvpack's setup resource" "$(methods "$resource")" <<'PY'
import os, shutil, statistics, subprocess, sys, time
runs, work, ours = int(sys.argv[1]), sys.argv[2], sys.argv[3]
archives = [sys.argv[i:i + 3] for i in range(4, len(sys.argv), 3)]
out = os.path.join(work, "out")
def run(cmd):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return elapsed, ru.ru_maxrss / 1024.0
for archive, how, methods in archives:
    print(f"== {os.path.basename(archive)}: {os.path.getsize(archive) // 1048576} MB, {how} (files by method: {methods})")
    first, _, first_methods = archives[0]
    if archive != first and os.path.getsize(archive) == os.path.getsize(first) and methods == first_methods:
        print(f"   (the same size and methods as {os.path.basename(first)}: 7zz applies its executable filter there too)")
    tools = {
        "orv-extract -t 1": [ours, "-t", "1", archive, out],
        "orv-extract": [ours, archive, out],
        "7zz x -mmt=1": ["7zz", "x", "-mmt=1", "-y", "-bd", "-o" + out, archive],
        "7zz x": ["7zz", "x", "-y", "-bd", "-o" + out, archive],
    }
    # Correctness first: our tree must equal 7-Zip's.
    run(tools["7zz x -mmt=1"]); os.rename(out, out + ".ref")
    run(tools["orv-extract"])
    same = subprocess.run(["diff", "-r", "-q", out + ".ref", out], stdout=subprocess.DEVNULL).returncode == 0
    shutil.rmtree(out + ".ref", ignore_errors=True)
    print("output identical to 7zz:", "yes" if same else "NO")
    res = {k: [] for k in tools}
    mem = {k: 0.0 for k in tools}
    for i in range(runs):            # interleaved, so that all see the same machine state
        for k, cmd in tools.items():
            t, m = run(cmd)
            res[k].append(t); mem[k] = max(mem[k], m)
    for k in tools:
        print(f"{k:17s} median {statistics.median(res[k]):6.2f} s  (runs: {' '.join(f'{x:.2f}' for x in res[k])})  peak RSS {mem[k]:6.1f} MB")
    med = {k: statistics.median(v) for k, v in res.items()}
    print(f"ratio orv-extract -t 1 / 7zz x -mmt=1: {med['orv-extract -t 1'] / med['7zz x -mmt=1']:.3f} (goal <= 1.00)")
    print(f"ratio orv-extract ({os.cpu_count()} threads) / 7zz x -mmt=1: {med['orv-extract'] / med['7zz x -mmt=1']:.3f} (goal with two threads <= 0.60)")
    print(f"ratio orv-extract / 7zz x (multi-threaded): {med['orv-extract'] / med['7zz x']:.3f}")
    shutil.rmtree(out, ignore_errors=True)
PY

# Every method 7-Zip writes, one thread against 7zz's one thread (and BZip2 on two).
echo "== per method"
bash "$here/methods.sh" "$runs"
