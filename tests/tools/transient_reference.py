#!/usr/bin/env python3
"""Independent figures for the transient-dynamics tests
(tests/jmatrix_transient_test.cpp).

mpmath at 40 digits, by other routes than the engine takes:
  - lambda, w and v from mpmath.eig of A and of A';
  - for the 2x2 Leslie matrix [[f1, f2], [s, 0]] the reactivity, the
    first-timestep attenuation and the inertia bounds in closed form:
      lambda = (f1 + sqrt(f1^2 + 4 f2 s)) / 2,
      column sums of A / lambda: (f1 + s) / lambda and f2 / lambda,
      w ~ (lambda, s), v ~ (lambda, f2), inertia bounds
      v(j) (lambda + s) / (lambda^2 + f2 s);
  - the maximal amplification and attenuation from the explicit powers
    B^t (matrix products, not vector iteration), t = 1..400;
  - the Kreiss bound by scipy's bounded scalar minimisation of
    -(r - 1) ||(r I - B)^-1||_1 over several brackets of log(r - 1), the
    resolvent from mpmath.inverse.
Run once; the figures are written into the test.
"""
import mpmath as mp
from scipy.optimize import minimize_scalar

mp.mp.dps = 40


def mat(rows):
    return mp.matrix([[mp.mpf(str(x)) for x in r] for r in rows])


def dominant(a):
    e, er = mp.eig(a)
    k = max(range(len(e)), key=lambda i: mp.re(e[i]))
    lam = mp.re(e[k])
    el, vr = mp.eig(a.T)
    kl = min(range(len(el)), key=lambda i: abs(el[i] - lam))
    n = a.rows
    w = [mp.re(er[i, k]) for i in range(n)]
    v = [mp.re(vr[i, kl]) for i in range(n)]
    sw, sv = sum(w), sum(v)
    return lam, [x / sw for x in w], [x / sv for x in v]


def col_sums(m):
    return [sum(m[i, j] for i in range(m.rows)) for j in range(m.cols)]


def powers(b, steps=400):
    """(max column sum, t), (min column sum, t) over t, and first-step sums."""
    p = b
    hi = (mp.mpf(-1), 0)
    lo = (mp.mpf(10), 0)
    first = col_sums(b)
    for t in range(1, steps + 1):
        c = col_sums(p)
        if max(c) > hi[0] + mp.mpf(10) ** -30:
            hi = (max(c), t)
        if min(c) < lo[0] - mp.mpf(10) ** -30:
            lo = (min(c), t)
        p = p * b
    return first, hi, lo


def case(b, n0, steps=400):
    x = mp.matrix([mp.mpf(str(c)) for c in n0])
    x = x / sum(x)
    sizes = []
    p = b
    for t in range(1, steps + 1):
        sizes.append(sum(p * x))
        p = p * b
    hi = max(range(steps), key=lambda t: (sizes[t], -t))
    lo = min(range(steps), key=lambda t: (sizes[t], t))
    return x, sizes[0], (sizes[hi], hi + 1), (sizes[lo], lo + 1)


def extreme(peak, t, asymptote, amplify):
    """As the engine classifies it: none when the trajectory never leaves 1
    on that side, the asymptote (time 0) when the peak is not beyond it by a
    relative 1e-12, else the peak and its first step."""
    beyond = max(peak, asymptote) if amplify else min(peak, asymptote)
    if (beyond <= 1) if amplify else (beyond >= 1):
        return "none"
    if (peak > asymptote * (1 + mp.mpf("1e-12"))) if amplify else (peak < asymptote * (1 - mp.mpf("1e-12"))):
        return f"{mp.nstr(peak, 25)} t = {t}"
    return f"{mp.nstr(asymptote, 25)} asymptotic"


def kreiss(b, at_one, weight=None):
    """The supremum: the best of the searches and the limit at r -> 1."""
    n = b.rows

    def minus_g(log_gap):
        r = 1 + mp.mpf(10) ** log_gap
        inv = mp.inverse(r * mp.eye(n) - b)
        if weight is None:
            size = max(col_sums(inv))
        else:
            size = sum(inv * weight)
        return -float((r - 1) * size)

    best = None
    for lo in range(-8, 6):
        res = minimize_scalar(minus_g, bounds=(lo, lo + 1), method="bounded", options={"xatol": 1e-10})
        if best is None or res.fun < best.fun:
            best = res
    if at_one >= -best.fun:
        return at_one, "limit r -> 1"
    return -best.fun, best.x


def report(name, a, n0):
    lam, w, v = dominant(a)
    b = a / lam
    first, hi, lo = powers(b)
    f = sum(w) / sum(v[i] * w[i] for i in range(a.rows))
    print(f"== {name}: lambda = {mp.nstr(lam, 25)}")
    print("reactivity", mp.nstr(max(first), 25), "first-step attenuation", mp.nstr(min(first), 25))
    print("max amplification bound", extreme(hi[0], hi[1], max(v) * f, True))
    print("max attenuation bound", extreme(lo[0], lo[1], min(v) * f, False))
    print("inertia upper", mp.nstr(max(v) * f, 25), "lower", mp.nstr(min(v) * f, 25))
    k, lg = kreiss(b, max(v) * f)
    print("kreiss bound", mp.nstr(k, 20), "at r - 1 = 10^", lg)
    x, one, chi, clo = case(b, n0)
    print("case n0 =", n0)
    print("  first step", mp.nstr(one, 25))
    inertia = sum(v[i] * x[i] for i in range(a.rows)) * f
    print("  max amplification", extreme(chi[0], chi[1], inertia, True))
    print("  max attenuation", extreme(clo[0], clo[1], inertia, False))
    print("  inertia", mp.nstr(inertia, 25))
    kc, lgc = kreiss(b, sum(v[i] * x[i] for i in range(a.rows)) * f, x)
    print("  kreiss", mp.nstr(kc, 20), "at r - 1 = 10^", lgc)


def leslie_closed_form(f1, f2, s):
    f1, f2, s = mp.mpf(f1), mp.mpf(f2), mp.mpf(s)
    lam = (f1 + mp.sqrt(f1 * f1 + 4 * f2 * s)) / 2
    print("closed form: lambda", mp.nstr(lam, 25))
    cols = [(f1 + s) / lam, f2 / lam]
    print("  reactivity", mp.nstr(max(cols), 25), "first-step attenuation", mp.nstr(min(cols), 25))
    d = lam * lam + f2 * s
    inertia = [lam * (lam + s) / d, f2 * (lam + s) / d]
    print("  inertia upper", mp.nstr(max(inertia), 25), "lower", mp.nstr(min(inertia), 25))


if __name__ == "__main__":
    leslie_closed_form("0.5", "1.2", "0.6")
    report("leslie", mat([[0.5, 1.2], [0.6, 0]]), ["0", "1"])
    # Setaria incrassata (O'Connor 1993), the first matrix of the COMPADRE sample.
    setaria = [[0.61, 0.38, 0.3, 1.16], [0.23, 0.5, 0.31, 0.32], [0, 0.18, 0.54, 0.41], [0, 0.05, 0.08, 0.5]]
    report("setaria", mat(setaria), ["1", "2", "3", "4"])
    # Adults with many offspring of low survival: the supremum of the Kreiss
    # bound lies inside (1, infinity).
    report("constructed", mat([[0.1, 6, 0.5], [0.05, 0.1, 0], [0, 0.05, 0.8]]), ["0", "1", "0"])
    report("setaria from stage 4", mat(setaria), ["0", "0", "0", "1"])
