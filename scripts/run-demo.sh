#!/usr/bin/env bash
# Builds the client, forges the demo install folder, starts the demo world (the test server's
# demo mode) on loopback, points the forged login settings at it and runs the client. The server
# stops when the client exits. The demo keeps its settings in its own folders under build/demo,
# so it never touches a player's own settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvane forge
demo="$PWD/build/demo"
rm -rf "$demo/install"
mkdir -p "$demo"
build/release/tools/forge/forge --out "$demo/install"
# The demo's first launch plays the intro movie (the tests' forged settings leave it off).
sed -i 's/^ClientFirstLaunch=no/ClientFirstLaunch=yes/' "$demo/install/kv.cfg"

# The demo world, on loopback only; its first line names its ports.
log="$demo/server.log"
/usr/bin/python3 tools/testserver/demo.py --deployment "$demo/install/deployment.cfg" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/^READY login=\([0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "run-demo: the demo server did not start:" >&2
    cat "$log" >&2
    exit 1
fi
printf 'LoginServer=127.0.0.1,%s\n' "$port" >"$demo/install/login.cfg"
echo "run-demo: the demo world listens on 127.0.0.1:$port (its log: $log)"
echo "run-demo: log in with any account name and password."

export XDG_CONFIG_HOME="$demo/config" XDG_CACHE_HOME="$demo/cache" XDG_STATE_HOME="$demo/state"
mkdir -p "$XDG_CONFIG_HOME/korvane"
printf 'ExePath=%s/\nInstCDPath=%s/\n' "$demo/install" "$demo/install" >"$XDG_CONFIG_HOME/korvane/registry.cfg"
build/release/shell/korvane
