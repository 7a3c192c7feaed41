#!/usr/bin/env bash
# Redraws the diagrams of docs/: speed-profiles.svg and homing.svg from runs
# on the simulated card, io-layout.svg from the named constants.
# Usage: scripts/diagrams.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
cmake --build "$build" --target kmc2615-diagrams
"$build/tools/diagrams/kmc2615-diagrams" "$root/docs"
