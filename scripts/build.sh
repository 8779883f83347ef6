#!/usr/bin/env bash
# Configures and builds the suite (Release) in ./build, or in the folder TEC_BUILD_DIR names
# (relative to the source folder). Extra arguments go to cmake and may override the build type.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${TEC_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" --parallel "$(nproc)"
