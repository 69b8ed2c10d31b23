#!/usr/bin/env bash
# Sets up, builds and runs Vantrel: the window on a desktop; on a machine
# without a display, the headless modes on a sample sentence.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
text="Greetings, human. I am Vantrel, a completely synthesized voice."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/vantrel "$@"
fi
echo "No display: showing the headless modes instead of the window."
./build/vantrel --phonemes "$text"
./build/vantrel --render "$text" vantrel-greeting.wav --preset "${VANTREL_PRESET:-CLASSIC}"
