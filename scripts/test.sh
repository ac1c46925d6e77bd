#!/usr/bin/env bash
# Builds and runs the whole test suite: first the release build (the
# program and the tools as they are installed), then a normal build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer that fails on
# any report, each with all tests (build_release_hooks among them checks
# that the release programs hold no test hook). A test that leaves a
# process running (a tmux server, a print server, the program) fails the
# run as well (scripts/leftovers.py names it and ends it). Then the release
# build is installed into a staging folder and its package made and checked
# (tests/install/install_test.sh; nothing is installed into the machine).
# Last, every fuzz target runs in the reproducible mode of scripts/fuzz.sh
# (a fixed seed and number of runs from the seed corpora, so a failure
# repeats); a crash there fails the run too, with its reproducer in the log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

echo "== release build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

for preset in default sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  python3 scripts/leftovers.py -- ctest --preset "$preset" -j "$(nproc)"
done

echo "== release build: install, manual pages, package"
python3 scripts/leftovers.py -- bash tests/install/install_test.sh build/release

echo "== fuzz targets"
bash scripts/fuzz.sh -r
