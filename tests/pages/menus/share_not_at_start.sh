#!/bin/sh
# share_not_at_start.sh <client> <HTTP module file>
# Starts the client offscreen and waits until it has mapped its HTTP module, which it loads right after
# its first frame; the QR encoder and the share module must not be mapped by then.
set -eu
client_bin=$1 http_module=$2
scratch=$(mktemp -d)
client=
trap '[ -n "$client" ] && kill "$client" 2>/dev/null; rm -rf "$scratch"' EXIT
HOME="$scratch" XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen "$client_bin" >/dev/null 2>&1 &
client=$!
i=0
until grep -F "$http_module" "/proc/$client/maps" >/dev/null 2>&1; do
  kill -0 "$client" 2>/dev/null || { echo "FAIL: the client stopped" >&2; exit 1; }
  i=$((i + 1))
  [ $i -lt 200 ] || { echo "FAIL: the client did not load its HTTP module within 20 s" >&2; exit 1; }
  sleep 0.1
done
for library in libqrencode bar-client-share libQt6PrintSupport; do
  if grep -F "$library" "/proc/$client/maps" >/dev/null; then
    echo "FAIL: $library is loaded at start" >&2
    exit 1
  fi
done
echo "neither libqrencode nor the share module is loaded at start"
