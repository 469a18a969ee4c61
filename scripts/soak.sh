#!/usr/bin/env bash
# The bot plays the campaign from a fresh start for MINUTES simulated minutes
# (default 20) in the sanitizer build. Fails on a sanitizer report, an error line of
# the game, a pool or the memory outgrowing its bound, or a run that does not end
# cleanly; prints the pools' sizes and the peak memory either way. The report is
# left in build/soak.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
minutes="${1:-20}"
build_preset asan
out="$ROOT/build/soak"
rm -rf "$out"
mkdir -p "$out"
log="$out/run.log"
echo "== soak: the bot plays ${minutes} simulated minutes in the sanitizer build" >&2
set +e
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1" \
  "$ROOT/build/asan/app/ombrask" --headless --bot --minutes "$minutes" --seed 1 \
  --start-time 2026-12-23T10:00:00 --report "$out/report" > "$log" 2>&1
status=$?
set -e
grep -E '^bot: (done|pools)' "$log" >&2 || true
problems=()
[[ $status -eq 0 ]] || problems+=("the run exited with status $status")
grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" && problems+=("a sanitizer report")
if [[ -f "$out/report/report.json" ]]; then
  # Every pool stays within what a scene needs; errors are zero.
  verdict="$(python3 - "$out/report/report.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
bounds = {"spears": 120, "wood": 80, "meat": 60, "skins": 60}
bad = [f"pool '{name}' reached {size} (bound {bounds.get(name, 100)})"
       for name, size in report.get("pools", {}).items() if size > bounds.get(name, 100)]
# The sanitizer build holds about 0.5 GB for a whole campaign; twice that is a leak.
memory_mb = report.get("peakMemoryKiB", 0) / 1024
if memory_mb > 1024:
    bad.append(f"peak memory {memory_mb:.0f} MB (bound 1024 MB)")
if report.get("errorLines", 0):
    bad.append(f"{report['errorLines']} error lines")
won = sum(t["won"] for t in report["missions"]["byType"].values())
print("; ".join(bad) if bad else f"ok: {won} missions won, peak memory {report.get('peakMemoryKiB', 0) / 1024:.0f} MB")
PY
)"
  echo "soak: $verdict" >&2
  [[ "$verdict" == ok:* ]] || problems+=("$verdict")
else
  problems+=("no report was written")
fi
if (( ${#problems[@]} )); then
  tail -n 60 "$log" >&2
  printf 'soak failed: %s\n' "${problems[@]}" >&2
  exit 1
fi
