#!/usr/bin/env python3
"""Writes tests/golden/analysis_ltre/expected.stdout: kavc's lines for the
ltre command on the case's three-stage model, every figure computed by the
routines of ltre_reference.py (mpmath, finite differences), formatted as
kavc formats a figure (%.6Lf) and a contribution cell (%14.6Lf).

usage: ltre_golden.py > tests/golden/analysis_ltre/expected.stdout
"""
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ltre_reference as lr  # noqa: E402


def fig(x):
    return "%.6f" % float(x)


if __name__ == "__main__":
    f1, sa1, f2, sa2 = mp.mpf(2), mp.mpf("0.7"), mp.mpf("2.5"), mp.mpf("0.6")
    l1, l2, lm, c, total = lr.entry_ltre(lr.stage3(f1, sa1), lr.stage3(f2, sa2))
    fm, sam = (f1 + f2) / 2, (sa1 + sa2) / 2
    h = lr.H
    df = (lr.lam(lr.stage3(fm + h, sam)) - lr.lam(lr.stage3(fm - h, sam))) / (2 * h)
    dsa = (lr.lam(lr.stage3(fm, sam + h)) - lr.lam(lr.stage3(fm, sam - h))) / (2 * h)
    out = ["       KAV", "Kavrenna", "", "-> file model.kav has been compiled", "> ltre f 2 2.5 sa 0.7 0.6",
           "LTRE: matrix a at the reference, then the treatment values",
           f"lambda reference = {fig(l1)}, treatment = {fig(l2)}, mean matrix = {fig(lm)}",
           "Contributions of the entries (non-zero):", "    i   j  contribution"]
    for (i, j), v in sorted(c.items()):
        out.append("%5d%4d%14.6f" % (i, j, float(v)))
    out += ["Sum of contributions = " + fig(total), "Actual difference = " + fig(l2 - l1),
            "Contributions of the parameters (at their midpoints, lambda = "
            + fig(lr.lam(lr.stage3(fm, sam))) + "):",
            f"  f: {fig(f1)} -> {fig(f2)}, dlambda/df = {fig(df)}, contribution = {fig((f2 - f1) * df)}",
            f"  sa: {fig(sa1)} -> {fig(sa2)}, dlambda/dsa = {fig(dsa)}, contribution = {fig((sa2 - sa1) * dsa)}",
            "Sum of contributions = " + fig((f2 - f1) * df + (sa2 - sa1) * dsa),
            "Actual difference = " + fig(l2 - l1),
            "> ltre fa 1 2", "LTRE: matrix a at the reference, then the treatment values",
            "Error: Matrix - variable fa is not a constant",
            "> ltre f 2", "Error: Interp - variable and two values expected",
            "> ltre nosuch 1 2", "Error: Interp - unknown variable name", "> quit"]
    print("\n".join(out))
