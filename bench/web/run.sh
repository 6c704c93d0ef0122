#!/usr/bin/env bash
# Web media benchmark: a silent run of our x64 setup whose Web Media Block downloads an
# archive from nginx on a loopback port and unpacks it into its data folder, against its
# floor and against curl fetching the same archive from the same server followed by `7zz x`
# of it, all in the same run.
#   bench/web/run.sh [RUNS] [SIZE_MB]      (default 5 runs, 200 MB; or WEB_RUNS, WEB_MB)
# The payload is generated (seeded, so the same every time): incompressible binary files and
# generated text, sized so that the archive, packed by the package tool (orvpack assemble
# --web: below one top-level folder WEB1, LZMA2 in blocks as the setup resource), comes to
# about SIZE_MB. Payload and archive are made once and cached in build/bench/web, one folder
# per size.
#
# All three sides transfer the whole archive over HTTP from the same nginx and unpack every
# file into a fresh folder.
# - ours: a package laid out by orvpack whose script is a Web Media Block (URL on the local
#   server, the archive's sha256 line as orvpack writes it) and one statement with the media
#   folder WEB1, run with /s: the stub downloads the archive (URL monikers, as on Windows),
#   checks its digest, unpacks it into the product's data folder, writes the folder's marker
#   and deletes the archive. Exit code 0 plus the marker is a run that did all of it.
# - the floor: web_floor.exe (tests/win32), in the same prefix: a bare URLDownloadToCacheFileA
#   of the same URL, then a bare ExtractArchive (our orv.dll) of the file it returns. What
#   ours cannot do without, given the transfer through URL monikers that the stub uses.
# - the peer: `curl -f -o FILE URL` and then `7zz x -oFOLDER FILE` (its default threads).
# The warm-up of each side is compared file by file with the payload; every timed run is
# checked for its exit code and its file count. The runs go round (ours, floor, peer; the
# next round starting one further); the script prints the medians, the parts of the floor
# and of the peer, and the ratios ours/floor and ours/peer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-${WEB_RUNS:-5}}
size_mb=${2:-${WEB_MB:-200}}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
[[ "$size_mb" =~ ^[1-9][0-9]*$ ]] || { echo "SIZE_MB must be a positive number, not '$size_mb'" >&2; exit 2; }
for f in dist/x64/setup.exe dist/x64/orv.dll dist/orvpack build/win64/bin/web_floor.exe; do
  [ -f "$root/$f" ] || { echo "$f is missing: build first (make)" >&2; exit 1; }
done
for tool in curl 7zz /usr/sbin/nginx; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash tools/install-deps.sh --bench" >&2; exit 1; }
done

work=$root/build/bench/web
mkdir -p "$work"

# The payload (below stage/WEB1) and its archive, made once per size.
stage=$work/stage-${size_mb}mb
www=$work/www-${size_mb}mb-blocks
archive=$www/WEB1.7zip
if [ ! -f "$archive" ]; then
  rm -rf "$stage" "$www"
  mkdir -p "$stage/WEB1" "$www"
  # About 7/8 of the archive incompressible, the rest generated text (which packs about
  # fourfold).
  python3 - "$stage/WEB1" "$size_mb" <<'PY'
import os, random, sys
dest, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(15)
binary, text = size_mb * 7 // 8 * 1048576, size_mb // 8 * 4 * 1048576
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 11))) for _ in range(4000)]
def files(kind, total, low, high, make):
    n, left = 0, total
    while left > 0:
        size = min(left, rng.randint(low, high))
        folder = os.path.join(dest, kind, f"part{n // 40:02d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{kind}{n:04d}.{'bin' if kind == 'data' else 'txt'}"), "wb") as f:
            f.write(make(size))
        n, left = n + 1, left - size
def noise(size):
    return rng.randbytes(size)
def prose(size):
    out, length = [], 0
    while length < size:
        line = " ".join(rng.choices(words, k=rng.randint(6, 16))) + "\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]
