#!/usr/bin/env python3
"""Formats the figures table for bench/figures.sh from Google Benchmark's JSON
output, bench/save_vs_mono.sh's table, the bot's report of an hour of play and the
timings taken outside."""
import argparse
import json
import os
import re
import statistics

# Benchmark run names (their first part and arguments) with the row's label, whether
# the figure is per item (time / items processed) and the budget in nanoseconds
# that the benchmark's header comment states (None: the header gives none).
#   AnimatorBench.cpp: "well under 0.5 ms for the 100"
#   NavBench.cpp:      "budget 200 ms at scene start", "budget 1 ms per frame"
#   TribeBench.cpp:    "2 ms per frame on one core for 100 members", "1 ms for 30"
#   RenderBench.cpp:   "The budget is 1 ms per frame" (the list, and the drawn frame up to its last call)
MS = 1e6
ROWS = [
    (r"SignalDeliveryPerReceiver/(\d+)", "signal delivery, per receiver (of {0})", True, None),
    (r"ToolBoxGet", "registry look-up (ToolBox::Get)", False, None),
    (r"FrameCostPerComponent/(\d+)", "engine frame cost, per component (of {0})", True, None),
    (r"OneFrameRoutine/(\d+)", "routine started and finished, per routine (of {0})", True, None),
    (r"FormatTenDigitNumber", "formatter: 10-digit number", False, None),
    (r"FormatThirtyDigitNumberWithTableBuilt", "formatter: 30-digit number", False, None),
    (r"FormatterLetterTableBuild", "formatter: letter table build", False, None),
    (r"HundredAnimatedCavemen", "animator frame, 100 cavemen", False, 0.5 * MS),
    (r"FrameOfHundredStraightFollowers", "movement frame, 100 straight followers", False, None),
    (r"FrameOfHundredPathFollowers", "movement frame, 100 path followers", False, None),
    (r"BakeHundredByHundredWithTwentyObstacles", "navigation bake, 100x100 with 20 obstacles", False, 200 * MS),
    (r"FrameOfHundredAgentsToMovingDestinations", "navigation frame, 100 agents", False, 1 * MS),
    (r"PhysicsStep", "physics step, 100 bodies and 100 triggers", False, None),
    (r"SaveRoundTripInMemory/buildings:4/members:5", "save round trip in memory, typical state", False, None),
    (r"SaveRoundTripInMemory/buildings:200/members:100", "save round trip in memory, large state", False, None),
    (r"SaveRoundTripThroughTheFile/buildings:4/members:5", "save round trip through the file, typical", False, None),
    (r"SaveRoundTripThroughTheFile/buildings:200/members:100", "save round trip through the file, large", False, None),
    (r"TribeFrame/(10)/", "tribe frame, {0} members", False, None),
    (r"TribeFrame/(30)/", "tribe frame, {0} members", False, 1 * MS),
    (r"TribeFrame/(100)/", "tribe frame, {0} members", False, 2 * MS),
    (r"TribeFrameWhileFellingAndBuilding", "tribe frame, 100 members, felling and building (mean)", False, None),
    (r"OneVolleyGrowsTheSpearPool", "first volley of 100 from the scenes' pool (90 spears made), with its frame", False, None),
    (r"CampRenderList", "renderer's list, camp with a tribe of 10", False, 1 * MS),
    (r"HuntingRenderList", "renderer's list, hunting grounds with 30", False, 1 * MS),
    (r"CampRenderFrame", "renderer's frame to its last call (OpenGL), camp", False, 1 * MS),
    (r"HuntingRenderFrame", "renderer's frame to its last call (OpenGL), hunting", False, 1 * MS),
    (r"CampFrame/", "camp frame, tribe of 10 at the campfire", False, None),
    (r"CampFrameWithPointer/0", "camp frame, tribe of 10, without the goal pointer", False, None),
    (r"CampFrameWithPointer/1", "camp frame, tribe of 10, with the goal pointer", False, None),
    (r"CampSceneLoad", "scene change: loading the camp (CampSceneLoad)", False, None),
]
# Benchmarks that report their frames' median and maximum as counters (in
# microseconds): the run's name, the counter, the row's label and its budget in ns.
#   TribeBench.cpp: "2 ms median and 4 ms at most" while felling and building
COUNTER_ROWS = [
    (r"TribeFrameWhileFellingAndBuilding", "median_us", "tribe frame, 100 members, felling and building: median", 2 * MS),
    (r"TribeFrameWhileFellingAndBuilding", "max_us", "tribe frame, 100 members, felling and building: longest", 4 * MS),
]
# The bot's hour of play: no frame outside a scene load over 8 ms, none over 16.7 ms.
BOT_FRAME_BUDGET_NS = 8 * MS
UNIT_NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def show_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def show_target(ns):
    return "—" if ns is None else show_time(ns)


