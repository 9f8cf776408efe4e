#!/usr/bin/env bash
# The main job: builds and stages the installation root, then runs the full
# chain (ANPR -> make/model -> seat-belt, share/plenar/full-chain-pipeline.json)
# with the host program, which writes the tracks with their make/model and
# seats as JSON Lines (docs/plenar-host.md). Without the program it lists the
# root.
#   scripts/run.sh [build-dir]     (default: ./build/plain)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/plain}

scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

stage="$build/stage"
if [ -x "$stage/bin/plenar-host" ]; then
  exec env TARVO_DIST_HOME="$stage" "$stage/bin/plenar-host" "$stage/share/plenar/full-chain-pipeline.json"
fi
echo "staged installation root: $stage"
(cd "$stage" && find . -type f | sort)
