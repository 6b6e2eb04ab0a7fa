#!/usr/bin/env python3
"""Independent reference for the golden cases run_pop_subnormal and
run_pop_infinite: a Leslie model whose population falls below the smallest
normal extended real (2^-16382), and one whose population rises beyond the
largest (just under 2^16384) and then becomes NaN (0 times infinity).

The populations are computed with mpmath at 60 digits, which neither
underflows nor overflows; the step at which the extended-real population
leaves the normal range is the first step whose exact population lies
outside it (the script checks that it lies well outside, so that rounding
cannot move the step). The growth rate of that run then runs from t = 0 to
the step before, when the population was still sound; a later run starts
from an unsound population and has no rate to give ("-").

Usage: pop_watch_reference.py GOLDEN_DIR   (writes both cases' expected.stdout)
"""
import os
import sys

import mpmath as mp

mp.mp.dps = 60
LDBL_MIN = mp.mpf(2) ** -16382
LDBL_MAX = (2 - mp.mpf(2) ** -63) * mp.mpf(2) ** 16383
HEADER = ["       KAV", "Kavrenna", "", "-> file model.kav has been compiled"]


def leslie(f2, f3, s0, s1, s2):
    m = lambda s: mp.mpf(s)
    return [[0, m(f2), m(f3)], [m(s0), 0, 0], [0, m(s1), m(s2)]]


def step(a, n):
    return [sum(a[i][j] * n[j] for j in range(3)) for i in range(3)]


def first_unsound(a, n, limit):
    """(t, population at t - 1) of the first step leaving the normal range."""
    previous = sum(n)
    for t in range(1, limit + 1):
        n = step(a, n)
        pop = sum(n)
        if pop < LDBL_MIN:
            assert pop < LDBL_MIN * mp.mpf("0.99"), "too close to the threshold"
            return t, previous, "subnormal"
        if max(n) > LDBL_MAX or pop > LDBL_MAX:
            assert pop > LDBL_MAX * mp.mpf("1.01"), "too close to the threshold"
            return t, previous, "infinite"
        previous = pop
    raise AssertionError("the population stays normal")


def rate(pop, pop0, steps):
    return "%.6f" % mp.exp((mp.log(pop) - mp.log(pop0)) / steps)


def case_subnormal():
    a = leslie("0.6", "1.1", "0.35", "0.55", "0.6")
    start = [mp.mpf(40), mp.mpf(20), mp.mpf(25)]
    t, before, kind = first_unsound(a, start, 400000)
    to = "  growth rate from [t = 0] to [t = %d] -> %s" % (t - 1, rate(before, 85, t - 1))
    n = start
    for _ in range(3):
        n = step(a, n)
    return HEADER + [
        "> text f2", "Text ON", "> text", "Text OFF",
        "> run 2000000 200000",
        "Model birds -> pop became %s at [t = %d]" % (kind, t),
        "t = 2000000 f2 = 0.6",
        # A subnormal population is 0.0 to one decimal.
        "Model birds -> pop = 0.0", to,
        "> run 10", "t = 2000010 f2 = 0.6", "Model birds -> pop = 0.0",
        "  growth rate from [t = 0] -> -", "  growth rate from [t = 2000000] -> -",
        "> init", "Init",
        "> run 3", "t = 3 f2 = 0.6",
        "Model birds -> pop = %.1f" % sum(n),
        "  growth rate from [t = 0] -> " + rate(sum(n), 85, 3),
    ]


def case_infinite():
    a = leslie("3", "5", "0.7", "0.8", "0.9")
    t, before, kind = first_unsound(a, [mp.mpf(40), mp.mpf(20), mp.mpf(25)], 400000)
    to = "  growth rate from [t = 0] to [t = %d] -> %s" % (t - 1, rate(before, 85, t - 1))
    # Once a class is infinite, the product's 0 * infinity makes every class
    # NaN at the next steps, and the population with them.
    return HEADER + [
        "> text f2", "Text ON", "> text", "Text OFF",
        "> run 20000",
        "Model birds -> pop became %s at [t = %d]" % (kind, t),
        "t = 20000 f2 = 3", "Model birds -> pop = nan", to,
        "> run 5", "t = 20005 f2 = 3", "Model birds -> pop = nan",
        "  growth rate from [t = 0] -> -", "  growth rate from [t = 20000] -> -",
    ]


def main():
    golden = sys.argv[1]
    for name, lines in (("run_pop_subnormal", case_subnormal()), ("run_pop_infinite", case_infinite())):
        with open(os.path.join(golden, name, "expected.stdout"), "w") as f:
            f.write("\n".join(lines) + "\n")
        print(name)


if __name__ == "__main__":
    main()
