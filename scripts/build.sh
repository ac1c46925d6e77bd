# Shared by scripts/test.sh, fuzz.sh and run.sh (sourced, not run): how a
# preset is configured and built.
#
#   build_preset PRESET [TARGET...]   configures build/PRESET and builds it
#                                     (the preset's targets, or those named)
#
# ZOLMA_WARNINGS_AS_ERRORS=ON (scripts/test.sh sets it, so CI does) makes
# every warning an error (CMAKE_COMPILE_WARNING_AS_ERROR); any other value
# or none leaves warnings as warnings, also in a folder CI built before.
# ZOLMA_JOBS sets the build's parallel jobs (the machine's cores unless set).
build_preset() {
  local preset=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  local werror=OFF
  [ "${ZOLMA_WARNINGS_AS_ERRORS:-}" != ON ] || werror=ON
  cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" >/dev/null
  cmake --build --preset "$preset" -j "${ZOLMA_JOBS:-$(nproc)}" "${targets[@]}"
}
