#!/bin/sh
# Runs a command against a private PulseAudio server whose only output is a
# null sink (real-time clocked, no sound card needed), then stops the server.
# The sink takes the program's own format, 32-bit float mono at 44.1 kHz, so
# what its monitor records is what was played, sample for sample.
#
# Usage: with-pulse.sh [--idle] COMMAND...
# By default a silent stream keeps the sink busy for the whole run, as a
# desktop with other sound does. --idle leaves the sink alone, as a quiet
# machine whose only stream is the program's own: an idle null sink renders
# ahead and drains late, and the program must cope with both.
set -u
idle=
if [ "${1:-}" = "--idle" ]; then idle=1; shift; fi
dir=$(mktemp -d)
daemon= keepalive=
trap 'kill $keepalive $daemon 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/run"
chmod 700 "$dir/run"
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" PULSE_RUNTIME_PATH="$dir/run/pulse"
export PULSE_SERVER="unix:$dir/run/pulse/native"

# -n: no default.pa; --disallow-exit and no idle exit keep it up for the run.
pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
  --load="module-null-sink sink_name=vantrel_null format=float32le rate=44100 channels=1" \
  --load="module-native-protocol-unix" \
  --log-target=file:"$dir/pulse.log" &
daemon=$!
i=0
until pactl info >/dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 100 ]; then echo "PulseAudio did not start:"; cat "$dir/pulse.log"; exit 1; fi
  sleep 0.1
done

if [ -z "$idle" ]; then
  # An idle null sink renders two seconds ahead, which would delay every new
  # stream by as much. A silent low-latency stream keeps its blocks short, and
  # a suspend/resume cycle drops what was rendered before it connected.
  pacat --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 /dev/zero &
  keepalive=$!
  sleep 0.2
  pactl suspend-sink vantrel_null 1
  pactl suspend-sink vantrel_null 0
fi

"$@"
