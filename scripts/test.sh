#!/usr/bin/env bash
# Builds and runs the whole test suite, as CI does (.ci/run), each stage
# with its time:
#   1. the release build (the program and the tools as they are installed);
#   2. the normal build and all its tests;
#   3. the build with AddressSanitizer and UndefinedBehaviorSanitizer,
#      which fails on any report, and all its tests (build_release_hooks
#      among them checks that the release programs hold no test hook);
#   4. the release build installed into a staging folder and its package
#      made and checked (tests/install/install_test.sh; nothing is
#      installed into the machine);
#   5. every fuzz target in the reproducible mode of scripts/fuzz.sh (a
#      fixed seed and number of runs from the seed corpora, so a failure
#      repeats; the targets run side by side).
# Every build treats warnings as errors. A test that leaves a process
# running (a tmux server, a print server, the program) or a file in its
# temporary folder fails the run as well (scripts/leftovers.py names it and
# removes it). After each CTest run the twenty slowest tests are listed,
# and at the end every stage with its seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build.sh
export ZOLMA_WARNINGS_AS_ERRORS=ON
jobs=${ZOLMA_JOBS:-$(nproc)}

times=()
started=$SECONDS
summary() {
  local line
  echo "== stage times"
  for line in "${times[@]}"; do echo "$line"; done
  printf '%6d s  all\n' $((SECONDS - started))
}
trap summary EXIT
# Runs one stage: its name, then the command; its time goes into the list.
stage() {  # name command...
  local name=$1 t0=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=$?
  times+=("$(printf '%6d s  %s' $((SECONDS - t0)) "$name")$([ "$rc" -eq 0 ] || echo " (failed: exit $rc)")")
  echo "-- $name: $((SECONDS - t0)) s"
  return "$rc"
}

# All tests of a preset's build, then its twenty slowest tests.
ctest_preset() {  # preset
  local log=build/$1/ctest.log rc=0
  python3 scripts/leftovers.py -- ctest --preset "$1" -j "$jobs" 2>&1 | tee "$log" || rc=$?
  echo "-- the twenty slowest tests of the $1 build:"
  sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) \.*\**.* \([0-9.]*\) sec$/\2 \1/p' "$log" |
    sort -rn | head -n 20 | awk '{ printf "%9.2f s  %s\n", $1, $2 }'
  return "$rc"
}

stage "dependencies" bash scripts/deps.sh
stage "release build" build_preset release
for preset in default sanitize; do
  stage "$preset build" build_preset "$preset"
  stage "$preset tests" ctest_preset "$preset"
done
stage "release build: install, manual pages, package" \
  python3 scripts/leftovers.py -- bash tests/install/install_test.sh build/release
stage "fuzz targets" bash scripts/fuzz.sh -r
