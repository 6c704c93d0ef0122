#!/usr/bin/env bash
# Installation benchmark: a silent run of our x64 setup whose script only applies the changes
# against `msiexec /i PACKAGE /qn` of the same installer package, both under the same 64-bit
# Wine prefix.
#   bench/install/run.sh [RUNS] [FILES]      (default 3 runs, 2,000 files; or INSTALL_RUNS, INSTALL_FILES)
# The package (built once with wixl by tests/wine/many-files-msi.sh and cached in
# build/bench/install) installs FILES files of 512 bytes, one component each, below
# "C:\Program Files (x86)\Install Bench".
#
# Both sides install the same package file: the peer is given the package our setup carries
# beside it (setup.msi).
# - ours: `setup.exe /s`; it unpacks its (empty) setup resource, runs its script (ALLUSERS
#   TRUE, as the package's per-machine scope has it for msiexec, and one "Apply Changes"), through which msi.dll installs the product, then keeps its own copy in the
#   Installation Information folder and registers it, as every installation does.
# - the peer: `msiexec /i setup.msi /qn`.
# Every timed run must exit with 0 and leave all FILES files installed. Between runs, untimed,
# `msiexec /x` removes the product, and our registration and kept copy go, so that every run
# is a first installation. Each side is warmed once, then the runs are paired (ours, peer;
# the next pair the other way round); the script prints both medians and the ratio ours/peer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-${INSTALL_RUNS:-3}}
files=${2:-${INSTALL_FILES:-2000}}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
[[ "$files" =~ ^[1-9][0-9]*$ ]] || { echo "FILES must be a positive number, not '$files'" >&2; exit 2; }
for f in dist/x64/setup.exe dist/x64/orv.dll dist/orvpack; do
  [ -f "$root/$f" ] || { echo "$f is missing: build first (make)" >&2; exit 1; }
done
command -v wixl >/dev/null || { echo "wixl is missing: bash tools/install-deps.sh" >&2; exit 1; }

work=$root/build/bench/install
mkdir -p "$work"
product='{8E1F2A3B-4C5D-4E6F-8A7B-9C0D1E2F3A4B}'
revision='{9F203B4C-5D6E-4F70-9B8C-0D1E2F3A4B5C}'
title='Install Bench'

bash "$root/tests/wine/many-files-msi.sh" "$work/msi-$files" "$files" 512 "$product" "$revision" "$title"
cat > "$work/install.src" <<EOF
product-code: $product
revision-code: $revision
title: $title
publisher: Bench Makers
statement: Set Variable
  | ALLUSERS
  | TRUE
statement: Apply Changes
  | progress
  | RESULT
  | TRUE
EOF
ours=$work/ours-$files
rm -rf "$ours"
"$root/dist/orvpack" assemble --stub "$root/dist/x64/setup.exe" --orv "$root/dist/x64/orv.dll" --out "$ours" \
  --base setup --source "$work/install.src" --msi "$work/msi-$files/product.msi" >/dev/null
echo "package: $files files of 512 bytes, one component each; setup.msi $(( $(stat -c %s "$ours/setup.msi") / 1024 )) KB (wixl $(wixl --version 2>/dev/null || echo '?'))"
echo "wine: $(/usr/lib/wine/wine64 --version)"

export WINE_TEST_ARCH=x64
wine_run=$root/tests/wine/wine-run
DISPLAY=$("$wine_run" --print-display)
export DISPLAY
python3 - "$runs" "$files" "$root" "$ours" "$wine_run" "$product" "$title" <<'PY'
import glob, os, shutil, statistics, subprocess, sys, time
runs, files = int(sys.argv[1]), int(sys.argv[2])
root, ours, wine_run, product, title = sys.argv[3:]
prefix = os.path.join(root, "build", "wine-prefix-x64")
drive = os.path.join(prefix, "drive_c")
target = os.path.join(drive, "Program Files (x86)", title)
package = "Z:" + os.path.join(ours, "setup.msi").replace("/", "\\")

def fail(text):
    sys.exit("bench/install: " + text)

def wine(args, timeout=600):
    # Through wine-run: it creates the prefix when missing and keeps its wineserver running.
    return subprocess.run([wine_run, "--timeout", str(timeout), *args], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode

def installed_files():
    return sum(len(names) for _, _, names in os.walk(target))

def reset():
    wine(["msiexec", "/x", product, "/qn"])
    for key in (f"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{title}",
                f"HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{title}",
                f"HKLM\\SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\{product}",
                f"HKCU\\SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\{product}"):
        wine(["reg", "delete", key, "/f"])
    for kept in glob.glob(os.path.join(drive, "users", "*", "*", "Brenmoor", "Installation Information", product)) + \
                glob.glob(os.path.join(drive, "users", "*", "*", "*", "Brenmoor", "Installation Information", product)):
        shutil.rmtree(kept)
    shutil.rmtree(target, ignore_errors=True)

def check(name):
    n = installed_files()
    if n != files:
        fail(f"{name} left {n} files in {target}, not {files}")

# The timed runs call the 64-bit loader directly, in wine-run's environment.
env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
           WINELOADER="/usr/lib/wine/wine64", WINESERVER="/usr/lib/wine/wineserver64",
           WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml="))
if not os.access(env["WINESERVER"], os.X_OK):
    env["WINESERVER"] = "/usr/lib/wine/wineserver"

def timed(name, cmd):
    reset()
    t = time.perf_counter()
    p = subprocess.Popen(["/usr/lib/wine/wine64", *cmd], env=env, cwd=ours,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t
    rc = os.waitstatus_to_exitcode(status)
    if rc != 0:
        fail(f"{name} run exited with {rc}")
    check(name)
    return elapsed

sides = {"ours (setup.exe /s)": [os.path.join(ours, "setup.exe"), "/s"],
         "peer (msiexec /i /qn)": ["msiexec", "/i", package, "/qn"]}
wine(["cmd", "/c", "exit"])  # the prefix and its wineserver
for k, cmd in sides.items():  # warm-up, checked like the timed runs
    timed(k, cmd)
times = {k: [] for k in sides}
order = list(sides)
for i in range(runs):
    for k in (order if i % 2 == 0 else order[::-1]):
        times[k].append(timed(k, sides[k]))
reset()
for k in sides:
    print(f"{k:22s} median {statistics.median(times[k]):6.2f} s  (runs: {' '.join(f'{x:.2f}' for x in times[k])})")
pairs = [a / b for a, b in zip(times[order[0]], times[order[1]])]
ratio = statistics.median(times[order[0]]) / statistics.median(times[order[1]])
print(f"ratio ours / peer: {ratio:.3f} (goal <= 1.10); per pair: {' '.join(f'{x:.2f}' for x in pairs)}")
PY
