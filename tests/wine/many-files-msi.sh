#!/usr/bin/env bash
# Builds with wixl an installer package of many small files, for the tests and benchmarks
# that need an installation long enough to watch (progress, cancel) or to time.
#   tests/wine/many-files-msi.sh FOLDER COUNT BYTES PRODUCT_CODE PACKAGE_CODE TITLE [GATE_COMMAND]
# FOLDER/product.msi installs COUNT files of BYTES bytes each (no two alike, so that the
# cabinet cannot fold them together), one component per file, in folders of 100 below
# "[ProgramFilesFolder]TITLE". The package code is set as given, so that a setup whose
# revision code it is sees the product as its own. The package is kept when the same
# arguments and the same version of this script built it before.
# With GATE_COMMAND (a Windows command line) the installation runs that command at its start,
# before any file is copied, and waits for its end; a second custom action after it only sets
# a property. A test holds the installation there with a command that waits until the test
# lets it go (tests/win32/test_app.cpp, "gate"). Wine's installer honours a cancel from the
# external user interface only as a custom action starts: a cancel given while the gate holds
# takes effect at the second action, before anything is installed.
set -euo pipefail
[ $# -eq 6 ] || [ $# -eq 7 ] || { echo "usage: many-files-msi.sh FOLDER COUNT BYTES PRODUCT_CODE PACKAGE_CODE TITLE [GATE_COMMAND]" >&2; exit 2; }
folder=$1 count=$2 bytes=$3 product=$4 package=$5 title=$6 gate=${7:-}
[[ "$count" =~ ^[1-9][0-9]*$ && "$bytes" =~ ^[1-9][0-9]*$ ]] || { echo "COUNT and BYTES must be positive numbers" >&2; exit 2; }
[[ "$gate" != *"'"* ]] || { echo "GATE_COMMAND must not hold a single quote" >&2; exit 2; }
stamp="$count $bytes $product $package $title $gate $(sha1sum < "$0")"
[ -f "$folder/product.msi" ] && [ "$(cat "$folder/built-with" 2>/dev/null)" = "$stamp" ] && exit 0
rm -rf "$folder"
mkdir -p "$folder/files"
python3 - "$folder" "$count" "$bytes" "$product" "$title" <<'PY'
import os, random, sys
from xml.sax.saxutils import quoteattr
folder, count, size, product, title = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
rng = random.Random(count * 7919 + size)
dirs = {}
for i in range(count):
    d = f"part{i // 100:03d}"
    os.makedirs(os.path.join(folder, "files", d), exist_ok=True)
    name = f"file{i:05d}.bin"
    with open(os.path.join(folder, "files", d, name), "wb") as f:
        f.write(rng.randbytes(size))
    dirs.setdefault(d, []).append((i, name))
out = ['<?xml version="1.0"?>', '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
       f'<Product Id="{product}" Name={quoteattr(title)} Language="1033" Version="1.0.0" '
       'Manufacturer="Test Makers" UpgradeCode="{2D6E4A1B-3C5F-4E70-8192-A3B4C5D6E7F8}">',
       '<Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>',
       '<Media Id="1" Cabinet="files.cab" EmbedCab="yes"/>',
       '<Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder">',
       f'<Directory Id="INSTALLDIR" Name={quoteattr(title)}>']
refs = []
for d, entries in dirs.items():
    out.append(f'<Directory Id="D_{d}" Name="{d}">')
    for i, name in entries:
        guid = "{%08X-0000-4000-8000-%012X}" % (int(product.strip("{")[:8], 16), i)
        out.append(f'<Component Id="C{i}" Guid="{guid}"><File Id="F{i}" Name="{name}" '
                   f'Source="files/{d}/{name}" KeyPath="yes"/></Component>')
        refs.append(f'<ComponentRef Id="C{i}"/>')
    out.append('</Directory>')
out += ['</Directory></Directory></Directory>', '<Feature Id="Everything" Level="1">', *refs, '</Feature>',
        '</Product>', '</Wix>']
with open(os.path.join(folder, "product.wxs"), "w") as f:
    f.write("\n".join(out) + "\n")
PY
# The file copy's texts, as packages carry them: the action's description and the template of
# its per-file data.
printf 'Action\tDescription\tTemplate\ns72\tL64\tL128\nActionText\tAction\n%s\n' \
  $'InstallFiles\tCopying new files\tFile: [1],  Directory: [9],  Size: [6]' > "$folder/ActionText.idt"
(cd "$folder" && wixl -o product.msi product.wxs && msibuild product.msi -s "$title" 'Test Makers' 'Intel;1033' "$package" && msibuild product.msi -i ActionText.idt)
if [ -n "$gate" ]; then
  q() { msibuild "$folder/product.msi" -q "$1"; }
  # Type 98: an executable run in a folder (34), its exit code ignored (64); type 51 sets a property.
  q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('Gate', 98, 'TARGETDIR', '$gate')"
  q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('Gate', 'NOT REMOVE', 1410)"
  q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('AfterTheGate', 51, 'PASSED_THE_GATE', '1')"
  q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('AfterTheGate', 'NOT REMOVE', 1420)"
fi
echo "$stamp" > "$folder/built-with"
