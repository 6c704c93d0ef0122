#!/usr/bin/env bash
# Builds the demo product's setup package from samples/demo with the package tools and runs
# it under Wine (on a virtual X display when there is no real one). Arguments go to the setup
# (for example /s for a silent run). It runs the stub this machine can run: the x86 reference
# stub where 32-bit code runs, otherwise the x64 stub. It fails when the setup does.
# The product's manual is web media: the package tool builds its archive, and a web server
# (nginx) on a free loopback port serves it while the setups run; the installation
# downloads and unpacks it.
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
# The wizard's pages, written as text (docs/dialog-format.md), compiled into definition files
# beside their rules files.
for page in "$demo"/dialogs/*.dfm.txt; do
  name=$(basename "$page" .txt)
  "$root/dist/orvpack" form "$page" "$out/resource/$name"
  cp "$demo/dialogs/$name.orvf" "$out/resource/"
done

"$root/dist/orvpack" assemble --stub "$root/dist/$arch/setup.exe" --orv "$root/dist/$arch/orv.dll" \
  --out "$out/package" --base demo-setup --source "$demo/setup.src" \
  --res-dir "$out/resource" --wxs "$demo/product.wxs" --data "$demo/data" "${bmp_args[@]}" \
  --web WEB1="$demo/web" --web-out "$out/www"
rm -f "$out/splash.bmp"

echo "== The package"
(cd "$out/package" && find . -type f -printf '%P\t%s bytes\n' | sort)
echo
echo "== Its web media, served from $out/www"
(cd "$out/www" && find . -type f -printf '%P\t%s bytes\n' | sort)
echo
echo "== Its project, read back from demo-setup.exe"
"$root/dist/orvpack" dump "$out/package/demo-setup.exe"
echo

# The web server: nginx in the foreground on a free loopback port, stopped by its process id
# when the demo ends, however it ends.
web="$out/nginx"
# shellcheck source=../tools/loopback-web.sh
source "$root/tools/loopback-web.sh"
start_loopback_web "$web" "$out/www" '$remote_addr "$request" $status $body_bytes_sent bytes' ||
  { echo "make demo: FAILED: the web server for the demo's web media did not start" >&2; exit 1; }
port=$web_port
nginx_pid=$web_pid
webhost="127.0.0.1:$port"
echo "== Web server: nginx (pid $nginx_pid) on http://$webhost/, given to the setups as WEBHOST=$webhost"
echo
# The requests for the archive so far, from the access log.
archive_requests() { grep -a ' "[A-Z]* /WEB1\.7zip ' "$web/access.log" 2>/dev/null || true; }
product="{5B7C2E1A-3D4F-4A6B-9C8D-1E2F3A4B5C6D}"
revision="{C3D4E5F6-0718-4293-A4B5-C6D7E8F90A1B}"
# wixl draws a fresh package code; the package code of the product is the setup's revision
# code, which is how a later run of this setup knows it is a maintenance run.
msibuild "$out/package/demo-setup.msi" -s "Demo Product" "Demo Makers" "Intel;1033" "$revision"
prefix="$root/build/wine-prefix-$arch"
run() { "$root/tests/wine/wine-run" "$@"; }
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Demo Product'
ident_key="HKLM\\SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\$product"

# What the runs leave: the product's files, the Installation Information folder and the two
# registry keys.
show_state() {
  echo "-- On disk"
  local found=0
  for dir in "$prefix/drive_c/Program Files/Demo Product" "$prefix/drive_c/Program Files (x86)/Demo Product"; do
    if [ -d "$dir" ]; then
      found=1
      (cd "$dir" && find . -type f -printf "  C:/${dir#$prefix/drive_c/}/%P\t%s bytes\n" | sort)
    fi
  done
  [ $found -eq 1 ] || echo "  (no Demo Product folder under Program Files)"
  local info_root
  info_root=$(ls -d "$prefix"/drive_c/users/*/"Application Data/Brenmoor/Installation Information/$product" 2>/dev/null | head -1 || true)
  if [ -n "$info_root" ]; then
    echo "  ${info_root#$prefix/drive_c/}:"
    (cd "$info_root" && find . -type f -printf '    %P\t%s bytes\n' | sort)
  else
    echo "  (no Installation Information folder for the product)"
  fi
  echo "-- In the registry"
  local key text
  for key in "$uninstall_key" "$ident_key"; do
    if text=$(run reg query "$key" 2>/dev/null); then
      echo "$text" | tr -d '\r' | sed '/^$/d; s/^/  /'
    else
      echo "  $key: (none)"
    fi
  done
}

