#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tool need, when
# any of them is missing. Safe to run again.
set -euo pipefail
pkgs=(build-essential cmake ninja-build googletest libgtest-dev libbenchmark-dev libboost-graph-dev
      libncurses-dev libcairo2-dev libfontconfig1-dev libfreetype-dev libcups2-dev
      fonts-liberation2 poppler-utils tmux python3
      dpkg-dev file mandoc groff-base lintian strace
      clang libclang-rt-14-dev)
sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo

# The packages named that are not installed, one a line.
missing_of() {  # package...
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# Installs the packages named that are missing (apt-get's options after --).
install_missing() {  # package... [-- apt-get option...]
  local pkgs=() opts=() missing
  while [ $# -gt 0 ] && [ "$1" != -- ]; do pkgs+=("$1"); shift; done
  [ $# -eq 0 ] || { shift; opts=("$@"); }
  mapfile -t missing < <(missing_of "${pkgs[@]}")
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${opts[@]}" "${missing[@]}"
}

install_missing "${pkgs[@]}"

# The CUPS printing tests start a print server of their own (tests/print/
# cupsprivat.h): Debian's cupsd, its client programs, ipptool and the PDF
# queue's backend, without recommended extras. Installing them must not
# start the system's print server, so service starts are refused for the
# time of the install where nothing refuses them yet. Where they cannot be
# installed, the CUPS tests are skipped, not failed.
cups_pkgs=(cups-daemon cups-client cups-ipp-utils printer-driver-cups-pdf)
if [ -n "$(missing_of "${cups_pkgs[@]}")" ]; then
  policy=/usr/sbin/policy-rc.d
  made_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && made_policy=1
  fi
  if ! install_missing "${cups_pkgs[@]}" -- --no-install-recommends; then
    echo "the CUPS packages could not be installed: the CUPS printing tests will be skipped"
  fi
  if [ -n "$made_policy" ]; then $sudo rm -f "$policy"; fi
fi
