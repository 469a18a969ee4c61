#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game;
# without any, it opens a window (or, where there is no display, runs headless).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
build_preset release
cd "$ROOT"
if [[ $# -eq 0 ]]; then
  if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    set -- --scene CampScene
  else
    set -- --headless --scene CampScene --frames 600
  fi
fi
exec "$ROOT/build/release/app/ombrask" "$@"
