# Sourced by scripts/test and the whole-process benchmarks: a private
# PulseAudio server with a null sink at 11025 Hz mono (a bit-exact loop:
# what is played into it comes back from its monitor), made the default
# sink and, through a remapped monitor, the default source.
#   start_sound_server DIR   starts it in DIR and exports PULSE_SERVER
#   stop_sound_server        stops it and its monitor reader
# A recorder on the monitor keeps the idle null sink from stalling the first
# stream; SOUND_MONITOR_LATENCY_MS sets its latency (the server then wakes
# that often, and every stream with it). SOUND_SHM=yes turns shared memory on.

start_sound_server() {
  local dir="$1"
  cat > "$dir/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=glacitype_loop rate=11025 channels=1 format=s16le
load-module module-remap-source master=glacitype_loop.monitor source_name=glacitype_loop_in
set-default-sink glacitype_loop
set-default-source glacitype_loop_in
PA
  # Shared memory off on both sides unless SOUND_SHM=yes (as a desktop's
  # server has it): the tests' loop moves little data, and memory blocks
  # shared across many short clients have tripped assertions.
  local shm="${SOUND_SHM:-no}" disable=yes
  [ "$shm" = yes ] && disable=no
  echo "enable-shm = $shm" > "$dir/client.conf"
  export PULSE_CLIENTCONFIG="$dir/client.conf"
  export PULSE_SERVER="unix:$dir/native"
  HOME="$dir" pulseaudio -n -F "$dir/server.pa" --exit-idle-time=-1 --daemonize=no \
    --disallow-exit --disable-shm=$disable --log-target=file:"$dir/pulse.log" &
  sound_server_pid=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  local latency=()
  [ -n "${SOUND_MONITOR_LATENCY_MS:-}" ] && latency=(--latency-msec="$SOUND_MONITOR_LATENCY_MS")
  pacat -r -d glacitype_loop.monitor "${latency[@]}" >/dev/null 2>&1 &
  sound_monitor_pid=$!
}

stop_sound_server() {
  [ -n "${sound_monitor_pid:-}" ] && kill "$sound_monitor_pid" 2>/dev/null || true
  [ -n "${sound_server_pid:-}" ] && kill "$sound_server_pid" 2>/dev/null && wait "$sound_server_pid" 2>/dev/null || true
  sound_monitor_pid="" sound_server_pid=""
}