files("data", binary, 64 << 10, 6 << 20, noise)
files("docs", text, 4 << 10, 1 << 20, prose)
PY
  # The archive as the package tool packs web media, through a package made for it alone.
  printf 'title: Web Media Bench\nstatement: Web Media Block\n  | WEB1\n  | http://localhost/WEB1.7zip\n' \
    > "$work/pack.src"
  rm -rf "$work/pack"
  "$root/dist/orvpack" assemble --stub "$root/dist/x64/setup.exe" --orv "$root/dist/x64/orv.dll" \
    --out "$work/pack" --source "$work/pack.src" --no-res --no-msi --web "WEB1=$stage/WEB1" >/dev/null
  mv "$work/pack/web/WEB1.7zip" "$archive"
  rm -rf "$work/pack" "$work/pack.src"
fi
payload_files=$(find "$stage/WEB1" -type f | wc -l)
digest=$(sha256sum "$archive" | cut -d' ' -f1)
echo "payload: $(( $(du -sb "$stage/WEB1" | cut -f1) / 1048576 )) MB in $payload_files files; archive $(( $(stat -c %s "$archive") / 1048576 )) MB ($archive)"

# Our package.
product="{8C2F5D4E-6A71-4C93-AD04-E5F607182A3B}"
revision="{9D306E5F-7B82-4DA4-BE15-F60718293B4C}"
cat > "$work/web.src" <<EOF
product-code: $product
revision-code: $revision
title: Web Media Bench
publisher: Bench Makers
data-location: 2
statement: Web Media Block
  | WEB1
  | http://\$WEBHOST\$/WEB1.7zip
  | sha256:$digest
statement: Install Files
  media: WEB1\\
  | 
  | 
  | C:\\bench\\
EOF
ours=$work/ours
rm -rf "$ours"
# The floor's program with our orv.dll beside it.
floor=$work/floor
rm -rf "$floor"
mkdir -p "$floor"
cp "$root/build/win64/bin/web_floor.exe" "$root/dist/x64/orv.dll" "$floor/"
# The installer package is only laid beside the stub (the script never runs it).
(cd "$root/samples/demo" && "$root/dist/orvpack" assemble --stub "$root/dist/x64/setup.exe" \
  --orv "$root/dist/x64/orv.dll" --out "$ours" --base setup --source "$work/web.src" \
  --wxs "$root/samples/demo/product.wxs" >/dev/null)

# The web server: nginx in the foreground on a free loopback port, stopped by its process id
# when the benchmark ends, however it ends.
# shellcheck source=../../tools/loopback-web.sh
source "$root/tools/loopback-web.sh"
rm -rf "$work/nginx"
start_loopback_web "$work/nginx" "$www" '$remote_addr "$request" $status $body_bytes_sent "$http_user_agent"' 'sendfile on;'
port=$web_port
web=$work/nginx
echo "server: nginx $(/usr/sbin/nginx -v 2>&1 | sed 's|.*/||') on 127.0.0.1:$port (sendfile on)"
echo "peer: $(curl --version | head -1 | cut -d' ' -f1-2) + 7zz $(7zz i 2>/dev/null | sed -n 's/^7-Zip (z) \([^ ]*\).*/\1/p' | head -1)"

# The prefix, its display and its persistent wineserver, as the Wine tests have them.
export WINE_TEST_ARCH=x64
wine_run=$root/tests/wine/wine-run
DISPLAY=$("$wine_run" --print-display)
export DISPLAY
python3 - "$runs" "$root" "$ours/setup.exe" "$wine_run" "$stage/WEB1" "$payload_files" \
  "http://127.0.0.1:$port/WEB1.7zip" "$work" "$web/access.log" "$product" "$revision" "$floor/web_floor.exe" <<'PY'
