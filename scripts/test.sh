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

# Every test has its own home and settings folders (set by ctest); the user's own Qt settings
# must come out of the run as they went in.
user_settings() {
  local config="${XDG_CONFIG_HOME:-$HOME/.config}" data="${XDG_DATA_HOME:-$HOME/.local/share}"
  find "$config/QtProject.conf" "$config/QtProject" "$config/tavorin-pm" "$config/TavorinPM" \
       "$data/QtProject" "$data/tavorin-pm" -type f -print0 2>/dev/null | sort -z | xargs -0 -r sha256sum || true
}
settings_before=$(user_settings)

# SANE's test backend stops its reader thread with an asynchronous cancel; one that lands inside
# malloc leaves the thread holding its heap's lock, and the scan test hangs until its time-out (a
# fault of the backend, not of the program). When that test alone failed, it runs once more; any
# other failure stands.
run_suite() {
  (cd "$1" && ctest --output-on-failure -j "$jobs") && return 0
  local failed="$1/Testing/Temporary/LastTestsFailed.log"
  if [ -f "$failed" ] && [ "$(cut -d: -f2 "$failed")" = "test_sanescan" ]; then
    echo "test_sanescan failed alone (SANE's test backend can hang on a cancel): running it once more" >&2
    (cd "$1" && ctest --output-on-failure -R '^test_sanescan$')
    return
  fi
  return 1
}

status=0
run_suite build || status=1
run_suite build-offsite || status=1

if [ "$(user_settings)" != "$settings_before" ]; then
  echo "The tests changed the user's own Qt settings files:" >&2
  diff <(echo "$settings_before") <(user_settings) >&2 || true
  status=1
fi
exit $status
