#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer builds, runs every
# test in both, lets the bot play 20 simulated minutes in the sanitizer build (the
# soak), then fuzzes the save reader for a bounded time.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
jobs="$(nproc)"
passed=0
failed=0
for preset in release asan; do
  build_preset "$preset"
  echo "== tests ($preset)" >&2
  log="$(mktemp)"
  set +e
  (cd "$ROOT" && ctest --preset "$preset" --parallel "$jobs") | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")
  bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  rm -f "$log"
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  if [[ $status -ne 0 ]]; then
    echo "tests: $passed passed, $failed failed"
    exit "$status"
  fi
done
"$ROOT/scripts/soak.sh" "${OMBRASK_SOAK_MINUTES:-20}"
"$ROOT/scripts/fuzz.sh" "${OMBRASK_FUZZ_SECONDS:-60}"
echo "tests: $passed passed, $failed failed"