import filecmp, glob, os, shutil, statistics, subprocess, sys, time
runs, root, ours, wine_run, payload, payload_files, url, work, access_log, product, revision, floor = sys.argv[1:]
runs, payload_files = int(runs), int(payload_files)
prefix = os.path.join(root, "build", "wine-prefix-x64")
webhost = "WEBHOST=" + url.split("/")[2]
peer_file = os.path.join(work, "peer-WEB1.7zip")
peer_out = os.path.join(work, "peer-out")
floor_out = os.path.join(prefix, "drive_c", "webfloor")

def fail(text):
    sys.exit("bench/web: " + text)

def info_folders():
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Application Data", "Brenmoor",
                                  "Installation Information", product))

def clear_url_cache():
    # Each transfer through URL monikers leaves the archive in the prefix's download cache
    # (Wine's keeps every copy): emptied before each run of ours and of the floor, so that
    # every run starts from the same cache and the runs do not fill the disk.
    for folder in glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Local", "Microsoft", "Windows",
                                         "INetCache", "Content.IE5")):
        shutil.rmtree(folder)

def clear_ours():
    for folder in info_folders():
        shutil.rmtree(folder)
    clear_url_cache()

def our_tree():
    found = [os.path.join(f, revision, "WEB1") for f in info_folders()]
    found = [f for f in found if os.path.isfile(os.path.join(f, revision))]
    if len(found) != 1:
        fail(f"no complete data folder WEB1 (with its marker) after our run: {found}")
    return found[0]

def count(folder, skip=""):
    return sum(1 for _, _, names in os.walk(folder) for n in names if n != skip)

def same_tree(a, b, skip=""):
    cmp = filecmp.dircmp(a, b, ignore=[skip] if skip else None)
    if cmp.left_only or cmp.right_only or cmp.funny_files:
        return False
    if filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)[1:] != ([], []):
        return False
    return all(same_tree(os.path.join(a, d), os.path.join(b, d)) for d in cmp.common_dirs)

def requests():
    with open(access_log) as f:
        return [line for line in f if "/WEB1.7zip" in line]

def clear_peer():
    shutil.rmtree(peer_out, ignore_errors=True)
    if os.path.exists(peer_file):
        os.remove(peer_file)

# Warm-up and check of each side. wine-run creates the prefix when missing and leaves its
# wineserver running (-p), which the timed runs below reuse.
clear_ours()
seen = len(requests())
rc = subprocess.run([wine_run, "--timeout", "900", ours, "/s", webhost], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL).returncode
if rc != 0:
    fail(f"warm-up of our setup exited with {rc}")
tree = our_tree()
if not same_tree(payload, tree, revision):
    fail(f"our tree in {tree} differs from the payload")
fetched = requests()[seen:]
if not any('" 200 ' in line for line in fetched):
    fail(f"our warm-up fetched nothing from the server: {fetched}")
print("ours fetched it as:", fetched[-1].strip())
clear_ours()

def peer_fetch():
    subprocess.run(["curl", "-sS", "-f", "-o", peer_file, url], check=True)

def peer_unpack():
    subprocess.run(["7zz", "x", "-y", "-bd", "-o" + peer_out, peer_file], stdout=subprocess.DEVNULL, check=True)

clear_peer()
peer_fetch()
peer_unpack()
if not same_tree(payload, os.path.join(peer_out, "WEB1")):
    fail(f"the peer's tree in {peer_out} differs from the payload")
clear_peer()

def clear_floor():
    shutil.rmtree(floor_out, ignore_errors=True)
    clear_url_cache()

def floor_parts(output):
    parts = dict(line.split(" ", 1) for line in output.splitlines() if " " in line)
    return float(parts["download"]), float(parts["extract"])

