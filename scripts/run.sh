#!/usr/bin/env bash
# Installs what is missing, builds, assembles the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavorin-pm pm-assemble
# The folder is completed on every start, not only after a relink: a deleted database is made
# anew from the schema (an existing one is never touched), and missing folders come back.
edition=standard
if grep -q '^OFFSITE_EDITION:BOOL=ON$' build/CMakeCache.txt; then edition=offsite; fi
build/tools/pm-assemble build/AppDir "$edition"
exec build/AppDir/tavorin-pm "$@"
