#!/usr/bin/env bash
# Runs every benchmark (bench/*/run.sh) against the host build in build/host.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
found=0
for script in "$here"/*/run.sh; do
  [ -e "$script" ] || continue
  found=1
  echo "== $(basename "$(dirname "$script")")"
  bash "$script"
done
[ $found -eq 1 ] || echo "no benchmarks"