clear_floor()
seen = len(requests())
check = subprocess.run([wine_run, "--timeout", "900", "--cwd", os.path.dirname(floor), floor, url, "C:\\webfloor\\"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
if check.returncode != 0:
    fail(f"warm-up of the floor exited with {check.returncode}: {check.stdout}")
if not same_tree(payload, os.path.join(floor_out, "WEB1")):
    fail(f"the floor's tree in {floor_out} differs from the payload")
if not any('" 200 ' in line for line in requests()[seen:]):
    fail("the floor's warm-up fetched nothing from the server")
clear_floor()

# The timed runs call the 64-bit loader directly, in wine-run's environment.
env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
           WINELOADER="/usr/lib/wine/wine64", WINESERVER="/usr/lib/wine/wineserver64",
           WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml="))
if not os.access(env["WINESERVER"], os.X_OK):
    env["WINESERVER"] = "/usr/lib/wine/wineserver"

def timed_ours():
    clear_ours()
    t = time.perf_counter()
    p = subprocess.Popen(["/usr/lib/wine/wine64", ours, "/s", webhost], env=env, cwd=os.path.dirname(ours),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t
    rc = os.waitstatus_to_exitcode(status)
    if rc != 0:
        fail(f"our run exited with {rc}")
    if count(our_tree(), revision) != payload_files:
        fail("our run left another number of files than the payload's")
    return elapsed, None

def timed_floor():
    clear_floor()
    t = time.perf_counter()
    p = subprocess.Popen(["/usr/lib/wine/wine64", floor, url, "C:\\webfloor\\"], env=env, cwd=os.path.dirname(floor),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    output = p.stdout.read()
    _, status, _ = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t
    rc = os.waitstatus_to_exitcode(status)
    if rc != 0:
        fail(f"the floor exited with {rc}")
    if count(os.path.join(floor_out, "WEB1")) != payload_files:
        fail("the floor left another number of files than the payload's")
    return elapsed, floor_parts(output)

def timed_peer():
    clear_peer()
    t = time.perf_counter()
    peer_fetch()
    fetched = time.perf_counter()
    peer_unpack()
    elapsed = time.perf_counter() - t
    if count(os.path.join(peer_out, "WEB1")) != payload_files:
        fail("the peer's run left another number of files than the payload's")
    return elapsed, (fetched - t, elapsed - (fetched - t))

sides = {"ours (/s)": timed_ours, "floor (web_floor)": timed_floor, "peer (curl + 7zz x)": timed_peer}
times = {k: [] for k in sides}
parts = {k: [] for k in sides}
order = list(sides)
for i in range(runs):
    for k in order[i % len(order):] + order[:i % len(order)]:
        elapsed, split = sides[k]()
        times[k].append(elapsed)
        if split:
            parts[k].append(split)
clear_ours()
clear_floor()
clear_peer()
median = {k: statistics.median(times[k]) for k in sides}
for k in sides:
    print(f"{k:20s} median {median[k]:6.2f} s  (runs: {' '.join(f'{x:.2f}' for x in times[k])})")
transfer = statistics.median(p[0] for p in parts["floor (web_floor)"])
print(f"{'':20s} floor: URLDownloadToCacheFileA median {transfer:.2f} s, "
      f"ExtractArchive median {statistics.median(p[1] for p in parts['floor (web_floor)']):.2f} s")
print(f"{'':20s} peer: curl median {statistics.median(p[0] for p in parts['peer (curl + 7zz x)']):.2f} s, "
      f"7zz x median {statistics.median(p[1] for p in parts['peer (curl + 7zz x)']):.2f} s")
ours_k, floor_k, peer_k = order
per_floor = [a / b for a, b in zip(times[ours_k], times[floor_k])]
per_peer = [a / b for a, b in zip(times[ours_k], times[peer_k])]
print(f"ratio ours / floor: {median[ours_k] / median[floor_k]:.3f} (goal <= 1.10); per round: "
      f"{' '.join(f'{x:.2f}' for x in per_floor)}")
print(f"ratio ours / peer:  {median[ours_k] / median[peer_k]:.3f} (goal <= 2.0 on a machine where the transfer alone "
      f"takes more than 1.0x the peer's whole run; here it takes {transfer / median[peer_k]:.2f}x); per round: "
      f"{' '.join(f'{x:.2f}' for x in per_peer)}")
PY
