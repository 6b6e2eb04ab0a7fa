#!/usr/bin/env python3
"""Writes tests/golden/analysis_dynamics/expected.stdout: kavc's report
lines for the transient and lifetable commands on the Setaria matrix of the
case's model, every figure computed here by the reference routines of
transient_reference.py and lifetable_reference.py (mpmath), formatted as
kavc formats a figure (%.6Lf) and a table cell (%12.6Lf).

usage: dynamics_golden.py > tests/golden/analysis_dynamics/expected.stdout
"""
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lifetable_reference as lt  # noqa: E402
import transient_reference as tr  # noqa: E402

mp.mp.dps = 40
A = [[0.61, 0.38, 0.3, 1.16], [0.23, 0.5, 0.31, 0.32], [0, 0.18, 0.54, 0.41], [0, 0.05, 0.08, 0.5]]
U = [[0.61, 0, 0, 0], [0.23, 0.5, 0.31, 0], [0, 0.18, 0.54, 0.41], [0, 0.05, 0.08, 0.5]]
F = [[0, 0.38, 0.3, 1.16], [0, 0, 0, 0.32], [0, 0, 0, 0], [0, 0, 0, 0]]
START = ["1", "2", "3", "4"]


def fig(x):
    return "%.6f" % float(x)


def cell(x):
    return "%12.6f" % float(x)


def extreme(peak, t, asymptote, amplify):
    beyond = max(peak, asymptote) if amplify else min(peak, asymptote)
    if (beyond <= 1) if amplify else (beyond >= 1):
        return "none"
    if (peak > asymptote * (1 + mp.mpf("1e-12"))) if amplify else (peak < asymptote * (1 - mp.mpf("1e-12"))):
        return f"{fig(peak)} at t = {t}"
    return f"{fig(asymptote)} (approached as t grows)"


def transient_lines():
    a = tr.mat(A)
    lam, w, v = tr.dominant(a)
    b = a / lam
    first, hi, lo = tr.powers(b)
    f = sum(w) / sum(v[i] * w[i] for i in range(4))
    upper, lower = max(v) * f, min(v) * f
    x, one, chi, clo = tr.case(b, START)
    inertia = sum(v[i] * x[i] for i in range(4)) * f
    return [
        "Matrix a",
        "lambda = " + fig(lam),
        "Transient dynamics of the matrix divided by lambda (sizes relative to the start):",
        "Bounds over all population vectors:",
        "  Reactivity = " + fig(max(first)),
        "  First-timestep attenuation = " + fig(min(first)),
        "  Maximal amplification = " + extreme(hi[0], hi[1], upper, True),
        "  Maximal attenuation = " + extreme(lo[0], lo[1], lower, False),
        "  Upper inertia = " + fig(upper),
        "  Lower inertia = " + fig(lower),
        "  Kreiss bound = " + fig(tr.kreiss(b, upper)[0]),
        "Population vector x:",
        "  First time step = " + fig(one),
        "  Maximal amplification = " + extreme(chi[0], chi[1], inertia, True),
        "  Maximal attenuation = " + extreme(clo[0], clo[1], inertia, False),
        "  Inertia = " + fig(inertia),
        "  Kreiss bound = " + fig(tr.kreiss(b, inertia, x)[0]),
    ]


def life_lines(stage, threshold):
    ls, ms, mean, var, longevity, prob, first = lt.life_table(lt.mat(U), lt.mat(F), stage, threshold)
    lines = [
        "Matrix a",
        f"Life table from stage {stage} (ages from 0):",
        "Life expectancy = " + fig(mean),
        "Variance of life expectancy = " + fig(var),
        f"Longevity (l(x) < {fig(mp.mpf(threshold))}) = {longevity}",
        "Probability of reproducing before death = " + fig(prob),
        "Mean age at first reproduction = " + fig(first),
        "     x        l(x)        m(x)",
    ]
    for x in range(len(ls)):
        lines.append("%6d" % x + cell(ls[x]) + cell(ms[x]))
    return lines


if __name__ == "__main__":
    out = ["       KAV", "Kavrenna", "", "-> file model.kav has been compiled", "> transient"]
    out += transient_lines()
    out += ["> trans nosuch", "Error: Interp - unknown matrix name", "> lifetable"]
    out += life_lines(1, "0.01")
    out += ["> life a 3 0.05"]
    out += life_lines(3, "0.05")
    out += ["> life 2 0.5 3", "Error: Interp - too many arguments",
            "> life 7", "Error: Matrix - stage out of range", "> quit"]
    print("\n".join(out))
