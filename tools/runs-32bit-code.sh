#!/usr/bin/env bash
# Exits 0 when this machine can execute 32-bit x86 code, 1 when it cannot.
# Many 64-bit kernels are built or booted without 32-bit emulation: they refuse i386
# programs ("Exec format error"), and no 32-bit Wine can run there. The probe is a 93-byte
# static i386 program that only calls exit(0); it needs nothing installed. A machine that
# runs i386 programs only through an emulator registered with binfmt_misc counts as one that
# cannot: Wine under user-mode emulation is about twenty times slower, no way to test.
# SETUP_NO_32BIT=1 in the environment makes the probe answer "cannot" on any machine, so that
# the path of a machine without 32-bit code (the x86 Wine suite skipped, the x64 stub in the
# demo) can be run where 32-bit code runs.
set -u
case "${SETUP_NO_32BIT:-}" in
  "" | 0) ;;
  *) exit 1 ;;
esac
for entry in /proc/sys/fs/binfmt_misc/*; do
  case "${entry##*/}" in register | status) continue ;; esac
  [ -f "$entry" ] || continue
  if grep -qx enabled "$entry" 2>/dev/null &&
     grep -q '^magic 7f454c4601010100000000000000000002000300' "$entry" 2>/dev/null; then
    exit 1
  fi
done
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' > "$probe"
chmod +x "$probe"
"$probe" >/dev/null 2>&1 || exit 1
