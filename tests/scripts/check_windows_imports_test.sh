#!/usr/bin/env bash
# The import check of zu5.scr against stand-ins for file and objdump: it passes only on a list it read in full that
# holds KERNEL32 and DDRAW and nothing Windows does not ship.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/zu5.scr"
failures=0

# expect EXIT_CODE NAME OBJDUMP_BODY: runs the check with an objdump stand-in made of OBJDUMP_BODY (none when empty).
expect() {
  local wanted=$1 name=$2 body=$3 bin="$work/bin-$2"
  mkdir -p "$bin"
  for tool in sed grep cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  printf '#!/bin/sh\necho "$1: PE32 executable (GUI) Intel 80386, for MS Windows"\n' >"$bin/file"
  if [ -n "$body" ]; then printf '#!/bin/sh\n%s\n' "$body" >"$bin/i686-w64-mingw32-objdump"; fi
  chmod +x "$bin"/*
  local output status
  output=$(PATH=$bin "$BASH" "$script" "$work/zu5.scr" 2>&1)
  status=$?
  if { [ "$wanted" = 0 ] && [ $status -ne 0 ]; } || { [ "$wanted" != 0 ] && [ $status -eq 0 ]; }; then
    echo "FAIL $name: exit $status, wanted ${wanted/1/non-zero}: $output"
    failures=$((failures + 1))
  else
    echo "ok $name: exit $status"
  fi
}

names() { printf 'echo "\tDLL Name: %s"\n' "$@"; }

expect 0 system-dlls "$(names KERNEL32.dll DDRAW.dll USER32.dll GDI32.dll msvcrt.dll)"
expect 1 no-objdump ""
expect 1 objdump-fails "$(names KERNEL32.dll DDRAW.dll); exit 1"
expect 1 objdump-reads-nothing "exit 0"
expect 1 without-ddraw "$(names KERNEL32.dll USER32.dll)"
expect 1 without-kernel32 "$(names DDRAW.dll USER32.dll)"
expect 1 a-dll-windows-lacks "$(names KERNEL32.dll DDRAW.dll libstdc++-6.dll)"
[ $failures -eq 0 ]
