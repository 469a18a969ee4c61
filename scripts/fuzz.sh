#!/usr/bin/env bash
# Builds the save reader's fuzz target with clang and runs it for SECONDS (default 60)
# over the seed corpus of real saves. Exits non-zero on any crash, leak or sanitizer report.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
seconds="${1:-60}"
if [[ ! -f "$ROOT/build/fuzz/build.ninja" ]]; then
  cmake -S "$ROOT/fuzz" -B "$ROOT/build/fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >&2
fi
cmake --build "$ROOT/build/fuzz" >&2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$ROOT"/fuzz/corpus/* "$work/"
echo "== fuzzing the save reader for ${seconds}s" >&2
"$ROOT/build/fuzz/save_reader_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work" 2>&1 | tail -n 12
status=${PIPESTATUS[0]}
if [[ $status -ne 0 ]]; then
  echo "fuzzing found a fault; the failing input is in $work" >&2
  trap - EXIT
fi
exit "$status"
