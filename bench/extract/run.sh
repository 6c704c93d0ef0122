#!/usr/bin/env bash
# Extraction benchmark: orv-extract against 7-Zip's own single-threaded extraction
# (`7zz x -mmt=1`) on the same archive in the same run.
#   bench/extract/run.sh [RUNS]      (default 5 runs each)
# Builds (once, cached in build/bench/extract) a mixed corpus of about 215 MB from files
# present on every Debian machine: text (documentation, sources), executables and
# libraries, already-compressed data; packs it with `7zz a -m0=lzma2 -mx=5`; checks that
# our output is byte-identical to 7-Zip's; prints medians, the ratio and peak memory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-5}
work=$root/build/bench/extract
ours=$root/build/host/bin/orv-extract
[ -x "$ours" ] || { echo "build the host preset first (make)"; exit 1; }
mkdir -p "$work"

corpus=$work/corpus
if [ ! -f "$work/corpus.done" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
  # take FOLDER LIMIT_MB FIND-ARGS...: copies regular files in a stable order up to the limit.
  take() {
    local dest=$1 limit=$(( $2 * 1024 * 1024 )); shift 2
    mkdir -p "$corpus/$dest"
    find "$@" -type f -size +0 -printf '%s\t%p\n' 2>/dev/null | sort -t$'\t' -k2 |
      awk -F'\t' -v lim="$limit" '{ s += $1; if (s > lim) exit; print $2 }' |
      while IFS= read -r f; do cp --parents "$f" "$corpus/$dest/" 2>/dev/null || true; done || true
  }
  take text 90 /usr/share/doc /usr/lib/python3 /usr/include /usr/share/perl /usr/share/man -not -name '*.gz'
  take exe 110 /usr/bin /usr/lib/x86_64-linux-gnu /usr/libexec -name '*' -not -name '*.a'
  take packed 50 /usr/share -name '*.gz' -o -name '*.png' -o -name '*.jpg' -o -name '*.xz' -o -name '*.bz2'
  touch "$work/corpus.done"
fi
archive=$work/corpus.7z
if [ ! -f "$archive" ]; then
  (cd "$corpus" && 7zz a -m0=lzma2 -mx=5 "$archive" . >/dev/null)
fi
echo "corpus: $(du -sm "$corpus" | cut -f1) MB in $(find "$corpus" -type f | wc -l) files; archive: $(( $(stat -c %s "$archive") / 1048576 )) MB (7zz a -m0=lzma2 -mx=5)"

python3 - "$runs" "$archive" "$work" "$ours" <<'PY'
import os, shutil, statistics, subprocess, sys, time
runs, archive, work, ours = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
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
tools = {
    "orv-extract": [ours, archive, out],
    "7zz x -mmt=1": ["7zz", "x", "-mmt=1", "-y", "-bd", "-o" + out, archive],
}
# Correctness first: our tree must equal 7-Zip's.
run(tools["7zz x -mmt=1"]); os.rename(out, out + ".ref")
run(tools["orv-extract"])
same = subprocess.run(["diff", "-r", "-q", out + ".ref", out], stdout=subprocess.DEVNULL).returncode == 0
shutil.rmtree(out + ".ref", ignore_errors=True)
print("output identical to 7zz:", "yes" if same else "NO")
res = {k: [] for k in tools}
mem = {k: 0.0 for k in tools}
for i in range(runs):            # interleaved, so that both see the same machine state
    for k, cmd in tools.items():
        t, m = run(cmd)
        res[k].append(t); mem[k] = max(mem[k], m)
for k in tools:
    print(f"{k:14s} median {statistics.median(res[k]):6.2f} s  (runs: {' '.join(f'{x:.2f}' for x in res[k])})  peak RSS {mem[k]:6.1f} MB")
ratio = statistics.median(res["orv-extract"]) / statistics.median(res["7zz x -mmt=1"])
print(f"ratio orv-extract / 7zz -mmt=1: {ratio:.3f} (goal <= 1.10)")
shutil.rmtree(out, ignore_errors=True)
PY
