#!/usr/bin/env python3
"""Prints one table from Google Benchmark JSON files: every benchmark that names its floor or
reference (its label is "floor:NAME" or "reference:NAME"), the median time of both from the same
run, and their ratio. A floor is looked up in the benchmark's own program first (two programs may
measure a floor of the same name), then in the others. "floor:one second" compares with a second of real time (sound made per
second of playing time), so its ratio is the share of one core. A label of several floors joined
by "|" gives a row for each. A floor or reference may carry the ratio it aims at after an "@"
("floor:NAME@3"); the table prints each ratio beside its aim and marks those above it, and ends
with the count of rows above their aims."""
import json
import sys


def medians(paths):
    """Times and labels keyed by (program file, benchmark name)."""
    times, labels = {}, {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            if b.get("error_occurred"):
                labels[(path, b["run_name"].split("/manual_time")[0])] = "error:" + b.get("error_message", "")
                continue
            name = (path, b["run_name"].split("/manual_time")[0])
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            manual = "/manual_time" in b["run_name"]
            times[name] = (b["real_time"] if manual else b["cpu_time"]) * scale
            if b.get("label"):
                labels[name] = b["label"]
    return times, labels


def show(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= size:
            return "%.3g %s" % (ns / size, unit)
    return "%.3g ns" % ns


def floor_time(times, path, other):
    if other == "one second":
        return 1e9
    if (path, other) in times:
        return times[(path, other)]
    return next((t for (_, n), t in sorted(times.items()) if n == other), None)


def main(paths):
    times, labels = medians(paths)
    rows = []
    above = 0
    for key, labelled in sorted(labels.items(), key=lambda kv: kv[0][1]):
        path, name = key
        if labelled.startswith("error:"):
            rows.append((name, "-", "-", "-", "-", labelled[6:]))
            continue
        for label in labelled.split("|"):
            kind, _, other = label.partition(":")
            other, _, aim_text = other.partition("@")
            if kind not in ("floor", "reference") or key not in times:
                continue
            aim = float(aim_text) if aim_text else None
            base = floor_time(times, path, other)
            if not base:
                rows.append((name, show(times[key]), other, "-", "-", "no " + kind + " measured"))
                continue
            ratio = times[key] / base
            share = other == "one second"
            shown = "%.1f %%" % (ratio * 100) if share else "%.2fx" % ratio
            if aim is None:
                aim_shown, mark = "-", ""
            else:
                aim_shown = ("%g %%" % (aim * 100)) if share else ("%gx" % aim)
                mark = "ABOVE AIM" if ratio > aim else ""
                if mark:
                    above += 1
            rows.append((name, show(times[key]), "%s %s (%s)" % (kind, other, show(base)), shown, aim_shown, mark))
    head = ("benchmark", "median", "measured against", "ratio", "aim", "")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(6)]
    for r in [head] + rows:
        print("  ".join(c.ljust(widths[i]) for i, c in enumerate(r)).rstrip())
    print("%d of %d ratios above their aims" % (above, sum(1 for r in rows if r[4] != "-")))


if __name__ == "__main__":
    main(sys.argv[1:])
