#!/usr/bin/env python3
"""Independent figures for the LTRE tests (tests/jmatrix_ltre_test.cpp).

mpmath at 40 digits:
  - lambda of each matrix from mpmath.eig;
  - entry contributions (a2 - a1) * dlambda/da at the mean matrix, the
    sensitivities by central finite differences of lambda over each entry
    (h = 1e-15), not from eigenvectors;
  - parameter contributions (p2 - p1) * dlambda/dp at the midpoint, the
    derivative by central finite differences of lambda over the parameter
    with the matrix rebuilt from its formulas.
Run once; the figures are written into the test.
"""
import mpmath as mp

mp.mp.dps = 40
H = mp.mpf("1e-15")


def lam(a):
    e, _ = mp.eig(a)
    return max((mp.re(x) for x in e))


def entry_ltre(a1, a2):
    n = a1.rows
    mean = (a1 + a2) / 2
    total = mp.mpf(0)
    contributions = {}
    for i in range(n):
        for j in range(n):
            d = a2[i, j] - a1[i, j]
            if d == 0:
                continue
            up, down = mean.copy(), mean.copy()
            up[i, j] += H
            down[i, j] -= H
            s = (lam(up) - lam(down)) / (2 * H)
            contributions[(i + 1, j + 1)] = d * s
            total += d * s
    return lam(a1), lam(a2), lam(mean), contributions, total


def stage3(f, sa, sj=mp.mpf("0.3"), g=mp.mpf("0.4")):
    fa = f * sa / 2
    return mp.matrix([[0, fa, f], [sj, sa * (1 - g), 0], [0, sa * g, sa]])


def show_entries(name, a1, a2):
    l1, l2, lm, c, total = entry_ltre(a1, a2)
    print(f"== {name}: lambda1 {mp.nstr(l1, 25)} lambda2 {mp.nstr(l2, 25)} mean {mp.nstr(lm, 25)}")
    for k, v in sorted(c.items()):
        print("  C", k, mp.nstr(v, 25))
    print("  sum", mp.nstr(total, 25), "difference", mp.nstr(l2 - l1, 25), "gap", mp.nstr(total - (l2 - l1), 5))


if __name__ == "__main__":
    setaria = mp.matrix([[0.61, 0.38, 0.3, 1.16], [0.23, 0.5, 0.31, 0.32], [0, 0.18, 0.54, 0.41],
                         [0, 0.05, 0.08, 0.5]])
    setaria = mp.matrix([[mp.mpf(str(float(setaria[i, j]))) for j in range(4)] for i in range(4)])
    # The same plant with its largest tufts surviving less and the smallest
    # growing more.
    treated = setaria.copy()
    treated[3, 3] = mp.mpf("0.4")
    treated[1, 0] = mp.mpf("0.28")
    show_entries("setaria", setaria, treated)
    f1, sa1, f2, sa2 = mp.mpf(2), mp.mpf("0.7"), mp.mpf("2.5"), mp.mpf("0.6")
    show_entries("stage3 parameters", stage3(f1, sa1), stage3(f2, sa2))
    fm, sam = (f1 + f2) / 2, (sa1 + sa2) / 2
    print("  lambda at midpoint", mp.nstr(lam(stage3(fm, sam)), 25))
    df = (lam(stage3(fm + H, sam)) - lam(stage3(fm - H, sam))) / (2 * H)
    dsa = (lam(stage3(fm, sam + H)) - lam(stage3(fm, sam - H))) / (2 * H)
    print("  dlambda/df", mp.nstr(df, 25), "C(f)", mp.nstr((f2 - f1) * df, 25))
    print("  dlambda/dsa", mp.nstr(dsa, 25), "C(sa)", mp.nstr((sa2 - sa1) * dsa, 25))
    print("  parameter sum", mp.nstr((f2 - f1) * df + (sa2 - sa1) * dsa, 25))
