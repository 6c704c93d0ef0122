#!/usr/bin/env bash
# The HTML layout's cost as tables nest: pages of one paragraph of 3,000 words inside 1 to 12
# nested tables and pages built like documentation sites, laid out with a measurer of fixed
# widths; per page the words, the measurer's calls and the time, and both per word. There is
# no peer: the figures per word should stay flat from level to level. Documentation pages of
# this machine with nested layout tables are added where they exist, and so are the pages
# named as arguments.
#   bench/html/run.sh [PAGE.html ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pages=()
for page in /usr/share/doc/libxslt1-dev/html/{news,xslt,APIfiles}.html; do
  [ -f "$page" ] && pages+=("$page")
done
"$root/build/host/bin/html_bench" "${pages[@]}" "$@"
