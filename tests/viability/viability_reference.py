#!/usr/bin/python3
"""Independent reference for kavc's viability report.

For each case below it runs kavc on a small model, reads the per-trajectory
records that «viability file» wrote, recomputes every figure of the report
with numpy from those records, and compares them with the report kavc
printed (each number to its last printed decimal). Cases with known
outcomes are also checked against their closed forms: a deterministic
decline crosses each threshold at a computable step, and a population that
dies with a fixed probability per step has geometric first-passage times
(chi-square test).

Usage: viability_reference.py KAVC
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy import stats

Z = 1.959963984540054
LEVELS = [0.05, 0.25, 0.5, 0.75, 0.95]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# ---- the figures, from the records ---------------------------------------


def wilson(k, n):
    p = k / n
    scale = 1 + Z * Z / n
    centre = (p + Z * Z / (2 * n)) / scale
    half = Z * math.sqrt(p * (1 - p) / n + Z * Z / (4 * n * n)) / scale
    return p, max(0.0, centre - half), min(1.0, centre + half)


def course_interval(steps):
    for limit, k in ((50, 1), (500, 10), (5000, 100), (50000, 1000)):
        if steps <= limit:
            return k
    return steps // 100


def passage_quartile(first_below, q, steps):
    """Smallest t at which the fraction fallen by t reaches q; censored at T."""
    m = len(first_below)
    times = np.sort(first_below[first_below > 0])
    for t in np.unique(times):
        if np.count_nonzero(times <= t) >= q * m:
            return str(int(t))
    return "> %d" % steps


def f(x, d):
    return "%.*f" % (d, x)


def report(model, name, recs, steps, ext, initial, thresholds):
    mins, finals = recs["minimum"], recs["final"]
    fb, esc = recs["first_below"], recs["escaped"]
    m = len(mins)
    lines = ["Viability of model %s (M = %d; T = %d; extinction threshold = %s)" % (name, m, steps, f(ext, 2))]

    def ci(k):
        p, lo, hi = wilson(k, m)
        return "%s [%s, %s]" % (f(p, 4), f(lo, 4), f(hi, 4))

    lines.append("  Probability of extinction [95% CI]: " + ci(np.count_nonzero(fb > 0)))
    lines.append("  Probability of escape [95% CI]: " + ci(np.count_nonzero(esc > 0)))
    se = f(np.std(mins, ddof=1) / math.sqrt(m), 4) if m > 1 else "-"
    lines.append("  Expected minimum abundance [SE]: %s [%s]" % (f(np.mean(mins), 4), se))
    lines.append(" " * 12 + "".join("%12s" % l for l in ("5%", "25%", "50%", "75%", "95%")))
    lines.append("%12s" % "min N(t)" + "".join("%12.2f" % q for q in np.quantile(mins, LEVELS, method="linear")))
    lines.append("%12s" % "N(T)" + "".join("%12.2f" % q for q in np.quantile(finals, LEVELS, method="linear")))
    lines.append("  Time to quasi-extinction (censored at T): 25%% = %s; median = %s; 75%% = %s"
                 % tuple(passage_quartile(fb, q, steps) for q in (0.25, 0.5, 0.75)))
    lines.append("  Quasi-extinction risk [95% Wilson interval]:")
    lines.append("%12s%10s%10s%10s%10s%10s%10s" % ("x", "P(min<x)", "low", "high", "P(N(T)<x)", "low", "high"))
    for x in thresholds:
        a = wilson(np.count_nonzero(mins < x), m)
        b = wilson(np.count_nonzero(finals < x), m)
        lines.append("%12.2f" % x + "".join("%10.4f" % v for v in a + b))
    lines.append("  Cumulative probability of extinction:")
    lines.append("%12s%10s" % ("t", "P(t)"))
    k = course_interval(steps)
    for c in range(1, 101):
        t = c * k
        if t > steps:
            break
        lines.append("%12d%10.4f" % (t, np.count_nonzero((fb > 0) & (fb <= t)) / m))
    return lines


# ---- reading kavc's files --------------------------------------------------


def read_records(path):
    header = {}
    models = {}
    rows = []
    with open(path) as fh:
        for line in fh:
            if line.startswith("#"):
                words = line[1:].split()
                if len(words) == 2:
                    header[words[0]] = words[1]
                elif words and words[0] == "model":
                    models[int(words[1])] = (words[2], float(words[4]))
                continue
            rows.append(line.split())
    table = np.array(rows, dtype=float).reshape(-1, 6) if rows else np.zeros((0, 6))
    by_model = {}
    for model in models:
        sel = table[table[:, 1] == model]
        check(np.array_equal(sel[:, 0], np.arange(1, len(sel) + 1)), "records in trajectory order")
        by_model[model] = {"minimum": sel[:, 2], "final": sel[:, 3],
                           "first_below": sel[:, 4].astype(int), "escaped": sel[:, 5].astype(int)}
    return header, models, by_model


NUMBER = re.compile(r"-?\d+\.\d+|-?\d+")


def same_line(want, got):
    """Equal text, and numbers equal to one unit of their last printed decimal."""
    if NUMBER.sub("#", want) != NUMBER.sub("#", got):
        return False
    for a, b in zip(NUMBER.findall(want), NUMBER.findall(got)):
        decimals = len(a.split(".")[1]) if "." in a else 0
        if abs(float(a) - float(b)) > 1.01 * 10.0 ** -decimals:
            return False
    return True


def run_kavc(kavc, model_text, commands, options=()):
    """kavc's output lines and the records it wrote."""
    work = tempfile.mkdtemp(prefix="viability_")
    with open(os.path.join(work, "model.kav"), "w") as fh:
        fh.write(model_text)
    with open(os.path.join(work, "commands.cmd"), "w") as fh:
        fh.write("\n".join(commands) + "\n")
    out = subprocess.run([kavc, *options, "model.kav", "commands.cmd"], cwd=work, capture_output=True,
                         text=True, timeout=120).stdout
    with open(os.path.join(work, "records.txt")) as fh:
        records = fh.read()
    shutil.rmtree(work)
    return out, records


