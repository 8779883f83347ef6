#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test, when they are missing.
# Reports and printed texts are laid out in Arial: Liberation Sans has its measures, where a
# fallback font would wrap lines elsewhere and join letters ("fi") into ligatures in the PDF text.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libgl-dev qt6-translations-l10n
  mariadb-server-core mariadb-client-core
  libzip-dev zlib1g-dev libxlsxwriter-dev libsodium-dev libxcb1-dev
  xdg-utils zip unzip npm adwaita-icon-theme
  fonts-liberation
  qpdf poppler-utils python3-openpyxl img2pdf openssl xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
# npm may come from elsewhere than Debian's package.
if command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Instalando: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