def mark(value, target):
    if target is None or value is None:
        return ""
    return "pass" if value <= target else "miss"


def bench_rows(path):
    with open(path) as file:
        everything = json.load(file)["benchmarks"]
    runs = [run for run in everything if run.get("aggregate_name") == "median"]
    repetitions = {}
    for run in everything:
        if run.get("run_type") == "iteration" and not run.get("error_occurred"):
            repetitions.setdefault(run["run_name"], []).append(run)
    # A benchmark that could not run (no display for the drawn frames) has no median, only its error.
    failed = {}
    for run in everything:
        if run.get("error_occurred"):
            failed.setdefault(run["run_name"], run.get("error_message", "no reason given"))
    rows, used = [], set()
    for pattern, label, per_item, target in ROWS:
        for index, run in enumerate(runs):
            found = re.match(pattern, run["run_name"])
            if not found or index in used:
                continue
            used.add(index)
            ns = run["real_time"] * UNIT_NS[run["time_unit"]]
            if per_item and run.get("items_per_second"):
                ns = 1e9 / run["items_per_second"]
            text = label.format(*found.groups())
            if "swap_ms" in run:  # the drawn frames: the swap is apart
                text += f" (swap apart: {run['swap_ms']:.3g} ms)"
            rows.append((text, ns, target))
            # Its frames' median and longest, when it reports them, right below it: the
            # median of the runs, then the fastest run (this machine's speed drifts from
            # run to run; the fastest shows the work when the host is not slowed).
            for counter_pattern, counter, counter_label, counter_target in COUNTER_ROWS:
                if re.match(counter_pattern, run["run_name"]) and counter in run:
                    rows.append((counter_label, run[counter] * 1e3, counter_target))
                    each = [r[counter] for r in repetitions.get(run["run_name"], []) if counter in r]
                    if len(each) > 1:
                        rows.append((f"{counter_label}, fastest of {len(each)} runs", min(each) * 1e3, None))
        for name, why in failed.items():
            found = re.match(pattern, name)
            if found:
                rows.append((label.format(*found.groups()), f"skipped: {why}", target))
    # A benchmark added since this table was written still gets its row.
    for index, run in enumerate(runs):
        if index not in used:
            rows.append((run["run_name"], run["real_time"] * UNIT_NS[run["time_unit"]], None))
    return rows


