#!/usr/bin/env bash
# Start-up benchmark: a silent run of our x64 setup against a silent run of an installer made
# with makensis carrying the same files, both under the same 64-bit Wine prefix.
#   bench/startup/run.sh [RUNS] [SIZE_MB]      (default 5 runs, 137 MB; or STARTUP_RUNS, STARTUP_MB)
# The payload (about 137 MB in about 1,240 files at the default size: text, executables and
# libraries, already-compressed data, from files on every Debian machine) is made once and
# cached in build/bench/startup, one folder per size.
#
# Both sides do the same work: unpack every file into a fresh folder below the prefix's
# temporary folder, run nothing, remove the folder and exit.
# - ours: a package laid out by orvpack (its default setup resource: a solid 7-Zip archive,
#   LZMA2 with the executable filter where 7-Zip picks it) whose script only ends; run with
#   /s, it unpacks the resource into its support folder TEMP\orvN, runs the script and
#   removes the folder. A failed extraction ends with 1603, so exit code 0 plus a
#   temporary folder left as it was is a run that extracted everything and cleaned up.
# - the peer: one installer (target amd64-unicode, SetCompressor /SOLID lzma) that, run
#   with /S, unpacks the files into TEMP\peerbench, checks its error flag and two of the
#   files, removes the folder and exits with 0 (2 when a check fails). Its warm-up run is
#   given /KEEP and its tree is compared with the payload.
# Each side is warmed once, then the runs are paired (ours, peer; the next pair the other way
# round), each checked as it ends; the script prints both medians and the ratio ours/peer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-${STARTUP_RUNS:-5}}
size_mb=${2:-${STARTUP_MB:-137}}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
[[ "$size_mb" =~ ^[1-9][0-9]*$ ]] || { echo "SIZE_MB must be a positive number, not '$size_mb'" >&2; exit 2; }
for f in dist/x64/setup.exe dist/x64/orv.dll dist/x86/setup.exe dist/x86/orv.dll dist/orvpack; do
  [ -f "$root/$f" ] || { echo "$f is missing: build first (make)" >&2; exit 1; }
done
command -v makensis >/dev/null || { echo "makensis is missing: bash tools/install-deps.sh --bench" >&2; exit 1; }

work=$root/build/bench/startup
mkdir -p "$work"

# The payload, scaled from the default mix: limits in MB and in files for each kind.
payload=$work/payload-${size_mb}mb
if [ ! -f "$payload.done" ]; then
  rm -rf "$payload"
  mkdir -p "$payload"
  # take FOLDER LIMIT_MB LIMIT_FILES FIND-ARGS...: regular files in a stable (path) order
  # until either limit would be passed, each limit scaled to the asked size.
  take() {
    local dest=$1 limit=$(( $2 * 1048576 * size_mb / 137 )) files=$(( ($3 * size_mb + 136) / 137 )); shift 3
    mkdir -p "$payload/$dest"
    find "$@" -type f -printf '%s\t%p\n' 2>/dev/null | sort -t$'\t' -k2 |
      awk -F'\t' -v lim="$limit" -v max="$files" '{ if (s + $1 > lim || n >= max) exit; s += $1; n++; print $2 }' |
      while IFS= read -r f; do cp --parents "$f" "$payload/$dest/" 2>/dev/null || true; done || true
  }
  take text 62 620 /usr/share/doc /usr/lib/python3 /usr/include /usr/share/perl /usr/share/man -size +48k -not -name '*.gz'
  take exe 52 420 /usr/bin /usr/lib/x86_64-linux-gnu /usr/libexec -size +16k -size -1024k -not -name '*.a'
  take packed 24 200 /usr/share -size +16k '(' -name '*.gz' -o -name '*.png' -o -name '*.jpg' -o -name '*.xz' -o -name '*.bz2' ')'
  touch "$payload.done"
fi
payload_files=$(find "$payload" -type f | wc -l)
echo "payload: $(( $(du -sb "$payload" | cut -f1) / 1048576 )) MB in $payload_files files ($payload)"

# The architectures timed: x64 everywhere, x86 where the machine runs 32-bit code.
arches=(x64)
if "$root/tools/runs-32bit-code.sh"; then
  arches+=(x86)
else
  echo "x86 pair: not timed, this machine cannot run 32-bit x86 code (tools/runs-32bit-code.sh)"
fi

cat > "$work/end.src" <<'EOF'
product-code: {6A0D3B2C-4E5F-4A71-8B92-C3D4E5F60718}
revision-code: {7B1E4C3D-5F60-4B82-9CA3-D4E5F6071829}
title: Start-up Bench
publisher: Bench Makers
statement: Terminate Install
EOF
first=$(cd "$payload" && find . -type f | sort | awk 'NR == 1' | sed 's|^\./||; s|/|\\|g')
last=$(cd "$payload" && find . -type f | sort | tail -1 | sed 's|^\./||; s|/|\\|g')
res_cache=$work/ours-${size_mb}mb.res

