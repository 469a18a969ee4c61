#!/usr/bin/env bash
# Takes a picture of a report page (the balance lab's or the bot's) with Debian's
# chromium, headless: scripts/screenshot_report.sh PAGE.html OUT.png [WIDTHxHEIGHT]
# (default 1280x2200). Installs chromium when it is missing.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 PAGE.html OUT.png [WIDTHxHEIGHT]" >&2
  exit 2
fi
page="$(realpath "$1")"
out="$(realpath -m "$2")"
size="${3:-1280x2200}"
[[ -f "$page" ]] || { echo "$0: no page '$page'" >&2; exit 1; }
if ! command -v chromium >/dev/null; then
  sudo=""
  [[ "$(id -u)" -ne 0 ]] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends chromium
fi
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
# --no-sandbox: chromium's sandbox needs user namespaces, which containers and root
# sessions often lack; the page is our own file.
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$profile" \
  --window-size="${size/x/,}" --screenshot="$out" "file://$page" 2>/dev/null
[[ -s "$out" ]] || { echo "$0: chromium wrote no picture to '$out'" >&2; exit 1; }
echo "$out"
