#!/usr/bin/env bash
# Builds the save reader's fuzz target (the fuzz preset, with clang) and runs it for
# SECONDS (default 60) over the seed corpus (real saves, and the inputs that once
# broke the reader). Exits non-zero on any crash, leak, memory blow-up or sanitizer
# report, keeping the failing input in build/fuzz/artifacts.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
seconds="${1:-60}"
build_preset fuzz >&2
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$ROOT"/fuzz/corpus/* "$corpus/"
artifacts="$ROOT/build/fuzz/artifacts"
mkdir -p "$artifacts"
log="$ROOT/build/fuzz/last-run.log"
echo "== fuzzing the save reader for ${seconds}s" >&2
set +e
"$ROOT/build/fuzz/save_reader_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -max_len=65536 -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" > "$log" 2>&1
status=$?
set -e
if [[ $status -ne 0 ]]; then
  cat "$log"
  echo "fuzzing found a fault; the failing input is in $artifacts" >&2
else
  tail -n 8 "$log"
fi
exit "$status"
