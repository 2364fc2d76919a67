#!/bin/sh
# install_test.sh <build dir> <bindir> <module file> <datadir> <app id>
# (bindir, module file and datadir relative to the prefix)
set -eu
build=$1 bindir=$2 module_file=$3 datadir=$4 app_id=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
module="$prefix/$module_file"
for f in "$prefix/$bindir/bar-client" "$module" "$prefix/$datadir/applications/$app_id.desktop" \
  "$prefix/$datadir/icons/hicolor/scalable/apps/bar-client.svg" "$prefix/$datadir/metainfo/$app_id.metainfo.xml"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
# nothing of the build tree may be searched by the installed program
if readelf -d "$prefix/$bindir/bar-client" | grep -F "$build" >/dev/null; then
  fail "the installed client still searches the build tree"
fi

# the installed client, moved away from its build, loads the module right after its first frame
"$(dirname "$0")/../support/until_module_loaded.sh" "$prefix/$bindir/bar-client" "$module" "$prefix"
