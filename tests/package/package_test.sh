#!/bin/sh
# package_test.sh <build dir> <version> <app id> <module file> <print module file> <share module file>
# (the modules relative to /usr)
set -eu
build=$1 version=$2 app_id=$3 module_file=$4 print_module_file=$5 share_module_file=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb="$scratch/out/bar-client_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/out")"

# dpkg-shlibdeps' libraries, and what the client loads without linking it
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package) $(field Version) $(field Architecture)" = "bar-client $version $arch" ] ||
  fail "control: $(field Package) $(field Version) $(field Architecture)"
depends=$(field Depends)
for dep in 'libqt6widgets6 (>=' 'libqt6keychain1 (>=' 'libqt6network6 (>=' 'libqt6printsupport6 (>=' 'libqrencode4 (>=' qt6-qpa-plugins qt6-translations-l10n fonts-roboto-unhinted \
  fonts-liberation2 libsecret-1-0; do
  case ", $depends" in *", $dep"*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done
case "$(field Recommends)" in *gnome-keyring*) ;; *) fail "Recommends lacks gnome-keyring" ;; esac

# the client and what a desktop and Debian want beside it, nothing else
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"
(cd "$root" && find . ! -type d | sort) >"$scratch/files"
cat >"$scratch/expected" <<EOT
./usr/$module_file
./usr/$print_module_file
./usr/$share_module_file
./usr/bin/bar-client
./usr/share/applications/$app_id.desktop
./usr/share/doc/bar-client/changelog.gz
./usr/share/doc/bar-client/copyright
./usr/share/icons/hicolor/scalable/apps/bar-client.svg
./usr/share/man/man1/bar-client.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
EOT
sort -o "$scratch/expected" "$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" || fail "the package's files differ from the list"
# the module is found from the program's own folder, never through a library search path
if readelf -d "$root/usr/bin/bar-client" | grep -E "RPATH|RUNPATH" >/dev/null; then
  fail "the packaged client carries a library search path"
fi

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
# the metadata's launchable is the desktop entry beside it
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# one version: the package's, the program's and the newest release's
[ "$("$root/usr/bin/bar-client" --version)" = "bar-client $version" ] || fail "bar-client --version"
grep -F "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  fail "no release $version in the metadata"

# lintian: no errors; its warnings are listed
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian"

"$(dirname "$0")/../support/until_module_loaded.sh" "$root/usr/bin/bar-client" "$root/usr/$module_file" "$scratch"
