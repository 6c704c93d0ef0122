#!/usr/bin/env bash
# Works the demo's wizard on the virtual display as a user would: accepts the licence, keeps
# the folder, ticks the shortcut box and installs. Saves a screenshot of each page as PNG in
# the folder given. Usage: demo-autopilot.sh ARCH SCREENS_FOLDER
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=$1
shots=$2
bin="$root/build/win64/bin"
[ "$arch" = x86 ] && bin="$root/build/win32/bin"
title="Demo Product Setup"
mkdir -p "$shots"

drive() { WINE_TEST_ARCH=$arch "$root/tests/wine/wine-run" --timeout 60 "$bin/gui_driver.exe" "$@" 2>/dev/null | tr -d '\r'; }

# Waits until the page whose label CONTROL reads TEXT is on the screen.
page() {
  for _ in $(seq 1 150); do
    [ "$(drive text "$title" "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  echo "autopilot: the page \"$2\" did not appear" >&2
  return 1
}

shot() {
  drive screenshot "$title" "Z:${shots//\//\\}\\$1.bmp" >/dev/null &&
    convert "$shots/$1.bmp" "$shots/$1.png" && rm -f "$shots/$1.bmp" && echo "screenshot: $shots/$1.png"
}

click() { drive click "$title" "$1" >/dev/null; }

page WelcomeTitle "Welcome to the Demo Product Setup Wizard" || exit 1
shot 1-welcome
click NextButton
page TitleLabel "Licence Agreement" || exit 1
click AcceptRadio
shot 2-licence
click NextButton
page TitleLabel "Select Components" || exit 1
# The samples are not selected at first: their icon's menu selects them with what is below.
drive click-icon "$title" ComponentTree Samples >/dev/null
drive menu "$title" e "Z:${shots//\//\\}\\3-components-menu.bmp" >/dev/null &&
  convert "$shots/3-components-menu.bmp" "$shots/3-components-menu.png" && rm -f "$shots/3-components-menu.bmp" &&
  echo "screenshot: $shots/3-components-menu.png"
shot 3-components
click NextButton
page TitleLabel "Choose Install Location" || exit 1
shot 4-folder
click NextButton
page TitleLabel "Choose Options" || exit 1
click ShortcutCheck
shot 5-options
click NextButton
page TitleLabel "Installing" || exit 1
sleep 1.5
shot 6-progress
