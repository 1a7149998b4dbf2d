#!/usr/bin/env bash
# Installs what is missing, builds, assembles the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavorin-pm
exec build/AppDir/tavorin-pm "$@"
