# Sourced by the extraction benchmarks: fills a corpus folder from files every Debian machine has.
# take_files CORPUS DEST LIMIT_MB FIND-ARGS...: copies the regular non-empty files that find
# gives below CORPUS/DEST, in a stable (path) order, until LIMIT_MB would be passed.
take_files() {
  local corpus=$1 dest=$2 limit=$(( $3 * 1024 * 1024 )); shift 3
  mkdir -p "$corpus/$dest"
  find "$@" -type f -size +0 -printf '%s\t%p\n' 2>/dev/null | sort -t$'\t' -k2 |
    awk -F'\t' -v lim="$limit" '{ s += $1; if (s > lim) exit; print $2 }' |
    while IFS= read -r f; do cp --parents "$f" "$corpus/$dest/" 2>/dev/null || true; done || true
}
