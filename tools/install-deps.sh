#!/usr/bin/env bash
# Installs every Debian package that the builds, the tests and the demo need.
#   tools/install-deps.sh [--bench]    --bench adds the benchmarks' peers (make bench)
# Idempotent: when everything is present it prints nothing and returns at once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=0
case "${1:-}" in
  "") ;;
  --bench) bench=1 ;;
  *) echo "usage: tools/install-deps.sh [--bench]" >&2; exit 2 ;;
esac

packages=(
  cmake ninja-build make g++ clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 fonts-wine
  msitools wixl
  7zip
  xvfb xauth x11-utils imagemagick
  python3 procps psmisc
  nginx-light tinyproxy-bin
)
# The start-up benchmark's peer installer is built with makensis; the web media benchmark's
# peer fetches with curl.
[ $bench -eq 0 ] || packages+=(nsis curl)
# The 32-bit Wine loader is only of use where the machine runs 32-bit code; elsewhere the
# x86 build is checked statically and its Wine suite is reported as skipped.
optional=()
if "$here/runs-32bit-code.sh"; then
  optional+=(wine32:i386)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_optional=()
for p in "${optional[@]}"; do installed "$p" || missing_optional+=("$p"); done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing_optional[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  # The web server is for tests that start it themselves on loopback ports: its package must
  # not start a system service on port 80. A policy that refuses every start does that, kept
  # only for the length of the install when the machine has none of its own.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    own_policy=1
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  [ $own_policy -eq 0 ] || $SUDO rm -f "$policy"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing_optional[*]} (this machine runs 32-bit code)"
  # Without it the x86 Wine suite fails and says why; nothing else depends on it.
  $SUDO apt-get install -y -qq --no-install-recommends "${missing_optional[@]}" >/dev/null ||
    echo "install-deps: could not install ${missing_optional[*]}; the x86 Wine suite will fail" >&2
fi
