#!/usr/bin/env bash
# Makes the pictures of the walkthrough "Help/PMLC.htm" again: a fresh program folder is assembled
# in a temporary folder, the program is started on it offscreen, one sale is taken through its
# windows and each window is saved into src/console/help/shots/. Run it after a window of the
# road changed, and commit the pictures; the tests make them again into the build folder only.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target pm-helpshots
QT_QPA_PLATFORM=offscreen build/tests/walkthrough/pm-helpshots src/console/help/shots
echo "pictures written to src/console/help/shots/; assemble again to deliver them"
