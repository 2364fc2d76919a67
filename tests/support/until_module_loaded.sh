#!/bin/sh
# until_module_loaded.sh <client> <module file> <scratch dir>
# Starts the client offscreen, with its home and runtime folders in the scratch dir, and waits until
# it has mapped its HTTP module, which it loads right after its first frame; then stops it.
set -eu
client_bin=$1 module=$2 scratch=$3
client=
trap '[ -n "$client" ] && kill "$client" 2>/dev/null' EXIT
HOME="$scratch" XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen "$client_bin" >/dev/null 2>&1 &
client=$!
i=0
while [ $i -lt 200 ]; do
  kill -0 "$client" 2>/dev/null || { echo "FAIL: the client stopped" >&2; exit 1; }
  grep -F "$module" "/proc/$client/maps" >/dev/null 2>&1 && { echo "$client_bin loaded $module"; exit 0; }
  sleep 0.1
  i=$((i + 1))
done
echo "FAIL: the client did not load its HTTP module within 20 s" >&2
exit 1
