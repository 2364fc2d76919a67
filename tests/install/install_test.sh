#!/bin/sh
# install_test.sh <build dir> <bindir> <module file> <datadir>   (the last three relative to the prefix)
set -eu
build=$1 bindir=$2 module_file=$3 datadir=$4
scratch=$(mktemp -d)
prefix=$scratch/installed
client=
trap '[ -n "$client" ] && kill "$client" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
module="$prefix/$module_file"
for f in "$prefix/$bindir/bar-client" "$module" "$prefix/$datadir/applications/bar-client.desktop" \
  "$prefix/$datadir/icons/hicolor/scalable/apps/bar-client.svg"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
# the module is found from the program's own folder, not through a library search path
if readelf -d "$prefix/$bindir/bar-client" | grep -E "RPATH|RUNPATH" >/dev/null; then
  fail "the installed client carries a library search path"
fi

# the installed tree, moved as a whole, away from its build: the client loads the module right
# after its first frame
mv "$prefix" "$scratch/moved"
prefix=$scratch/moved
module="$prefix/$module_file"
HOME="$prefix" XDG_RUNTIME_DIR="$prefix" "$prefix/$bindir/bar-client" >/dev/null 2>&1 &
client=$!
i=0
while [ $i -lt 200 ]; do
  kill -0 "$client" 2>/dev/null || fail "the installed client stopped"
  grep -F "$module" "/proc/$client/maps" >/dev/null 2>&1 && { echo "installed client loaded $module"; exit 0; }
  sleep 0.1
  i=$((i + 1))
done
fail "the installed client did not load its HTTP module within 20 s"
