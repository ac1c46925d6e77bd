#!/usr/bin/env bash
# The program as a user installs it, from the release build (no tests, no
# test hooks): the install rules, the installed programs, the manual pages
# and the Debian package.
#
#   1. `cmake --install` with DESTDIR into a staging folder installs exactly
#      the files of tests/install/files.txt, under /usr.
#   2. The installed programs carry no RPATH/RUNPATH and no path of the
#      source tree or the build folder, and carry Debian's hardening (PIE,
#      relocations read-only and bound at start, stack protector, checked
#      functions of _FORTIFY_SOURCE).
#   3. The staged zolmanet, started elsewhere with a bare environment,
#      compiles the staged description into a temporary folder, byte for
#      byte the data set the build made (which is the staged one too).
#   4. The staged zolma, in a real terminal (tmux, a server of its own
#      in a folder of its own: tests/app/tmux_case.sh),
#      starts in a copy of the staged sample folder, computes Nürnberg Hbf -
#      Erlangen (24 km on every day: no dated change lies on the way),
#      prints the result into the copy's druck/ and ends with status 0.
#   5. The manual pages render without a warning (groff -ww, mandoc lint)
#      and have their sections.
#   6. cpack makes the Debian package: its files are the same list, owned
#      by root, and its Depends name the shared libraries (dpkg-shlibdeps)
#      and fonts-liberation2; its maintainer is a "Name <address>";
#      lintian, where it is installed, reports no error and no warning.
#      The package is only looked at, never installed: the machine stays
#      as it was.
#
# Every wait looks for its result, with a limit of half a minute; the tmux
# server and the temporary folder are removed on every way out.
# Usage: install_test.sh RELEASE_BUILD_FOLDER
set -euo pipefail
export LC_ALL=C.UTF-8  # this script's own pattern matching and sorting
[ $# -eq 1 ] || { echo "usage: install_test.sh RELEASE_BUILD_FOLDER" >&2; exit 2; }
build=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
session=inst
source "$src/tests/app/tmux_case.sh"
trap 'tmux_cleanup; rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
step() { echo "-- $*"; }

expected=$work/expected
grep -v -e '^#' -e '^$' "$src/tests/install/files.txt" | sort >"$expected"

step "cmake --install with DESTDIR"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
root=$stage/usr
(cd "$stage" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed"
diff -u "$expected" "$work/installed" || fail "the installed files differ from tests/install/files.txt"

step "no RPATH and no path of the tree in the programs"
for p in zolma zolmanet netgen; do
  bin=$root/bin/$p
  [ -x "$bin" ] || fail "$bin is not executable"
  if readelf -d "$bin" | grep -E 'RPATH|RUNPATH'; then fail "$p carries a library path"; fi
  for path in "$src" "$build"; do
    if strings -a "$bin" | grep -F -- "$path"; then fail "$p names $path"; fi
  done
done

step "the programs carry Debian's hardening"
for p in zolma zolmanet netgen; do
  bin=$root/bin/$p
  readelf -hW "$bin" | grep -q 'Type: *DYN' || fail "$p is no position-independent program"
  readelf -dW "$bin" | grep -q 'FLAGS_1.*PIE' || fail "$p is not marked PIE"
  readelf -dW "$bin" | grep -qE 'BIND_NOW|FLAGS_1.* NOW' || fail "$p is not bound at start (-z now)"
  readelf -lW "$bin" | grep -q GNU_RELRO || fail "$p has no read-only relocations (-z relro)"
  syms=$(readelf --dyn-syms -W "$bin")
  grep -q '__stack_chk_fail' <<<"$syms" || fail "$p has no stack protector"
  grep -qE '__[a-z]+_chk' <<<"$syms" || fail "$p calls no checked function (_FORTIFY_SOURCE)"
done

step "the staged zolmanet compiles the staged description as the build did"
out=$work/compiled
(cd "$work" && env -i PATH=/usr/bin:/bin "$root/bin/zolmanet" \
   -o "$out" "$root/share/zolma/beispiel/beschreibung") || fail "zolmanet failed"
n=0
for f in "$root"/share/zolma/beispiel/DM*; do
  name=$(basename "$f")
  cmp "$out/$name" "$build/data/$name" || fail "$name compiled from the staged description differs"
  cmp "$f" "$build/data/$name" || fail "the installed $name differs from the build's"
  n=$((n + 1))
done
[ "$n" -eq 9 ] || fail "$n data files installed, not 9"
[ "$(find "$out" -mindepth 1 | wc -l)" -eq 9 ] || fail "zolmanet left more than the data files"

step "the staged zolma computes a distance in a copy of the staged sample"
data=$work/beispiel
cp -r "$root/share/zolma/beispiel" "$data"
chmod -R u+w "$data"
# A bare environment: no library path, a home without CUPS settings, and
# a print server that does not exist, so that printing goes to druck/.
tmux_launch 80 24 <<RUN
cd '$data' || exit 1
env -i PATH=/usr/bin:/bin HOME='$work' TERM=xterm-256color LANG=C.UTF-8 \
  CUPS_SERVER='$work/kein-cups.sock' '$root/bin/zolma' 2>'$work/stderr'
echo "ENDE=\$?"
sleep 600
RUN
wait_for "Daten vom" || fail "zolma did not start"
keys 'Nürnberg Hbf' Enter
wait_for "Abgang: *Nürnberg Hbf" || fail "the origin was not resolved"
keys 'Erlangen' Enter M-b
wait_for "24 km" || fail "no distance"
screen | grep -q "Nach: *Erlangen" || { screen; fail "the destination is not shown"; }
keys M-d
wait_for "gedruckt:" || fail "the printout was not reported"
pdfs=("$data"/druck/KRV_Entfernungsberechnung-*.pdf)
[ -f "${pdfs[0]}" ] || { ls -la "$data"; fail "no PDF in the copy's druck/"; }
[ "$(head -c 4 "${pdfs[0]}")" = "%PDF" ] || fail "${pdfs[0]} is no PDF"
keys Escape Escape
wait_for "ENDE=0" || { cat "$work/stderr"; fail "zolma did not end with status 0"; }
tmux_stop

step "the manual pages render without a warning"
declare -A sections=(
  [man1/zolma.1.gz]="BEZEICHNUNG|ÜBERSICHT|BESCHREIBUNG|OPTIONEN|TASTEN|DATEIEN|UMGEBUNG|RÜCKGABEWERT|BEISPIELE|SIEHE AUCH"
  [man1/zolmanet.1.gz]="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|FILES|ENVIRONMENT|EXIT STATUS|EXAMPLES|SEE ALSO"
  [man1/netgen.1.gz]="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|FILES|ENVIRONMENT|EXIT STATUS|EXAMPLES|SEE ALSO"
  [man5/zolmanet.5.gz]="NAME|SYNOPSIS|DESCRIPTION|FILES|EXAMPLES|SEE ALSO"
)
for page in "${!sections[@]}"; do
  file=$root/share/man/$page
  warnings=$(zcat "$file" | groff -ww -z -man 2>&1) || fail "groff failed on $page"
  [ -z "$warnings" ] || { echo "$warnings"; fail "groff warns on $page"; }
  warnings=$(mandoc -T lint "$file" 2>&1) || { echo "$warnings"; fail "mandoc lint fails on $page"; }
  [ -z "$warnings" ] || { echo "$warnings"; fail "mandoc lint warns on $page"; }
  shown=$(zcat "$file" | mandoc -T utf8 -man | sed 's/.\x08//g')
  IFS='|' read -r -a want <<<"${sections[$page]}"
  for s in "${want[@]}"; do
    grep -qx -- "$s" <<<"$shown" || fail "$page has no section $s"
  done
done

step "the Debian package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/pkg/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents" | sort >"$work/packaged"
diff -u "$expected" "$work/packaged" || fail "the package's files differ from tests/install/files.txt"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" ||
  fail "files in the package not owned by root"
[ "$(dpkg-deb -f "$deb" Package)" = zolma ] || fail "the package is not named zolma"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "the package has no description"
dpkg-deb -f "$deb" Maintainer | grep -qE '^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$' ||
  fail "the package's maintainer is no \"Name <address>\": $(dpkg-deb -f "$deb" Maintainer)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')
for need in fonts-liberation2 libc6 libstdc++6 libncursesw6 libtinfo6 libcairo2 libfontconfig1 libcups2; do
  grep -qxF -- "$need" <<<"$names" || fail "Depends lacks $need"
done
if command -v lintian >/dev/null; then
  step "lintian"
  # lintian keeps a cache folder in the temporary folder that it does not
  # remove: it gets one inside the test's own folder.
  mkdir -p "$work/lintian-tmp"
  TMPDIR="$work/lintian-tmp" lintian --fail-on error,warning "$deb" ||
    fail "lintian reports an error or a warning"
else
  echo "lintian is not installed: the package's lint is not checked (scripts/deps.sh installs it)"
fi
echo "install test: passed"
