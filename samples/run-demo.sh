#!/usr/bin/env bash
# Builds the demo product's setup package from samples/demo with the package tools and runs
# it under Wine (on a virtual X display when there is no real one). Arguments go to the setup
# (for example /s for a silent run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
cp "$root/dist/orvsample.dll" "$out/resource/"

"$root/dist/orvpack" assemble --stub "$root/dist/setup.exe" --orv "$root/dist/orv.dll" \
  --out "$out/package" --base demo-setup --source "$demo/setup.src" \
  --res-dir "$out/resource" --wxs "$demo/product.wxs" --data "$demo/data" "${bmp_args[@]}"
rm -f "$out/splash.bmp"

echo "== The package"
(cd "$out/package" && find . -type f -printf '%P\t%s bytes\n' | sort)
echo
echo "== Its project, read back from demo-setup.exe"
"$root/dist/orvpack" dump "$out/package/demo-setup.exe"
echo
echo "== Running demo-setup.exe under Wine"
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
