#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test, when any is missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libsdl2-dev libsndfile1-dev libvorbis-dev libmpg123-dev libshout-dev libaubio-dev
  libtag1-dev libjpeg-dev libcurl4-openssl-dev libsqlite3-dev libgtest-dev libbenchmark-dev
  lame mpg123 icecast2 xvfb xdotool sqlite3 sox fonts-liberation fonts-dejavu-core
  fluidsynth fluid-soundfont-gm
  fretsonfire-songs-muldjord fretsonfire-songs-sectoid
  locales
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y "${missing[@]}"
fi
# The tests check that number and time texts ignore a comma-decimal locale;
# compile one when the machine has none.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not compile the de_DE.UTF-8 locale" >&2
fi
