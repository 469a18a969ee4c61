#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer builds, runs every
# test in both, then fuzzes the save reader for a bounded time.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
jobs="$(nproc)"
for preset in release asan; do
  build_preset "$preset"
  echo "== tests ($preset)" >&2
  ctest --test-dir "$ROOT/build/$preset" --output-on-failure --parallel "$jobs"
done
"$ROOT/scripts/fuzz.sh" "${OMBRASK_FUZZ_SECONDS:-60}"
