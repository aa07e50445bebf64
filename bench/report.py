#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the performance figures of bench/figures.tsv from Google Benchmark JSON results.

Usage: report.py FIGURES.tsv RESULT.json...

One row per figure: ours, the peer (where one is named), the ratio, the target, whether it is
met and its spread (how far it moved between repetitions, in percent of its value). A figure whose benchmark did not run (or failed) is "missing" and counts as missed. The
last line printed is the number of figures that miss their targets.
"""
import json
import math
import operator
import re
import sys

TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "µs": 1e-6, "ms": 1e-3, "s": 1.0}
OPS = {"<": operator.lt, "<=": operator.le, ">": operator.gt, ">=": operator.ge, "==": operator.eq}
# Suffixes that Google Benchmark appends to a registered name.
SUFFIX = re.compile(r"/(iterations:\d+|repeats:\d+|min_time:[\d.]+s?|min_warmup_time:[\d.]+|real_time|manual_time|process_time|threads:\d+)")


class Missing(Exception):
    pass


def load_runs(paths):
    """Registered name -> list of JSON entries (iterations and aggregates)."""
    runs = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue  # a program that died before writing its results: its figures are missing
        for b in data.get("benchmarks", []):
            name = SUFFIX.sub("", b.get("run_name", b.get("name", "")))
            runs.setdefault(name, []).append(b)
    return runs


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def spread_of(entries, picked, counter):
    """How far one figure moves between its repetitions, in percent of its value: the range of
    the repetitions over their median, else the figure's own spread_pct counter, else the
    coefficient of variation that Google Benchmark gives; None when nothing tells."""
    reps = [e for e in entries if e.get("run_type", "iteration") == "iteration" and "repetition_index" in e]
    if len(reps) > 1:
        if counter is not None:
            values = [e[counter] for e in reps if counter in e]
        else:
            values = [e["real_time"] for e in reps]
        mid = median(values) if values else 0
        if len(values) > 1 and mid:
            return (max(values) - min(values)) / abs(mid) * 100
    own = [e["spread_pct"] for e in picked if "spread_pct" in e]
    if own:
        return median(own)
    cv = [e for e in entries if e.get("run_type") == "aggregate" and e.get("aggregate_name") == "cv"]
    if cv:
        value = cv[0].get(counter) if counter is not None else cv[0].get("real_time")
        if value is not None:
            return value * 100
    return None


def value_of(runs, ref):
    """(value, is_time, spread) of one reference: NAME[@aggregate][#counter]; times are in
    seconds, the spread in percent (or None)."""
    counter = None
    if "#" in ref:
        ref, counter = ref.split("#", 1)
    aggregate = "median"
    if "@" in ref:
        ref, aggregate = ref.split("@", 1)
    entries = runs.get(ref)
    if not entries:
        raise Missing(f"{ref}: missing")
    for e in entries:
        if e.get("error_occurred"):
            raise Missing(f"{ref}: {e.get('error_message', 'error')}")
    picked = [e for e in entries if e.get("run_type") == "aggregate" and e.get("aggregate_name") == aggregate]
    if not picked:
        picked = [e for e in entries if e.get("run_type", "iteration") == "iteration"]
        if aggregate != "median" and not picked:
            raise Missing(f"{ref}@{aggregate}: missing")
    if not picked:
        raise Missing(f"{ref}: missing")
    spread = spread_of(entries, picked, counter)
    if counter is not None:
        values = [e[counter] for e in picked if counter in e]
        if not values:
            raise Missing(f"{ref}#{counter}: missing")
        return median(values), False, spread
    values = [e["real_time"] * TIME_UNITS[e.get("time_unit", "ns")] for e in picked]
    return median(values), True, spread


def worst(runs, refs, smaller_is_better):
    """(value, is_time, which, spread) of the worst of several references (a comma-separated
    list); `which` names the one taken when there are several."""
    names = [r.strip() for r in refs.split(",")]
    values = [(*value_of(runs, n), n) for n in names]
    pick = max if smaller_is_better else min
    value, is_time, spread, name = pick(values, key=lambda v: v[0])
    return value, is_time, (name if len(names) > 1 else ""), spread


def parse_target(text):
    m = re.fullmatch(r"\s*(ratio\s+)?(<=|>=|==|<|>)\s*([-\d.eE+]+)\s*(\S*)\s*", text)
    if not m:
        raise ValueError(f"bad target: {text!r}")
    return bool(m.group(1)), m.group(2), float(m.group(3)), m.group(4)


def show(value, is_time, unit):
    if is_time:
        unit = unit if unit in TIME_UNITS else "ms"
        return f"{value / TIME_UNITS[unit]:.4g} {unit}"
    return f"{value:.4g} {unit}".rstrip()


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    figures = []
    with open(argv[1], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            figure, ours, peer, target = line.split("\t")
            figures.append((figure, ours, None if peer == "-" else peer, target))
    runs = load_runs(argv[2:])

    rows = [("figure", "ours", "peer", "ratio", "target", "met", "spread")]
    missed = 0
    for figure, ours_ref, peer_ref, target in figures:
        is_ratio, op, limit, unit = parse_target(target)
        smaller_is_better = op in ("<", "<=", "==")
        try:
            ours, is_time, which, spread = worst(runs, ours_ref, smaller_is_better)
            if is_ratio:
                if not peer_ref:
                    raise Missing("no peer named")
                peer, _, _, peer_spread = worst(runs, peer_ref, not smaller_is_better)
                if spread is not None and peer_spread is not None:
                    spread = max(spread, peer_spread)
                ratio = ours / peer if peer else math.inf
                met = OPS[op](ratio, limit)
                # Times are shown in ms; a counter as it is, with ms when its name ends in _ms.
                unit = "ms" if is_time or ours_ref.endswith("_ms") else ""
                cells = (show(ours, is_time, unit), show(peer, is_time, unit), f"{ratio:.3f}")
            else:
                scale = TIME_UNITS.get(unit, 1.0) if is_time else 1.0
                met = OPS[op](ours, limit * scale)
                cells = (show(ours, is_time, unit) + (f" ({which})" if which else ""), "", "")
            verdict = "yes" if met else "NO"
        except Missing as why:
            met = False
            cells = (str(why), "", "")
            verdict = "missing"
            spread = None
        missed += not met
        rows.append((figure, *cells, target, verdict, "-" if spread is None else f"{spread:.0f}%"))

    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    print(missed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
