#!/usr/bin/env bash
# The window program as an operator runs it, on a private X display (Xvfb,
# no window manager) and a private PulseAudio server whose null sink at
# 11025 Hz is the sound card (its monitor read by a recorder at the
# server's default latency): start-up to the window shown (median of RUNS
# starts), then the resident memory after SECONDS of receiving.
#
#   bench/window_process.sh BUILD_DIR [RUNS] [SECONDS]   (BUILD_DIR: a Release tree with the benchmarks)
set -euo pipefail
build="$(cd "${1:?usage: window_process.sh BUILD_DIR [RUNS] [SECONDS]}" && pwd)"
runs="${2:-11}"
seconds="${3:-60}"
work="$(mktemp -d)"
pids=()
. "$(dirname "$0")/../scripts/sound-server.sh"
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; --i)); do kill "${pids[i]}" 2>/dev/null || true; done
  stop_sound_server
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

start_sound_server "$work"

# A configured station in its working folder, settings of its own.
mkdir -p "$work/station" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
printf 'Q0ABC NONE' > "$work/station/ORVGLAC.INI"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
cd "$work/station"

"$build/bench/window_startup_bench" "$runs" "$build/src/app/glacitype" | tail -1

"$build/src/app/glacitype" >/dev/null 2>&1 &
app=$!
pids+=($app)
sleep "$seconds"
awk -v s="$seconds" '/^VmRSS|^VmHWM/ { printf "%s %.1f MB after %d s of receiving\n", $1, $2 / 1024, s }' "/proc/$app/status"
kill "$app"
wait "$app" || true
