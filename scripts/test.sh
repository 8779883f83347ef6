#!/usr/bin/env bash
# The README's test command: installs what is missing, builds with warnings as errors and runs
# every test (each database test starts its own private MariaDB server).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" -DTEC_WERROR=ON -DTEC_BUILD_TESTS=ON
cd "$top/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
