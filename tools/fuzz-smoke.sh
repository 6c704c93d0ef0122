#!/usr/bin/env bash
# Builds every libFuzzer target with the machine's clang (the `fuzz` preset) and runs each for
# a few seconds, starting from seed inputs taken from the tree where the target has them, so
# that neither the fuzz build nor a target's first steps can break unseen.
#   tools/fuzz-smoke.sh [SECONDS]      (default 3 seconds a target)
# A crash, a leak, a sanitizer report or a failed check of a target fails the run; its
# output and the input that caused it are kept in build/fuzz/smoke/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/fuzz-smoke.sh [SECONDS]" >&2; exit 2; }
cd "$root"
cmake --preset fuzz >/dev/null || exit 1
cmake --build build/fuzz -j "${JOBS:-2}" --target fuzz_targets || { echo "fuzz-smoke: the fuzz targets do not build" >&2; exit 1; }

smoke=$root/build/fuzz/smoke
rm -rf "$smoke"
mkdir -p "$smoke"
# Seeds from the tree: the inputs kept from earlier findings (tests/fuzz/regressions, named
# after their target without "_fuzz"), dialog texts, an HTML page, a 7-Zip archive made by the
# real 7zz.
seeds() {
  local name=$1 dir=$smoke/$1/corpus kept
  mkdir -p "$dir"
  for kept in tests/fuzz/regressions/"${name%_fuzz}"[_.]*; do
    [ -f "$kept" ] && cp "$kept" "$dir/"
  done
  case "$name" in
    form_text_fuzz) cp samples/demo/dialogs/*.dfm.txt "$dir/" ;;
    html_page_fuzz) cp samples/demo/resource/index.htm "$dir/" ;;
    orv_archive_fuzz)
      if command -v 7zz >/dev/null; then
        7zz a -bd -bso0 -bsp0 "$dir/seed.7z" samples/demo/resource/readme.txt samples/demo/resource/badge.gif >/dev/null
      fi ;;
  esac
  echo "$dir"
}

failed=()
count=0
for program in build/fuzz/bin/*_fuzz; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  corpus=$(seeds "$name")
  count=$((count + 1))
  if (cd "$smoke/$name" && "$root/$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        "$corpus" > "$smoke/$name/output.txt" 2>&1); then
    runs=$(grep -o 'Done [0-9]* runs' "$smoke/$name/output.txt" | tail -1)
    printf 'fuzz-smoke: %-24s ok (%s in %s s)\n' "$name" "${runs:-no count}" "$seconds"
  else
    printf 'fuzz-smoke: %-24s FAILED; its output:\n' "$name"
    grep -v '^#' "$smoke/$name/output.txt" | tail -30
    failed+=("$name")
  fi
done
[ $count -gt 0 ] || { echo "fuzz-smoke: no fuzz target was built" >&2; exit 1; }
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-smoke: ${#failed[@]} of $count targets failed: ${failed[*]} (build/fuzz/smoke/)"
  exit 1
fi
echo "fuzz-smoke: $count targets ran ${seconds} s each without a finding"
