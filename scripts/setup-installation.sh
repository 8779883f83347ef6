#!/usr/bin/env bash
# Sets up an installation folder, or brings one up to date: the folder layout, its own database
# server (a link to the system's mariadbd) with database tec, the schema and the sample tariff,
# and the installation's database login. Running it again reuses everything and loses nothing.
# Leaves the server running.
#   scripts/setup-installation.sh FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:?uso: setup-installation.sh PASTA}
if [ ! -f "$top/build/build.ninja" ]; then
  "$top/scripts/build.sh" -DTEC_BUILD_TESTS=OFF
fi
cmake --build "$top/build" --target tec-setup Pellaro
"$top/build/setup/tec-setup" "$dest" --source "$top"
# Pellaro lives in mysql/bin/ of the installation, beside the server it manages.
install -m 0755 "$top/build/manager/Pellaro" "$dest/mysql/bin/Pellaro"
