#!/usr/bin/env bash
# The script engine's cost per executed statement for generated scripts of 2k, 20k and 200k
# statements, beside a plain std::map interpreter running the same statements.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/build/host/bin/engine_bench" "$@"