# A clean start: the product of an earlier demo run goes.
run --timeout 120 msiexec /x "$product" /qn >/dev/null 2>&1 || true
rm -rf "$prefix"/drive_c/users/*/"Application Data/Brenmoor/Installation Information/$product"
run reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
run reg delete "$ident_key" /f >/dev/null 2>&1 || true

echo "== Running the $arch demo-setup.exe under Wine"
# wine-run gives the prefix a virtual display (Xvfb) when there is no real one. Nobody sits
# at a virtual display, so there the demo works the wizard itself with the GUI driver of the
# tests, as a user would, and keeps a screenshot of each page in build/demo/screens.
autopilot=0
if [ -z "${DISPLAY:-}" ] && [[ " $* " != *" /s "* ]] && [[ " $* " != *" /S "* ]]; then autopilot=1; fi
set +e
if [ "$autopilot" -eq 1 ]; then
  "$root/tests/wine/wine-run" --timeout 180 "$out/package/demo-setup.exe" "$@" WEBHOST="$webhost" 2>/dev/null &
  setup_pid=$!
  bash "$root/samples/demo-autopilot.sh" "$arch" "$out/screens" || echo "make demo: the autopilot could not finish the wizard" >&2
  wait "$setup_pid"
  rc=$?
else
  "$root/tests/wine/wine-run" --timeout 180 "$out/package/demo-setup.exe" "$@" WEBHOST="$webhost" 2>/dev/null
  rc=$?
fi
set -e
echo "demo-setup.exe exited with code $rc"
if [ -f "$out/package/demo-result.txt" ]; then
  echo
  echo "== What the script wrote (demo-result.txt)"
  cat "$out/package/demo-result.txt"
fi
fail() {
  echo "make demo: FAILED: $1" >&2
  exit 1
}
reason_of() {
  # The host sees the low byte of a Windows exit code: 67 is 1603, the installation failure.
  local rc=$1 reason="exited with code $1"
  [ "$rc" -eq 67 ] && reason="failed (exit code 1603, seen by the host as 67)"
  [ "$rc" -eq 66 ] && reason="was cancelled (exit code 1602, seen by the host as 66)"
  [ "$rc" -eq 124 ] && reason="ran past its time limit"
  echo "$reason"
}
[ "$rc" -eq 0 ] || fail "the $arch demo-setup.exe $(reason_of $rc)"
[ -f "$out/package/demo-result.txt" ] ||
  fail "the $arch demo-setup.exe exited with 0 but wrote no demo-result.txt"
downloaded=$(archive_requests | grep ' 200 ' || true)
[ -n "$downloaded" ] || fail "the installation downloaded no web media (access log: $web/access.log)"
requests_after_install=$(archive_requests | wc -l)
echo
echo "== Downloaded during the installation (the web server's access log)"
echo "$downloaded"
echo
echo "== After the installation"
show_state

echo
echo "== Running demo-setup.exe again: a maintenance run that changes the installed product"
rm -f "$out/package/demo-result.txt"
set +e
"$root/tests/wine/wine-run" --timeout 120 "$out/package/demo-setup.exe" "$@" WEBHOST="$webhost" 2>/dev/null
rc=$?
set -e
echo "demo-setup.exe exited with code $rc"
[ -f "$out/package/demo-result.txt" ] && grep -a "Apply Changes\|maintenance" "$out/package/demo-result.txt" | tr -d '\r'
[ "$rc" -eq 0 ] || fail "the maintenance run $(reason_of $rc)"
if [ "$(archive_requests | wc -l)" -eq "$requests_after_install" ]; then
  echo "web media: nothing downloaded, the data folder WEB1 was complete"
else
  echo "web media: requested again:"
  archive_requests | tail -n +$((requests_after_install + 1))
fi
echo
echo "== After the maintenance run"
show_state

echo
echo "== Removing the product with the kept setup, as its uninstall entry does"
kept=$(ls -d "$prefix"/drive_c/users/*/"Application Data/Brenmoor/Installation Information/$product/$revision/demo-setup.exe" 2>/dev/null | head -1 || true)
[ -n "$kept" ] || fail "the installation left no demo-setup.exe in its Installation Information folder"
set +e
"$root/tests/wine/wine-run" --timeout 120 "$kept" "$@" REMOVE=TRUE MODIFY=FALSE WEBHOST="$webhost" 2>/dev/null
rc=$?
set -e
echo "demo-setup.exe REMOVE=TRUE MODIFY=FALSE exited with code $rc"
[ "$rc" -eq 0 ] || fail "the removal $(reason_of $rc)"
echo
echo "== After the removal"
show_state
