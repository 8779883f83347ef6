#!/usr/bin/env bash
# The README's run command: installs what is missing, builds, sets up (or reuses) the
# installation folder with its own database server and the sample tariff, and starts Velmora.
#   scripts/run.sh [installation folder]   (default ~/.local/share/tec)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$HOME/.local/share/tec}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" -DTEC_BUILD_TESTS=OFF
# Leaves the installation's database server running for Velmora.
"$top/scripts/setup-installation.sh" "$dest"
exec "$dest/Velmora"
