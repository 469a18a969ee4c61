#!/usr/bin/env bash
# Save-then-load round trips of the typical and the large state: the game's own
# serialiser against Mono's BinaryFormatter, in memory, in the same run.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
install_missing_packages
build_preset release
peer="$(mktemp -d)"
trap 'rm -rf "$peer"' EXIT
"$ROOT/tests/interop/build.sh" "$peer" >/dev/null
ours="$("$ROOT/build/release/bench/ombrask_bench" --benchmark_filter='SaveRoundTripInMemory' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median/ { gsub(/"/, "", $1); print $1, $3 }')"
theirs="$(mono "$peer/SaveInterop.exe" bench 2000)"
typical_ours=$(awk '/buildings:4/ { print $2 }' <<<"$ours")
large_ours=$(awk '/buildings:200/ { print $2 }' <<<"$ours")
typical_mono=$(awk '$1 == "typical" { print $2 }' <<<"$theirs")
large_mono=$(awk '$1 == "large" { print $2 }' <<<"$theirs")
printf '%-8s %14s %14s %8s\n' state "game (us)" "mono (us)" ratio
awk -v o="$typical_ours" -v m="$typical_mono" 'BEGIN { printf "%-8s %14.2f %14.2f %7.0fx\n", "typical", o, m, m / o }'
awk -v o="$large_ours" -v m="$large_mono" 'BEGIN { printf "%-8s %14.2f %14.2f %7.0fx\n", "large", o, m, m / o }'
