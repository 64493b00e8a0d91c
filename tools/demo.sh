#!/usr/bin/env bash
# The demo command: installs what is missing, builds, generates the demo collection once
# (demo/) and starts the player on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/packages.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bin/OrvelloPlayer ] && [ -x build/bin/orvello-demo-collection ]; then
  if [ ! -f build/bin/data/database.sqlite ]; then
    build/bin/orvello-demo-collection --out build/bin --seed 1
  fi
  exec build/bin/OrvelloPlayer
fi
echo "Built. The player is not part of this build yet."
