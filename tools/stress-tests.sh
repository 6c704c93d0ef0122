#!/usr/bin/env bash
# Runs the test suites again and again under load and prints every test that ever failed.
#   tools/stress-tests.sh [ROUNDS] [REGEX]      (default 3 rounds, every test)
# Each round runs ctest on build/host (the native suite, the static image checks, the x64
# Wine suite and, where the machine runs 32-bit code, the x86 Wine suite) while two busy
# processes compete with it for the cores, as a loaded CI machine would. REGEX, when given,
# keeps the ctest tests whose names match it (ctest -R) and, inside the x86 Wine suite, the
# tests whose full names (Suite.Name) match it.
# Build first (make dist). Reports go to build/stress/ROUND/. The exit code is 0 when no test
# failed in any round, 1 otherwise.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
regex=${2:-}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/stress-tests.sh [ROUNDS] [REGEX]" >&2; exit 2; }
[ -f "$root/build/host/CTestTestfile.cmake" ] || { echo "build/host is missing: build first (make dist)" >&2; exit 1; }

out=$root/build/stress
rm -rf "$out"
mkdir -p "$out"

# The load: two processes that keep a core busy each, stopped however this script ends.
busy=()
for _ in 1 2; do
  ( trap 'exit 0' TERM; while :; do :; done ) &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null; wait "${busy[@]}" 2>/dev/null' EXIT
echo "stress: $rounds round(s) under load (busy processes ${busy[*]}) of ${regex:+tests matching '$regex' in }the whole suite"

filter=()
[ -z "$regex" ] || filter=(-R "($regex)|^wine_suite_x86\$")
start=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  dir=$out/$round
  mkdir -p "$dir/x86"
  t=$SECONDS
  # The x86 suite writes a report of its own tests (tests/wine/x86-suite).
  X86_SUITE_REPORT=$dir/x86 X86_SUITE_REGEX=$regex ctest --test-dir "$root/build/host" -j 2 "${filter[@]}" \
    --output-junit "$dir/ctest.xml" > "$dir/ctest.log" 2>&1
  echo "stress: round $round: $(grep -E '^[0-9]+% tests passed' "$dir/ctest.log" || echo 'no summary (see build/stress/'"$round"'/ctest.log)') ($((SECONDS - t)) s)"
done

# Every failure of every round, counted by test. ctest's report names each test; a failed x86
# suite is replaced by the names of its own failed tests where its reports have them.
python3 - "$out" "$rounds" <<'PY'
import collections, glob, os, sys
import xml.etree.ElementTree as ET
out, rounds = sys.argv[1], int(sys.argv[2])
failed = collections.Counter()
ran = collections.Counter()
for r in range(1, rounds + 1):
    d = os.path.join(out, str(r))
    try:
        cases = ET.parse(os.path.join(d, "ctest.xml")).getroot().iter("testcase")
    except (OSError, ET.ParseError):
        failed["(round %d: ctest wrote no report)" % r] += 1
        continue
    for case in cases:
        name, status = case.get("name"), case.get("status")
        if status == "disabled" or status == "notrun":
            continue
        if name == "wine_suite_x86":
            inner = []
            for report in glob.glob(os.path.join(d, "x86", "*.xml")):
                try:
                    root = ET.parse(report).getroot()
                except ET.ParseError:
                    inner.append("x86 " + os.path.basename(report) + " (unreadable report)")
                    continue
                for c in root.iter("testcase"):
                    full = "x86 %s.%s" % (c.get("classname"), c.get("name"))
                    if c.get("status") == "notrun" or c.get("result") == "skipped":
                        continue
                    ran[full] += 1
                    if c.find("failure") is not None:
                        inner.append(full)
            for n in inner:
                failed[n] += 1
            if status == "fail" and not inner:
                failed[name] += 1
            continue
        ran[name] += 1
        if status == "fail":
            failed[name] += 1
print("stress: %d round(s), %d test(s) run per round on average" % (rounds, sum(ran.values()) // max(rounds, 1)))
if not failed:
    print("stress: no test failed in any round")
    sys.exit(0)
print("stress: tests that failed (rounds failed / rounds run):")
for name, count in sorted(failed.items(), key=lambda kv: (-kv[1], kv[0])):
    print("  %3d / %-3d %s" % (count, ran.get(name, rounds), name))
sys.exit(1)
PY
status=$?
echo "stress: $((SECONDS - start)) s in all; logs in build/stress/"
exit $status