# Our package for one architecture (its setup.exe on standard output). The resource is made
# by orvpack once per size and reused, so that a new stub only needs the package laid out again.
ours_package() {
  local arch=$1 ours=$work/ours-$1-${size_mb}mb methods
  local res_args=(--res-dir "$payload")
  [ -f "$res_cache" ] && res_args=(--res "$res_cache")
  rm -rf "$ours"
  # The installer package is only laid beside the stub (the script never runs it).
  (cd "$root/samples/demo" && "$root/dist/orvpack" assemble --stub "$root/dist/$arch/setup.exe" \
    --orv "$root/dist/$arch/orv.dll" --out "$ours" --base setup --source "$work/end.src" \
    "${res_args[@]}" --wxs "$root/samples/demo/product.wxs" >/dev/null)
  [ -f "$res_cache" ] || cp "$ours/setup.res" "$res_cache"
  methods=$(7zz l -slt "$ours/setup.res" | sed -n 's/^Method = //p' | grep . | sort | uniq -c |
    awk '{ n = $1; sub(/^ *[0-9]+ /, ""); printf "%s%s x%s", sep, $0, n; sep = ", " }')
  echo "ours $arch: $(( $(stat -c %s "$ours/setup.res") / 1048576 )) MB setup resource (files by method: $methods), package $(( $(du -sb "$ours" | cut -f1) / 1048576 )) MB" >&2
  echo "$ours/setup.exe"
}

# The peer for one makensis target (its installer on standard output): rebuilt when its
# script changes.
peer_installer() {
  local target=$1 peer=$work/peer-$1-${size_mb}mb nsi
  nsi=$(cat <<EOF
Unicode true
Target $target
SetCompressor /SOLID lzma
Name "Start-up Bench"
OutFile "$peer/peer-setup.exe"
RequestExecutionLevel user
InstallDir "\$TEMP\\peerbench"
!include FileFunc.nsh
Section
  ClearErrors
  SetOutPath "\$INSTDIR"
  File /r "$payload/*"
  IfErrors failed
  IfFileExists "\$INSTDIR\\$first" 0 failed
  IfFileExists "\$INSTDIR\\$last" 0 failed
  \${GetParameters} \$0
  ClearErrors
  \${GetOptions} \$0 "/KEEP" \$1
  IfErrors 0 done
  SetOutPath "\$TEMP"
  RMDir /r "\$INSTDIR"
  Goto done
failed:
  SetErrorLevel 2
  Abort
done:
SectionEnd
EOF
)
  if [ ! -f "$peer/peer-setup.exe" ] || [ "$(cat "$peer/peer.nsi" 2>/dev/null)" != "$nsi" ]; then
    rm -rf "$peer"
    mkdir -p "$peer"
    printf '%s\n' "$nsi" > "$peer/peer.nsi.new"
    makensis -V1 "$peer/peer.nsi.new" >&2
    mv "$peer/peer.nsi.new" "$peer/peer.nsi"
  fi
  echo "peer $target: $(( $(stat -c %s "$peer/peer-setup.exe") / 1048576 )) MB installer (makensis $(makensis -VERSION), $target, SetCompressor /SOLID lzma)" >&2
  echo "$peer/peer-setup.exe"
}

# The peer's bare stub, two ways: the exe header file makensis starts from, and the whole
# installer that an empty script (one empty section) gives.
empty=$work/peer-empty
mkdir -p "$empty"
printf 'Unicode true\nTarget amd64-unicode\nSetCompressor /SOLID lzma\nOutFile "%s"\nRequestExecutionLevel user\nSection\nSectionEnd\n' \
  "$empty/empty.exe" > "$empty/empty.nsi"
makensis -V1 "$empty/empty.nsi"
stubs=/usr/share/nsis/Stubs
echo "stub sizes (bytes):"
printf '  %-60s %9s\n' "ours x86 dist/x86/setup.exe" "$(stat -c %s "$root/dist/x86/setup.exe")" \
  "ours x64 dist/x64/setup.exe" "$(stat -c %s "$root/dist/x64/setup.exe")" \
  "ours x86 dist/x86/orv.dll (companion)" "$(stat -c %s "$root/dist/x86/orv.dll")" \
  "ours x64 dist/x64/orv.dll (companion)" "$(stat -c %s "$root/dist/x64/orv.dll")" \
  "peer exe header $stubs/lzma_solid-x86-unicode" "$(stat -c %s "$stubs/lzma_solid-x86-unicode")" \
  "peer exe header $stubs/lzma_solid-amd64-unicode" "$(stat -c %s "$stubs/lzma_solid-amd64-unicode")" \
  "peer amd64 installer of an empty script" "$(stat -c %s "$empty/empty.exe")"

