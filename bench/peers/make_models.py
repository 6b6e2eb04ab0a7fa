#!/usr/bin/env python3
"""Writes the model and command files of the speed comparison into a folder.

  make_models.py DIR

viability.kav   the 3-class viability model (Poisson births, binomial survivals)
stage50.kav     a 50-class stage model with demographic stochasticity
matrix100.kav   a 100 x 100 stage matrix (fertilities, stasis, growth: 97 % zeros)
big.kav         a model of 3300 lines and 1600 variables (the compiler's test)
"""
import os
import sys

VIABILITY = """defmod pop(3)
rel: rj, rs, ra

defrel rj
juv = poissonf(adult, fec)

defrel rs
sub = binomf(juv, s0)

defrel ra
adult = binomf(sub, s1) + binomf(adult, s2)

defvar fec = 2

defvar s0 = 0.4

defvar s1 = 0.5

defvar s2 = 0.6

defvar juv = 80

defvar sub = 32

defvar adult = 40
"""

STAGES = 50
STAGE_SURVIVAL = 0.95
STAGE_GROWTH = 0.5
STAGE_FECUNDITY = 0.12
STAGE_FIRST_ADULT = 30
STAGE_START = 20


def stage50():
    names = ", ".join(f"r{i}" for i in range(1, STAGES + 1))
    lines = [f"defmod stage({STAGES})", f"rel: {names}", ""]
    for i in range(1, STAGES + 1):
        growth_in = f" + g{i - 1}" if i > 1 else " + poissonf(a, fec)"
        stay = f"s{i} - g{i}" if i < STAGES else f"s{i}"
        lines += [f"defrel r{i}", f"n{i} = {stay}{growth_in}", ""]
    defs = [f"defvar fec = {STAGE_FECUNDITY}", f"defvar surv = {STAGE_SURVIVAL}",
            f"defvar grow = {STAGE_GROWTH}"]
    defs.append("defvar a = " + " + ".join(f"n{i}" for i in range(STAGE_FIRST_ADULT, STAGES + 1)))
    for i in range(1, STAGES + 1):
        defs.append(f"defvar n{i} = {STAGE_START}")
        defs.append(f"defvar s{i} = binomf(n{i}, surv)")
        if i < STAGES:
            defs.append(f"defvar g{i} = binomf(s{i}, grow)")
    return "\n".join(lines) + "\n" + "\n\n".join(defs) + "\n"


def matrix100(n=100):
    rows = []
    for i in range(1, n + 1):
        row = []
        for j in range(1, n + 1):
            if i == 1 and j >= n - 20:
                row.append(f"{0.05 + 0.001 * j:.3f}#")
            elif i == j:
                row.append(f"{0.5 + 0.004 * (i % 50):.3f}")
            elif i == j + 1:
                row.append(f"{0.3 + 0.002 * (j % 40):.3f}")
            else:
                row.append("0")
        rows.append(", ".join(row))
    vec = ", ".join(f"x{i}" for i in range(1, n + 1))
    text = [f"defmod stage({n})", "mat: a", "vec: w", "", f"defmat a({n})"] + rows + ["", f"defvec w({n})", vec, ""]
    return "\n".join(text) + "\n" + "\n\n".join(f"defvar x{i} = 1" for i in range(1, n + 1)) + "\n"


def big(variables=1600):
    # 1600 variables in chains of sums, one definition per line, blank lines
    # between groups: about 3300 lines.
    lines = ["defmod big(2)", "rel: ra, rb", "", "defrel ra", "a = a * c1 / (1 + v1600 / 1000000000)", "",
             "defrel rb", "b = b + v800 / 1000000000", ""]
    lines += ["defvar a = 10", "", "defvar b = 5", "", "defvar c1 = 0.99", ""]
    for k in range(1, variables + 1):
        if k % 16 == 1:
            lines.append(f"{{ group {k // 16 + 1}")
        if k == 1:
            lines.append("defvar v1 = a + b")
        else:
            lines.append(f"defvar v{k} = v{k - 1} * c1 + a")
        lines.append("")
    return "\n".join(lines)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {"viability.kav": VIABILITY, "stage50.kav": stage50(), "matrix100.kav": matrix100(),
             "big.kav": big()}
    for name, text in files.items():
        with open(os.path.join(out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
