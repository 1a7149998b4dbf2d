#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and its benchmarks need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins
  qt6-charts-dev libqt6opengl6-dev libgl-dev libvulkan-dev libxkbcommon-dev
  libsqlite3-dev libxlsxwriter-dev libzip-dev libgsf-1-dev
  libqt6sql6-odbc unixodbc odbc-postgresql tdsodbc postgresql
  libx11-dev libxfixes-dev
  libsane-dev libsane1
  fonts-noto-cjk fonts-arphic-ukai qt6-translations-l10n
  xvfb xauth poppler-utils unzip
  pandoc cups-daemon cups-client printer-driver-cups-pdf
  qtkeychain-qt6-dev libcurl4-openssl-dev python3-aiosmtpd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
