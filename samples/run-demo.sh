#!/usr/bin/env bash
# Builds the demo product's setup package from samples/demo with the package tools and runs
# it under Wine (on a virtual X display when there is no real one). Arguments go to the setup
# (for example /s for a silent run). It runs the stub this machine can run: the x86 reference
# stub where 32-bit code runs, otherwise the x64 stub. It fails when the setup does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if "$root/tools/runs-32bit-code.sh"; then
  arch=x86
else
  arch=x64
fi
export WINE_TEST_ARCH=$arch
demo="$root/samples/demo"
out="$root/build/demo"
rm -rf "$out"
mkdir -p "$out"

# The splash picture is made here rather than kept in the repository.
convert -size 320x160 gradient:'#1d3557-#a8dadc' -fill white -pointsize 28 \
  -gravity center -annotate 0 'Demo Product' "BMP3:$out/splash.bmp" 2>/dev/null || true
bmp_args=()
[ -f "$out/splash.bmp" ] && bmp_args=(--bmp "$out/splash.bmp")

# The setup resource: the demo's own files and the sample plug-in its script calls.
mkdir -p "$out/resource"
cp -r "$demo/resource/." "$out/resource/"
cp "$root/dist/$arch/orvsample.dll" "$out/resource/"

"$root/dist/orvpack" assemble --stub "$root/dist/$arch/setup.exe" --orv "$root/dist/$arch/orv.dll" \
  --out "$out/package" --base demo-setup --source "$demo/setup.src" \
  --res-dir "$out/resource" --wxs "$demo/product.wxs" --data "$demo/data" "${bmp_args[@]}"
rm -f "$out/splash.bmp"

echo "== The package"
(cd "$out/package" && find . -type f -printf '%P\t%s bytes\n' | sort)
echo
echo "== Its project, read back from demo-setup.exe"
"$root/dist/orvpack" dump "$out/package/demo-setup.exe"
echo
echo "== Running the $arch demo-setup.exe under Wine"
# wine-run gives the prefix a virtual display (Xvfb) when there is no real one.
set +e
"$root/tests/wine/wine-run" --timeout 120 "$out/package/demo-setup.exe" "$@" 2>/dev/null
rc=$?
set -e
echo "demo-setup.exe exited with code $rc"
if [ -f "$out/package/demo-result.txt" ]; then
  echo
  echo "== What the script wrote (demo-result.txt)"
  cat "$out/package/demo-result.txt"
fi
if [ "$rc" -ne 0 ]; then
  # The host sees the low byte of a Windows exit code: 67 is 1603, the installation failure.
  reason="exited with code $rc"
  [ "$rc" -eq 67 ] && reason="failed (exit code 1603, seen by the host as 67)"
  [ "$rc" -eq 124 ] && reason="ran past its time limit"
  echo "make demo: FAILED: the $arch demo-setup.exe $reason" >&2
  exit 1
fi
if [ ! -f "$out/package/demo-result.txt" ]; then
  echo "make demo: FAILED: the $arch demo-setup.exe exited with 0 but wrote no demo-result.txt" >&2
  exit 1
fi
