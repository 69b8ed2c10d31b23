#!/usr/bin/env bash
# Installs every Debian package Vantrel needs to build, test and benchmark.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain and core libraries
  build-essential cmake pkg-config git
  libicu-dev nlohmann-json3-dev
  # --say plays through libpulse-simple: its header here, the library loaded at run time
  libpulse-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3 time
  # sanitizer and fuzzing builds, and the code style check
  clang libclang-rt-14-dev clang-format
  # the Qt module: widgets, audio, offscreen rendering, svg icon
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins
  libgl-dev
  # the monospaced face of the CRT look; Noto Sans Mono as well, which takes
  # over the generic "monospace" on many desktops, so the suite shows that
  # the look does not depend on it
  fonts-dejavu-core fonts-noto-mono
  # real audio and display for the end-to-end tests
  pulseaudio pulseaudio-utils xvfb xdotool dbus dbus-x11 x11-utils
  # the accessibility bus and Debian's Python client of it
  at-spi2-core python3-pyatspi
  # the speech service module's tests and benchmark: the real Speech Dispatcher,
  # its Python client and the peer module
  speech-dispatcher speech-dispatcher-espeak-ng python3-speechd
  # the screen reader the reading for listeners is tested and measured with
  orca
  # the pronouncing dictionary and the word list the lexicon for listeners is
  # built and measured against (scripts/build-listener-lexicon.py)
  pocketsphinx-en-us wamerican
  # packaging and its checks: desktop entry, AppStream metainfo, Debian's
  # packages (lintian), the installed window's system calls (strace)
  desktop-file-utils appstream dpkg-dev file lintian strace
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
