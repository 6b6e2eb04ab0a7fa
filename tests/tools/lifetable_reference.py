#!/usr/bin/env python3
"""Independent figures for the life-table tests (tests/jmatrix_lifetable_test.cpp).

mpmath at 40 digits, by series over ages rather than the fundamental
matrix the engine inverts:
  - l(x) = 1' U^x e_s and m(x) = 1' F U^x e_s / l(x) from explicit powers;
  - life expectancy sum_x l(x) and its variance sum_x (2x + 1) l(x) - mean^2
    (P(T > x) = l(x) for the number T of steps lived), summed until
    l(x) < 1e-45;
  - the probability of reproducing and the mean age at first reproduction
    by following, age by age, the mass that has not yet stood in a
    reproductive stage (a stage whose column of F is positive somewhere).
The constant-survival model [[0, f#], [p, p]] is checked against its closed
forms: l(x) = p^x, life expectancy 1 / (1 - p), variance p / (1 - p)^2,
longevity ceil(ln 0.01 / ln p), reproduction with probability p at age 1.
Run once; the figures are written into the test.
"""
import mpmath as mp

mp.mp.dps = 40


def mat(rows):
    return mp.matrix([[mp.mpf(str(x)) for x in r] for r in rows])


def life_table(u, f, s, threshold="0.01"):
    n = u.rows
    x = mp.matrix(n, 1)
    x[s - 1] = 1
    ones = mp.matrix([[1] * n])
    ls, ms = [], []
    mean, second = mp.mpf(0), mp.mpf(0)
    longevity = None
    age = 0
    while True:
        l = (ones * x)[0]
        if l < mp.mpf("1e-45"):
            break
        if longevity is None:
            ls.append(l)
            ms.append((ones * f * x)[0] / l)
            if l < mp.mpf(threshold):
                longevity = age
        mean += l
        second += (2 * age + 1) * l
        x = u * x
        age += 1
    reproductive = [any(f[i, j] > 0 for i in range(n)) for j in range(n)]
    d = mp.matrix(n, 1)
    d[s - 1] = 1
    prob, weighted = mp.mpf(0), mp.mpf(0)
    for age in range(100000):
        reached = sum(d[j] for j in range(n) if reproductive[j])
        prob += reached
        weighted += age * reached
        for j in range(n):
            if reproductive[j]:
                d[j] = 0
        d = u * d
        if sum(d) < mp.mpf("1e-45"):
            break
    return ls, ms, mean, second - mean * mean, longevity, prob, (weighted / prob if prob > 0 else None)


def show(name, u, f, s):
    ls, ms, mean, var, longevity, prob, first = life_table(u, f, s)
    print(f"== {name}, from stage {s}")
    for x in range(min(len(ls), 6)):
        print(f"  l({x}) = {mp.nstr(ls[x], 25)}  m({x}) = {mp.nstr(ms[x], 25)}")
    print("  ages listed", len(ls), "last l", mp.nstr(ls[-1], 25))
    print("  life expectancy", mp.nstr(mean, 25), "variance", mp.nstr(var, 25))
    print("  longevity", longevity)
    print("  P(reproduce)", mp.nstr(prob, 25), "mean age at first reproduction", mp.nstr(first, 25) if first is not None else None)


if __name__ == "__main__":
    p = mp.mpf("0.8")
    print("closed form p = 0.8: expectancy", 1 / (1 - p), "variance", p / (1 - p) ** 2,
          "longevity", mp.ceil(mp.log(mp.mpf("0.01")) / mp.log(p)))
    show("constant survival", mat([[0, 0], [0.8, 0.8]]), mat([[0, 2], [0, 0]]), 1)
    # Setaria incrassata (O'Connor 1993), the first matrix of the COMPADRE
    # sample, with its published U / F split.
    u = mat([[0.61, 0, 0, 0], [0.23, 0.5, 0.31, 0], [0, 0.18, 0.54, 0.41], [0, 0.05, 0.08, 0.5]])
    f = mat([[0, 0.38, 0.3, 1.16], [0, 0, 0, 0.32], [0, 0, 0, 0], [0, 0, 0, 0]])
    show("setaria", u, f, 1)
    show("setaria", u, f, 3)
