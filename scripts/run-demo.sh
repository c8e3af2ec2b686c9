#!/usr/bin/env bash
# Builds the client, forges the demo install folder and runs the client on it. The demo keeps
# its settings in its own folders under build/demo, so it never touches a player's own settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvane forge
demo="$PWD/build/demo"
rm -rf "$demo/install"
build/release/tools/forge/forge --out "$demo/install"
export XDG_CONFIG_HOME="$demo/config" XDG_CACHE_HOME="$demo/cache" XDG_STATE_HOME="$demo/state"
mkdir -p "$XDG_CONFIG_HOME/korvane"
printf 'ExePath=%s/\nInstCDPath=%s/\n' "$demo/install" "$demo/install" >"$XDG_CONFIG_HOME/korvane/registry.cfg"
exec build/release/shell/korvane
