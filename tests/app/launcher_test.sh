#!/usr/bin/env bash
# The installed command: the loader maps no Qt and no libpulse for it; what
# it does not run itself reaches the full program, with the output and exit
# status the full program gives; the headless commands it runs need no full
# program; and a full program that cannot be started gives one line and
# status 127 (missing) or 126 (not executable).
#   launcher_test.sh GLACITYPE FULL_PROGRAM VERSION
set -uo pipefail
command="$(realpath "$1")" full="$(realpath "$2")" version="$3"
# The build tree lays the two out as they are installed.
dir="$(realpath --relative-to="$(dirname "$command")" "$(dirname "$full")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# check STATUS LINE COMMAND...: COMMAND exits STATUS, and LINE is a whole line
# of its output (stdout and stderr together); an empty LINE: no output.
check() {
  local status="$1" line="$2"
  shift 2
  "$@" >"$work/out" 2>&1
  local got=$?
  if [ "$got" -ne "$status" ] || { [ -n "$line" ] && ! grep -qxF -- "$line" "$work/out"; } ||
     { [ -z "$line" ] && [ -s "$work/out" ]; }; then
    echo "FAIL: $* exited $got (want $status with the line '$line'); its output:"
    cat "$work/out"
    failed=1
  fi
}

LD_TRACE_LOADED_OBJECTS=1 "$command" >"$work/libs"
grep -q libsndfile "$work/libs" || { echo "FAIL: the loader lists no libsndfile:"; cat "$work/libs"; failed=1; }
if grep -E 'libQt6|libpulse' "$work/libs"; then echo "FAIL: the command maps Qt or libpulse"; failed=1; fi

# Through the command, as from the full program itself: the same status, the
# same bytes on stdout and stderr.
while IFS='|' read -r args status line; do
  read -ra words <<<"$args"
  check "$status" "$line" "$command" "${words[@]}"
  "$full" "${words[@]}" >"$work/full.out" 2>"$work/full.err"
  direct=$?
  "$command" "${words[@]}" >"$work/cmd.out" 2>"$work/cmd.err"
  if [ "$?" -ne "$direct" ] || ! cmp -s "$work/full.out" "$work/cmd.out" || ! cmp -s "$work/full.err" "$work/cmd.err"; then
    echo "FAIL: '$args' through the command differs from the full program run directly"
    failed=1
  fi
done <<EOF
--version|0|glacitype $version
--help|0|Usage: glacitype [options]
--bogus|2|glacitype: Unknown option 'bogus'.
--rx-file|2|glacitype: Missing value after '--rx-file'.
analyze in.wav|2|glacitype: unexpected argument 'analyze'
grab|2|glacitype grab: usage: glacitype grab IN.wav|--input-device NAME [--every MIN] -o DIR [--start YYYY-MM-DDTHH:MM:SSZ] [--callsign CALL]
station --help|0|usage: glacitype station [--config FILE] [--http ADDRESS:PORT] [window options]
EOF

# A copy of the command in a folder of its own seeks the full program beside
# it, from its own file (through a link to it too), never on PATH.
mkdir -p "$work/bin"
cp "$command" "$work/bin/glacitype"
ln -s "$work/bin/glacitype" "$work/link"
sought="$(realpath -m "$work/bin/$dir/glacitype")"
check 0 "" "$work/bin/glacitype" send --text CQ -o "$work/cq.wav"
head -c 4 "$work/cq.wav" 2>/dev/null | grep -q RIFF || { echo "FAIL: send with no full program wrote no WAV file"; failed=1; }
check 127 "glacitype: cannot start $sought: No such file or directory" env PATH="$(dirname "$full"):$PATH" "$work/link" --version
mkdir -p "$(dirname "$sought")"
touch "$sought"
check 126 "glacitype: cannot start $sought: Permission denied" "$work/bin/glacitype" --version
ln -sf "$full" "$sought"
check 0 "glacitype $version" "$work/link" --version
exit "$failed"
