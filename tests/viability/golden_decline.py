#!/usr/bin/python3
"""Writes the expected output of the golden case viability_report from the
closed form of its model, n(t) = 100 * 0.9^t, and the report formats: every
trajectory is the same, it first falls below 50 at t = 7, and the Wilson
intervals are those of 0 or 2 successes out of 2.

Usage: golden_decline.py > tests/golden/viability_report/expected.stdout
"""
import math

Z = 1.959963984540054
T, M, EXT = 8, 2, 50.0
n = [100 * 0.9 ** t for t in range(T + 1)]


def wilson(k, m):
    p = k / m
    s = 1 + Z * Z / m
    c = (p + Z * Z / (2 * m)) / s
    h = Z * math.sqrt(p * (1 - p) / m + Z * Z / (4 * m * m)) / s
    return p, max(0.0, c - h), min(1.0, c + h)


first = next(t for t in range(1, T + 1) if n[t] < EXT)
h = (math.log(n[T]) - math.log(n[0])) / T
out = ["       KAV", "Kavrenna", "", "-> file model.kav has been compiled",
       "> viability", "Error: Interp - no Monte Carlo run",
       "> text", "Text OFF",
       "> montecarlo 8 2 50", "Montecarlo 8 2",
       "At t = 8:", "  n = %.4f [0.0000]" % n[T],
       "Model decline (extinction threshold = 50.00; escape threshold = 10000000.00)",
       "  Probability of escape: 0.0000",
       "  Probability of extinction: 1.0000",
       "  Mean extinction time [SE]: %.4f [0.0000]" % first,
       "  Mean extinction time over extinct trajectories [SE]: %.4f [0.0000]" % first,
       "  Stochastic growth rate: %.6f" % math.exp(h),
       "      Logarithmic growth rate [SE]: %.6f [0.0000]" % h,
       "  Mean growth rate [SE]: %.6f [0.0000]" % math.exp(h),
       "  Growth rate of the mean pop: %.6f" % math.exp(h),
       "%5s%10s%10s%10s%10s%10s" % ("t", "pe(t)", "pop(t)", "SE", "pop*(t)", "SE")]
for t in range(1, T + 1):
    gone = t >= first
    line = "%5d%10.4f %9.1f %9.1f" % (t, 1.0 if gone else 0.0, n[t], 0.0)
    line += "%10s%10s" % ("-", "-") if gone else " %9.1f %9.1f" % (n[t], 0.0)
    out.append(line)
out += ["Init", "> viability 3",
        "Viability of model decline (M = 2; T = 8; extinction threshold = 50.00)",
        "  Probability of extinction [95%% CI]: %.4f [%.4f, %.4f]" % wilson(2, 2),
        "  Probability of escape [95%% CI]: %.4f [%.4f, %.4f]" % wilson(0, 2),
        "  Expected minimum abundance [SE]: %.4f [0.0000]" % n[T],
        " " * 12 + "".join("%12s" % l for l in ("5%", "25%", "50%", "75%", "95%")),
        "%12s" % "min N(t)" + "%12.2f" % n[T] * 5,
        "%12s" % "N(T)" + "%12.2f" % n[T] * 5,
        "  Time to quasi-extinction (censored at T): 25%% = %d; median = %d; 75%% = %d" % (first, first, first),
        "  Quasi-extinction risk [95% Wilson interval]:",
        "%12s%10s%10s%10s%10s%10s%10s" % ("x", "P(min<x)", "low", "high", "P(N(T)<x)", "low", "high")]
for x in (0.0, 50.0, 100.0):
    k = M if n[T] < x else 0
    out.append("%12.2f" % x + "%10.4f%10.4f%10.4f" % wilson(k, M) * 2)
out += ["  Cumulative probability of extinction:", "%12s%10s" % ("t", "P(t)")]
for t in range(1, T + 1):
    out.append("%12d%10.4f" % (t, 1.0 if t >= first else 0.0))
out += ["> viability 0", "Error: Interp - number of thresholds < 1",
        "> viability 2 5 1", "Error: Interp - Min > Max"]
print("\n".join(out))
