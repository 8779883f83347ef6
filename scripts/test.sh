#!/usr/bin/env bash
# The README's test command: installs what is missing, builds with warnings as errors and runs
# every test (each database test starts its own private MariaDB server).
#
#   scripts/test.sh              the Release build in ./build
#   scripts/test.sh --sanitize   an AddressSanitizer and UndefinedBehaviorSanitizer build in
#                                ./build-sanitize; any finding, a leak included, fails its test
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=build
options=(-DTEC_WERROR=ON -DTEC_BUILD_TESTS=ON)
timeout=600
case "${1:-}" in
  "") ;;
  --sanitize)
    build=build-sanitize
    options+=(-DTEC_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    timeout=1800 # instrumented programs run several times slower
    ;;
  *)
    echo "uso: $0 [--sanitize]" >&2
    exit 2
    ;;
esac
"$top/scripts/install-deps.sh"
TEC_BUILD_DIR=$build "$top/scripts/build.sh" "${options[@]}"
cd "$top/$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout "$timeout"
