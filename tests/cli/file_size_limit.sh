#!/bin/sh
# A file-size limit (ulimit -f) makes a write fail: one clear line, status 2
# and no output left behind; the SIGXFSZ it raises must not end the program.
# Usage: file_size_limit.sh GLACITYPE
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
(ulimit -f 8 && exec "$1" send --text "CQ CQ" -o "$dir/out.wav") 2>"$dir/err"
status=$?
cat "$dir/err"
[ "$status" -eq 2 ] && grep -q "File too large" "$dir/err" && [ ! -e "$dir/out.wav" ]