def run_case(kavc, name, model_text, commands, threshold_args=None):
    work = tempfile.mkdtemp(prefix="viability_")
    with open(os.path.join(work, "model.kav"), "w") as fh:
        fh.write(model_text)
    with open(os.path.join(work, "commands.cmd"), "w") as fh:
        fh.write("\n".join(commands) + "\n")
    out = subprocess.run([kavc, "model.kav", "commands.cmd"], cwd=work, capture_output=True, text=True,
                         timeout=120).stdout.splitlines()
    header, models, by_model = read_records(os.path.join(work, "records.txt"))
    shutil.rmtree(work)
    steps = int(header["steps"])
    ext = float(header["extinction_threshold"])
    # The report follows the «viability ...» echo line.
    start = next(i for i, l in enumerate(out) if l.startswith("> viability") and "file" not in l)
    got = out[start + 1:]
    want = []
    for model, (mname, initial) in sorted(models.items()):
        if threshold_args is None:
            xs = np.linspace(0, initial, 20)
        else:
            count, low, high = threshold_args
            xs = np.linspace(low, high, count)
        want += report(model, mname, by_model[model], steps, ext, initial, xs)
    check(len(want) > 0 and len(got) >= len(want), "%s: the report has %d lines" % (name, len(got)))
    print("%s: %d lines compared" % (name, len(want)))
    for k, line in enumerate(want):
        g = got[k] if k < len(got) else "<missing>"
        check(same_line(line, g), "%s: line %d\n  want %r\n  got  %r" % (name, k + 1, line, g))
    return by_model, steps


# ---- the cases ---------------------------------------------------------------


def relation_model(name, relation, initial):
    return ("defmod pop(1)\nrel: r\n\ndefrel r\nn = %s\n\ndefvar n = %s\n" % (relation, initial))


