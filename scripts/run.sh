#!/usr/bin/env bash
# Sets up what running needs and runs the program on the sample data set:
# the packages, then of the default build only the program, the tools and
# the sample data set (not the tests and their networks), then the program
# in build/default/data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/build.sh
build_preset default zolma zolmanet netgen zolma_sample_data
for need in build/default/app/zolma build/default/data/DMEBHF; do
  if [ ! -e "$need" ]; then
    echo "the build did not make $need" >&2
    exit 1
  fi
done
cd build/default/data && exec ../app/zolma "$@"
