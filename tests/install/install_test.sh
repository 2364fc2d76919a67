#!/bin/sh
# install_test.sh <build dir> <bindir> <module file> <datadir> <app id> <print module file> <share module file>
# (bindir, module files and datadir relative to the prefix)
set -eu
build=$1 bindir=$2 module_file=$3 datadir=$4 app_id=$5 print_module_file=$6 share_module_file=$7
scratch=$(mktemp -d)
prefix=$scratch/installed
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
module="$prefix/$module_file"
for f in "$prefix/$bindir/bar-client" "$module" "$prefix/$print_module_file" "$prefix/$share_module_file" "$prefix/$datadir/applications/$app_id.desktop" \
  "$prefix/$datadir/icons/hicolor/scalable/apps/bar-client.svg" "$prefix/$datadir/metainfo/$app_id.metainfo.xml"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
# the module is found from the program's own folder, not through a library search path
if readelf -d "$prefix/$bindir/bar-client" | grep -E "RPATH|RUNPATH" >/dev/null; then
  fail "the installed client carries a library search path"
fi

# Qt Network, Print Support and the QR encoder come with the modules, when they are first wanted, never
# at start
if readelf -d "$prefix/$bindir/bar-client" | grep -E "NEEDED.*(Qt6Network|Qt6PrintSupport|qrencode)" >/dev/null; then
  fail "the client links a library its modules are for"
fi

# the installed tree, moved as a whole, away from its build: the client loads the module right
# after its first frame
mv "$prefix" "$scratch/moved"
prefix=$scratch/moved
"$(dirname "$0")/../support/until_module_loaded.sh" "$prefix/$bindir/bar-client" "$prefix/$module_file" "$prefix"
