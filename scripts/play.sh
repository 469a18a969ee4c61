#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
build_preset release
cd "$ROOT"
if [[ $# -eq 0 ]]; then
  set -- --headless --scene SampleScene --frames 600
fi
exec "$ROOT/build/release/app/ombrask" "$@"