def main():
    kavc = os.path.abspath(sys.argv[1])

    # A deterministic decline, n(t) = 100 * 0.9^t: every trajectory alike
    # (ties in every quantile), all below 50 first at t = 7.
    recs, steps = run_case(kavc, "decline", relation_model("decline", "0.9 * n", 100),
                           ["montecarlo 20 5 50", "viability", "viability file records.txt"])
    r = recs[1]
    check(np.all(r["first_below"] == 7), "decline: first step below 50 is 7")
    check(np.allclose(r["minimum"], 100 * 0.9 ** 20) and np.allclose(r["final"], 100 * 0.9 ** 20),
          "decline: minimum and final are 100 * 0.9^20")
    # Each threshold x is first crossed at the step ceil(ln(x/100)/ln 0.9)+:
    # the interval risk is 1 exactly for the thresholds above 100 * 0.9^20.
    for x in np.linspace(0, 100, 20):
        crossed = x > 100 * 0.9 ** 20
        check(np.count_nonzero(r["minimum"] < x) == (5 if crossed else 0), "decline: risk at %g" % x)

    # Thresholds given: 7 values from 10 to 70.
    run_case(kavc, "decline thresholds", relation_model("decline", "0.9 * n", 100),
             ["montecarlo 20 5 50", "viability 7 10 70", "viability file records.txt"], (7, 10, 70))

    # Death with probability 0.1 per step: geometric first passage.
    recs, steps = run_case(kavc, "geometric", relation_model("geom", "n * ber(0.9)", 10),
                           ["montecarlo 30 4000", "viability", "viability file records.txt"])
    fb = recs[1]["first_below"]
    observed = np.array([np.count_nonzero(fb == k) for k in range(1, steps + 1)] + [np.count_nonzero(fb == 0)])
    law = np.array([0.9 ** (k - 1) * 0.1 for k in range(1, steps + 1)] + [0.9 ** steps])
    chi2 = float(np.sum((observed - len(fb) * law) ** 2 / (len(fb) * law)))
    p_value = stats.chi2.sf(chi2, df=len(law) - 1)
    check(p_value > 0.001, "geometric: chi-square p = %g" % p_value)

    # Nobody falls: every passage censored at T.
    recs, _ = run_case(kavc, "none extinct", relation_model("steady", "n", 10),
                       ["montecarlo 15 3", "viability", "viability file records.txt"])
    check(np.all(recs[1]["first_below"] == 0), "none extinct: all censored")

    # One trajectory: no standard error.
    run_case(kavc, "one trajectory", relation_model("one", "poissonf(n, 1)", 6),
             ["montecarlo 25 1", "viability", "viability file records.txt"])

    # Everybody dies at once (ties at t = 1).
    recs, _ = run_case(kavc, "all extinct", relation_model("gone", "0 * n", 5),
                       ["montecarlo 10 4", "viability", "viability file records.txt"])
    check(np.all(recs[1]["first_below"] == 1), "all extinct: at t = 1")

    # Demographic noise with censoring, and a longer horizon (course interval 10).
    run_case(kavc, "censoring", relation_model("noisy", "binomf(n, 0.6) + binomf(n, 0.38)", 8),
             ["montecarlo 120 500 2", "viability", "viability file records.txt"])

    # The same figures and records on 1, 2 and 7 threads.
    noisy = relation_model("noisy", "binomf(n, 0.6) + binomf(n, 0.38)", 8)
    runs = [run_kavc(kavc, noisy, ["montecarlo 60 400 2", "viability", "viability file records.txt"],
                     ("--threads", str(k))) for k in (1, 2, 7)]
    check(all(r == runs[0] for r in runs), "threads: the same output and records on 1, 2 and 7 threads")

    # The example model.
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "pva.kav")
    with open(examples) as fh:
        pva = fh.read()
    run_case(kavc, "pva", pva, ["montecarlo 50 300 5", "viability", "viability file records.txt"])

    for failure in failures:
        print("FAILED:", failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
