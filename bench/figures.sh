#!/usr/bin/env bash
# The figures report: builds the release preset, runs every benchmark once with
# five repetitions, compares the save round trips with Mono's BinaryFormatter, and
# measures things from outside: the cold start of the camp to its first frame, a scene
# change (loading the camp, from the benchmarks), the camp's peak memory, and the
# simulation time of every frame in an hour of the bot's play (scene loads apart).
# Prints one table: each figure, its median and its budget with a pass/miss mark;
# with valgrind installed, the tribe frames' instruction counts too.
#   bench/figures.sh            (about six minutes once built, three more with valgrind)
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
install_missing_packages
build_preset release >&2

game="$ROOT/build/release/app/ombrask"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "Running the benchmarks (five repetitions each)..." >&2
# The drawn frames need an OpenGL context: without a display, a virtual one (Mesa's software driver).
display=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && command -v xvfb-run >/dev/null 2>&1; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${display[@]}" "$ROOT/build/release/bench/ombrask_bench" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true \
  --benchmark_format=json --benchmark_out_format=json --benchmark_out="$work/bench.json" >/dev/null 2>"$work/bench.err" ||
  { cat "$work/bench.err" >&2; exit 1; }

# The tribe frames' work in instructions (callgrind), when valgrind is here: unlike
# their times these do not move with the load or the speed of the host.
instructions="$work/instructions.txt"
: >"$instructions"
if command -v valgrind >/dev/null 2>&1; then
  echo "Counting the tribe frames' instructions (callgrind, about three minutes)..." >&2
  for filter in 'TribeFrame/100/' 'TribeFrameWhileFellingAndBuilding'; do
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" --toggle-collect='*TribeWorld::Frame*' \
      "$ROOT/build/release/bench/ombrask_bench" --benchmark_filter="$filter" >/dev/null 2>"$work/callgrind.log" || true
    collected=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log" | tail -1)
    # The measured frames: the benchmark's own iteration count, as it lists itself.
    frames=$("$ROOT/build/release/bench/ombrask_bench" --benchmark_list_tests --benchmark_filter="$filter" |
      sed -n 's/.*iterations:\([0-9]*\).*/\1/p' | head -1)
    [[ -n "$collected" && -n "$frames" ]] && echo "$filter $collected $frames" >>"$instructions"
  done
fi

# Save round trips against the .NET serialiser, when Mono is here.
mono_rows="$work/mono.txt"
if command -v mono >/dev/null 2>&1 && command -v mcs >/dev/null 2>&1; then
  echo "Comparing save round trips with Mono..." >&2
  "$ROOT/bench/save_vs_mono.sh" >"$mono_rows" 2>"$work/mono.err" ||
    { echo "save_vs_mono.sh failed:" >&2; cat "$work/mono.err" >&2; : >"$mono_rows"; }
else
  : >"$mono_rows"
fi

# Cold start: a fresh process loads the camp and runs its first frame, end to end.
echo "Timing the cold start (five runs)..." >&2
starts="$work/starts.txt"
for run in 1 2 3 4 5; do
  before=$(date +%s%N)
  "$game" --headless --scene CampScene --frames 1 --seed 1 --data-dir "$work/start-$run" >/dev/null 2>&1
  after=$(date +%s%N)
  echo $(((after - before) / 1000)) >>"$starts"  # microseconds
done

# Peak memory of 600 headless frames of the camp: the maximum resident set size.
echo "Measuring the camp's peak memory..." >&2
peak_kb=""
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -v "$game" --headless --scene CampScene --frames 600 --seed 1 --data-dir "$work/memory" \
    >/dev/null 2>"$work/memory.txt"
  peak_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/memory.txt")
else
  # VmHWM is the high-water mark of the process; its last reading before exit is the peak.
  "$game" --headless --scene CampScene --frames 600 --seed 1 --data-dir "$work/memory" >/dev/null 2>&1 &
  child=$!
  while [[ -r /proc/$child/status ]]; do
    seen=$(awk '/^VmHWM:/ { print $2 }' /proc/$child/status 2>/dev/null || true)
    [[ -n "$seen" ]] && peak_kb=$seen
    sleep 0.02
  done
  wait "$child" || true
fi

# An hour of the bot's play: its report gives the time of every frame.
echo "Playing an hour with the bot..." >&2
"$game" --headless --bot --minutes 60 --seed 1 --start-time 2026-12-23T10:00:00 --data-dir "$work/bot" \
  --report "$work/bot-report" >"$work/bot.txt" 2>&1 || { tail -20 "$work/bot.txt" >&2; exit 1; }

python3 "$ROOT/bench/figures.py" --bench "$work/bench.json" --mono "$mono_rows" --starts "$starts" \
  --peak-kb "${peak_kb:-}" --mono-available "$([[ -s "$mono_rows" ]] && echo yes || echo no)" \
  --bot-report "$work/bot-report/report.json" --instructions "$instructions"
