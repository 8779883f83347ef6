#!/usr/bin/env bash
# Sets up an installation folder, or brings one up to date: the folder layout, its own database
# server (a link to the system's mariadbd) with database tec, the schema and the sample tariff,
# the installation's database login and the three programs. Running it again reuses everything,
# replaces the programs by the ones just built and loses nothing else. Leaves the server running.
#   scripts/setup-installation.sh FOLDER [tec-setup options]
# Further options go to tec-setup (the publisher's --archive-password-file and --publisher-key).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:?uso: setup-installation.sh PASTA}
if [ ! -f "$top/build/build.ninja" ]; then
  "$top/scripts/build.sh" -DTEC_BUILD_TESTS=OFF
fi
cmake --build "$top/build" --target tec-setup Velmora Dravik Pellaro
"$top/build/setup/tec-setup" "$dest" --source "$top" "${@:2}"
# Velmora and Dravik run from the installation folder, where they find ConfigDataBase.ini;
# Pellaro lives in mysql/bin/, beside the server it manages.
install -m 0755 "$top/build/browser/Velmora" "$dest/Velmora"
install -m 0755 "$top/build/calculator/Dravik" "$dest/Dravik"
install -m 0755 "$top/build/manager/Pellaro" "$dest/mysql/bin/Pellaro"
