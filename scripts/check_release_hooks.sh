#!/usr/bin/env bash
# Checks that the release build's programs hold no test hook: neither the
# fault injection, nor the test setters and readers, nor the counters that
# only the tests read, nor the print layer's call log. Lists the symbols of
# zolma, zolmanet and netgen with `nm -C` and looks for every name below as
# a whole word. Usage: check_release_hooks.sh RELEASE_BUILD_FOLDER
# Exit status 0 when none is found, 1 when one is (each named), 77 (the
# CTest skip code) when the folder holds no release build.
set -euo pipefail
dir=${1:?usage: check_release_hooks.sh RELEASE_BUILD_FOLDER}
programs=(app/zolma tools/zolmanet/zolmanet tools/netgen/netgen)

# The names of the test hooks, one a line.
hooks='
g_liveBlocks
poolAllokiert
speicherTreffer
zeilenTreffer
legBerechnungen
knotenLadeZaehler
listenZaehler
DbTestLiveBlocks
DbIndexReady
EbListenPoolFrei
EbListenPoolAllokiert
EbKnotenSpeicherLeeren
EbKnotenSpeicherTreffer
EbKmZeilenTreffer
EbVarLegBerechnungen
EbVarEbgbSchrittSetzen
EbWtStammAbfrageSetzen
EbKnotenLadeZaehler
ZolmaTestSetEngine
UtTestSetClock
UtTestSetFixedTime
UtTestSetTimeZone
MsgFileTestSetSwitch
MsgTestResetSender
MsgFormatTestReset
UtFaultAlloc
CursesTestSetFrameHook
UtFaultFailAllocAfter
UtFaultSetAnyHook
UtFaultAskingSite
UtFaultCall
UtFaultFailCall
UtFaultResetCalls
UtFaultWriteRoom
UtFaultLimitWrites
PrTestInstallRecorder
PrTestUninstall
PrTestCalls
PrTestSubmitted
PrTestLive
PrTestSetVersion
PrMakeRecordingBackend
PrRecordedDocuments
PrSetSettings
PrLastFileWritten
PrInstallBackend
PrCall
g_failWriteOf
g_failRenameOf
prstate::logCall
prstate::injected
prstate::fmt
prstate::quoted
'

for p in "${programs[@]}"; do
  if [[ ! -x "$dir/$p" ]]; then
    echo "no release build in $dir ($p missing): build the preset \"release\" first"
    exit 77
  fi
done
found=0
for p in "${programs[@]}"; do
  symbols=$(nm -C "$dir/$p")
  if [[ -z "$symbols" ]]; then
    echo "$p: nm lists no symbols"
    found=1
    continue
  fi
  while IFS= read -r name; do
    [[ -z "$name" ]] && continue
    if hits=$(grep -wF -- "$name" <<<"$symbols"); then
      echo "$p holds the test hook $name:"
      sed 's/^/    /' <<<"$hits"
      found=1
    fi
  done <<<"$hooks"
done
if [[ $found -ne 0 ]]; then
  echo "test hooks found in the release build ($dir)"
  exit 1
fi
echo "no test hook in ${programs[*]} ($dir)"
