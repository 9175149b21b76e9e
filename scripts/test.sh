#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the developer
# build (behaviour, Qt binding, engine and screen tests), then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer; last, the optimised build that scripts/run.sh
# makes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
pelumo_install_deps "${PELUMO_RUN_PACKAGES[@]}" "${PELUMO_TEST_PACKAGES[@]}"
jobs=$(nproc)

# Every C++ file is formatted as the project's .clang-format says.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Each test runs once: a test that fails now and then is a fault to find, not noise to absorb.
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The README's other command builds the optimised program alone (scripts/run.sh): it must build
# too, and an optimised build warns where a debug build does not.
cmake --preset run >/dev/null
cmake --build --preset run -j "$jobs" --target pelumo
