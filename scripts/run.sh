#!/usr/bin/env bash
# Installs what building and running need when it is missing, builds the program alone (no tests,
# no benchmarks) and starts it. It keeps set.ini and Plist.m3u in its build folder, build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
pelumo_install_deps "${PELUMO_RUN_PACKAGES[@]}"
cmake --preset run >/dev/null
cmake --build --preset run --target pelumo
exec build/run/pelumo "$@"