def bot_rows(path):
    """The simulation time of the bot's frames: every frame of play, the ones that
    baked no navigation mesh, and the scene loads apart."""
    if not path:
        return [("bot, an hour of play", "not run", "—", "")]
    try:
        with open(path) as file:
            report = json.load(file)
        times = report["frameTimes"]
    except (OSError, ValueError, KeyError) as error:
        return [("bot, an hour of play", f"no frame times ({error})", "—", "")]
    rows = []
    minutes = report.get("minutes", 60)
    for key, name in (("frames", "frames of play"), ("framesWithoutNavigationBakes", "frames without navigation bakes")):
        summary = times[key]
        label = f"bot, {minutes:g} min: {name} ({summary['count']})"
        rows.append((f"{label}, median", show_time(summary["medianMs"] * MS), "—", ""))
        rows.append((f"{label}, 99th percentile", show_time(summary["p99Ms"] * MS), "—", ""))
        longest = summary["maxMs"] * MS
        rows.append((f"{label}, longest", show_time(longest), show_target(BOT_FRAME_BUDGET_NS), mark(longest, BOT_FRAME_BUDGET_NS)))
        over = summary["over16_7ms"]
        rows.append((f"{label}, over 16.7 ms", str(over), "0", "pass" if over == 0 else "miss"))
    loads = times["sceneLoads"]
    rows.append((f"bot, {minutes:g} min: scene loads ({loads['count']}), median", show_time(loads["medianMs"] * MS), "—", ""))
    rows.append((f"bot, {minutes:g} min: scene loads ({loads['count']}), longest", show_time(loads["maxMs"] * MS), "—", ""))
    return rows


def instruction_rows(path):
    """Instructions per measured frame of the tribe benchmarks, from callgrind."""
    rows = []
    if not path or not os.path.exists(path) or os.path.getsize(path) == 0:
        return [("tribe frames in instructions", "not counted (no valgrind)", "—", "")]
    names = {"TribeFrame/100/": "tribe frame, 100 members", "TribeFrameWhileFellingAndBuilding":
             "tribe frame, 100 members, felling and building"}
    with open(path) as file:
        for line in file:
            fields = line.split()
            if len(fields) == 3 and fields[2].isdigit() and int(fields[2]) > 0:
                per_frame = int(fields[1]) / int(fields[2])
                rows.append((f"{names.get(fields[0], fields[0])}: instructions per frame (callgrind)",
                             f"{per_frame / 1e6:.2f} M", "—", ""))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--mono", required=True)
    parser.add_argument("--starts", required=True)
    parser.add_argument("--peak-kb", default="")
    parser.add_argument("--mono-available", default="no")
    parser.add_argument("--bot-report", default="", help="report.json of the bot's hour of play")
    parser.add_argument("--instructions", default="", help="lines of: benchmark, instructions, frames")
    args = parser.parse_args()

    table = [(label, ns, show_target(target), "") if isinstance(ns, str) else
             (label, show_time(ns), show_target(target), mark(ns, target)) for label, ns, target in bench_rows(args.bench)]

    mono = {}
    with open(args.mono) as file:
        for line in file:
            fields = line.split()
            if len(fields) == 4 and fields[0] in ("typical", "large"):
                mono[fields[0]] = (float(fields[1]), float(fields[2]))
    for state in ("typical", "large"):
        if state in mono:
            ours, theirs = mono[state]
            table.append((f"save round trip vs .NET BinaryFormatter, {state}",
                          f"{show_time(ours * 1e3)} vs {show_time(theirs * 1e3)} ({theirs / ours:.0f}x)", "—", ""))
        else:
            why = "Mono is not installed" if args.mono_available == "no" else "save_vs_mono.sh failed"
            table.append((f"save round trip vs .NET BinaryFormatter, {state}", f"skipped: {why}", "—", ""))

    with open(args.starts) as file:
        starts = [int(line) for line in file if line.strip()]
    table.append(("cold start to the first frame (CampScene, headless, 5 runs)",
                  show_time(statistics.median(starts) * 1e3) if starts else "not measured", "—", ""))
    peak = f"{int(args.peak_kb) / 1024:.1f} MB" if args.peak_kb.strip().isdigit() else "not measured"
    table.append(("peak memory, CampScene 600 headless frames (max RSS)", peak, "—", ""))

    table += bot_rows(args.bot_report)
    table += instruction_rows(args.instructions)

    width = max(len(row[0]) for row in table)
    value_width = max(len(row[1]) for row in table)
    print(f"{'figure':<{width}}  {'median':>{value_width}}  {'target':>8}  mark")
    print("-" * (width + value_width + 18))
    for label, value, target, result in table:
        print(f"{label:<{width}}  {value:>{value_width}}  {target:>8}  {result}")


if __name__ == "__main__":
    main()
