#!/usr/bin/env bash
# The README's run command: installs what is missing, builds, sets up (or reuses) the
# installation folder with its own database server and the sample tariff, and starts Velmora.
#   scripts/run.sh [installation folder]   (default ~/.local/share/tec)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$HOME/.local/share/tec}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" -DTEC_BUILD_TESTS=OFF
if [ -x "$top/scripts/setup-installation.sh" ]; then
  # Leaves the installation's database server running for Velmora.
  "$top/scripts/setup-installation.sh" "$dest"
fi
# Velmora runs from the installation folder, where it finds ConfigDataBase.ini and its server.
if [ -x "$top/build/browser/Velmora" ]; then
  install -m 755 "$top/build/browser/Velmora" "$dest/Velmora"
fi
if [ -x "$dest/Velmora" ]; then
  exec "$dest/Velmora"
fi
echo "Instalação pronta em $dest."
