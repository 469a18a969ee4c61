#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, printing medians of five runs.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
install_missing_packages
build_preset release
exec "$ROOT/build/release/bench/ombrask_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@"
