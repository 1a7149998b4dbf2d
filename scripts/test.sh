#!/usr/bin/env bash
# Installs what is missing, builds both editions and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# The off-site edition is built too, so the switch never rots; its tests run in a second pass.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOFFSITE_EDITION=OFF >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-offsite -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOFFSITE_EDITION=ON -DPM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-offsite -j "$jobs"

status=0
(cd build && ctest --output-on-failure -j "$jobs") || status=1
(cd build-offsite && ctest --output-on-failure -j "$jobs") || status=1
exit $status
