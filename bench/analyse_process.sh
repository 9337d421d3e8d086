#!/usr/bin/env bash
# CPU time (user + system) of the whole `glacitype analyse` process on a full
# recording, 7294 blocks (45 minutes, 60 MB of WAV), beside sox drawing the
# same spectrogram (one 2048-point transform per 4096 samples) as the
# yardstick. Prints the median of RUNS runs of each.
#
#   bench/analyse_process.sh BUILD_DIR [RUNS]     (BUILD_DIR: a Release tree with the benchmarks)
set -euo pipefail
build="${1:?usage: analyse_process.sh BUILD_DIR [RUNS]}"
runs="${2:-11}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bench/receive_step_bench" make-wav "$work/in.wav"

# Median CPU seconds of running "$@" RUNS times.
cpu_median() {
  local TIMEFORMAT='%3U %3S' i
  for ((i = 0; i < runs; ++i)); do
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f\n", $1 + $2 }'
  done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ours=$(cpu_median "$build/src/app/glacitype" analyse "$work/in.wav" -o "$work/store.dat")
sox=$(cpu_median sox "$work/in.wav" -n spectrogram -x 7294 -X 2.69165 -y 1025 -o "$work/sox.png")
echo "glacitype analyse, 7294 blocks: $ours s CPU (median of $runs)"
echo "sox spectrogram,   7294 blocks: $sox s CPU (median of $runs)"
awk -v a="$ours" -v b="$sox" 'BEGIN { printf "ratio: 1/%.1f of sox\n", b / a }'