wine_run=$root/tests/wine/wine-run
summary=()
for arch in "${arches[@]}"; do
  case "$arch" in
    x64) target=amd64-unicode loader=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64 winearch=win64 ;;
    x86) target=x86-unicode loader=/usr/lib/wine/wine server=/usr/lib/wine/wineserver32 winearch=win32 ;;
  esac
  echo "== $arch pair: our $arch stub against the $target peer, in a $winearch prefix"
  ours=$(ours_package "$arch")
  peer=$(peer_installer "$target")
  # The prefix, its display and its persistent wineserver, as the Wine tests have them.
  export WINE_TEST_ARCH=$arch
  DISPLAY=$("$wine_run" --print-display)
  export DISPLAY
  line=$(python3 - "$runs" "$root" "$ours" "$peer" "$payload" "$wine_run" "$arch" "$loader" "$server" "$winearch" <<'PY'
import filecmp, os, shutil, statistics, subprocess, sys, time
runs, root, ours, peer, payload, wine_run, arch, loader, server, winearch = int(sys.argv[1]), *sys.argv[2:]
prefix = os.path.join(root, "build", "wine-prefix-" + arch)
temp = os.path.join(prefix, "drive_c", "users", os.environ.get("USER") or "root", "Temp")
peer_dir = os.path.join(temp, "peerbench")

def fail(text):
    sys.exit("bench/startup: " + text)

# Warm-up and check of each side through wine-run: it creates the prefix when missing and
# leaves its wineserver running (-p), which the timed runs below reuse.
def warm(cmd):
    rc = subprocess.run([wine_run, "--timeout", "900", *cmd], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode
    if rc != 0:
        fail(f"warm-up of {os.path.basename(cmd[0])} exited with {rc}")

def listing():
    try:
        return set(os.listdir(temp))
    except FileNotFoundError:
        return set()

def same_tree(a, b):
    cmp = filecmp.dircmp(a, b)
    if cmp.left_only or cmp.right_only or cmp.funny_files:
        return False
    if filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)[1:] != ([], []):
        return False
    return all(same_tree(os.path.join(a, d), os.path.join(b, d)) for d in cmp.common_dirs)

shutil.rmtree(peer_dir, ignore_errors=True)
before = listing()
warm([ours, "/s"])
if listing() != before:
    fail(f"our warm-up left {sorted(listing() - before)} in {temp}")
warm([peer, "/S", "/KEEP"])
if not same_tree(payload, peer_dir):
    fail(f"the peer's tree in {peer_dir} differs from the payload")
shutil.rmtree(peer_dir)

# The timed runs call the loader directly, in wine-run's environment.
env = dict(os.environ, WINEPREFIX=prefix, WINEARCH=winearch, WINEDEBUG="-all", WINELOADER=loader,
           WINESERVER=server, WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml="))
if not os.access(env["WINESERVER"], os.X_OK):
    env["WINESERVER"] = "/usr/lib/wine/wineserver"

def timed(name, cmd):
    before = listing()
    t = time.perf_counter()
    p = subprocess.Popen([loader, *cmd], env=env, cwd=os.path.dirname(cmd[0]),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t
    rc = os.waitstatus_to_exitcode(status)
    if rc != 0:
        fail(f"{name} run exited with {rc}")
    if listing() != before:
        fail(f"{name} run left {sorted(listing() - before)} in {temp}")
    return elapsed

sides = {"ours (/s)": [ours, "/s"], "peer (/S)": [peer, "/S"]}
times = {k: [] for k in sides}
order = list(sides)
for i in range(runs):
    for k in (order if i % 2 == 0 else order[::-1]):
        times[k].append(timed(k, sides[k]))
for k in sides:
    print(f"{arch} {k:10s} median {statistics.median(times[k]):6.2f} s  (runs: {' '.join(f'{x:.2f}' for x in times[k])})",
          file=sys.stderr)
pairs = [a / b for a, b in zip(times["ours (/s)"], times["peer (/S)"])]
ratio = statistics.median(times["ours (/s)"]) / statistics.median(times["peer (/S)"])
print(f"{arch} ratio ours / peer: {ratio:.3f} (goal <= 0.40); per pair: {' '.join(f'{x:.2f}' for x in pairs)}",
      file=sys.stderr)
print(f"{arch}: ours {statistics.median(times['ours (/s)']):.2f} s, peer {statistics.median(times['peer (/S)']):.2f} s, ratio {ratio:.3f}")
PY
) || exit 1
  summary+=("$line")
done
echo "== start-up, ours / peer (goal <= 0.40 for each):"
printf '  %s\n' "${summary[@]}"
