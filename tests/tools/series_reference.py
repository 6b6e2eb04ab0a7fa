#!/usr/bin/env python3
"""Independent figures for the golden tests of the stochastic sensitivities
and the Lyapunov estimate, written from the algorithms' descriptions with
mpmath at 40 digits (eigenvalues by mpmath.eig, eigenvectors from the null
space). Prints the expected kavc lines. Run once; the lines are pasted into
tests/golden/analysis_*/expected.stdout.

usage: series_reference.py stochastic | lyapunov | birds
"""
import sys

import mpmath as mp

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from matrix_reference import fixed, null_vector, scale_sum  # noqa: E402

mp.mp.dps = 40


# ---- stochastic sensitivities ----------------------------------------------
# Model of tests/golden/analysis_sensitivity_stochastic: entries
#   0, f*(1+0.5*sin(t))#, 3#
#   0.5, 0.3, 0.1
#   0, 0.4, 0.8
F = mp.mpf(1)


def matrix_at(t):
    return mp.matrix([[0, F * (1 + mp.mpf("0.5") * mp.sin(t)), 3],
                      [mp.mpf("0.5"), mp.mpf("0.3"), mp.mpf("0.1")],
                      [0, mp.mpf("0.4"), mp.mpf("0.8")]])


def derivative_by_f(t):
    d = mp.zeros(3)
    d[0, 1] = 1 + mp.mpf("0.5") * mp.sin(t)
    return d


def dominant(a):
    ev = mp.eig(a, left=False, right=False)
    lam = max(ev, key=lambda z: mp.re(z) if mp.im(z) == 0 else abs(z))
    return mp.re(lam)


def right(a, lam):
    return scale_sum(null_vector(a - lam * mp.eye(a.rows)))


def left(a, lam):
    v = null_vector(a.T - lam * mp.eye(a.rows))
    return [x / v[0] for x in v] if v[0] != 0 else v


def stochastic(with_f, steps=100):
    n = 3
    a0 = matrix_at(0)  # the current matrix after initialisation (t = 0)
    lam0 = dominant(a0)
    lam_sum = lam0
    w = right(a0, lam0)
    S = [[mp.mpf(0)] * n for _ in range(n)]
    E = [[mp.mpf(0)] * n for _ in range(n)]
    tot = tot_e = mp.mpf(0)
    for t in range(1, steps + 1):
        a = matrix_at(t - 1)  # entries are evaluated at the start of the step
        w = [sum(a[i, j] * w[j] for j in range(n)) for i in range(n)]
        lam = dominant(a)
        lam_sum += lam
        v = left(a, lam)
        d = sum(v[i] * w[i] for i in range(n))
        der = derivative_by_f(t)  # derivatives are evaluated after the step
        sigma = 0
        for i in range(n):
            for j in range(n):
                s = v[i] * w[j] / d
                if with_f:
                    s *= der[i, j]
                    sigma += s
                    e = F * s / lam
                else:
                    e = a[i, j] * s / lam
                S[i][j] = ((t - 1) * S[i][j] + s) / t
                E[i][j] = ((t - 1) * E[i][j] + e) / t
        if with_f:
            tot = ((t - 1) * tot + sigma) / t
            tot_e = ((t - 1) * tot_e + F / lam * sigma) / t
        w = right(a, lam)
    print("Stochastic sensitivities to lambda (%d time steps):" % steps)
    for r in S:
        print("".join(fixed(x, 4, 8) for x in r))
    print("Stochastic elasticities to lambda (%d time steps):" % steps)
    for r in E:
        print("".join(fixed(x, 4, 10) for x in r))
    if with_f:
        print("Stochastic sensitivity lambda to f = " + fixed(tot, 4))
        print("Stochastic elasticity  lambda to f = " + fixed(tot_e, 4))
    print("# mean lambda", mp.nstr(lam_sum / (steps + 1), 15))


# ---- Lyapunov exponent -----------------------------------------------------
# Model of tests/golden/analysis_lyapunov: x = 2*x/(1+x), x(0) = 0.2.

def lyapunov(start_step, x0, steps=1000, lag=100):
    d0 = mp.mpf("0.00001")
    x = mp.mpf(x0)
    y = x + d0
    s = start_step
    total = mp.mpf(0)
    for k in range(1, steps + 1):
        x = 2 * x / (1 + x)
        s += 1
        y1 = 2 * y / (1 + y)
        d = x - y1
        dist = abs(d) if d != 0 else d0
        y = x + d0 * d / dist
        total += mp.log(dist / d0) if dist > 0 else 0
        if s % lag == 0:
            print("   " + str(s).rjust(5) + " " + fixed(total / k, 6, 10))
    return x


def lyapunov_matrix(a, x, start_step, steps=1000, lag=100):
    """The same estimate for a matrix model x(t+1) = A x(t) with constant A;
    returns the state reached."""
    n = len(x)
    A = mp.matrix(a)
    d0 = mp.mpf("0.00001")
    x = mp.matrix(x)
    y = x + mp.matrix([d0 / n] * n)
    s = start_step
    total = mp.mpf(0)
    for k in range(1, steps + 1):
        x = A * x
        s += 1
        y1 = A * y
        d = x - y1
        dist = mp.sqrt(sum(d[i] ** 2 for i in range(n)))
        if dist == 0:
            dist = d0
        y = x + d * (d0 / dist)
        total += mp.log(dist / d0)
        if s % lag == 0:
            print("   " + str(s).rjust(5) + " " + fixed(total / k, 6, 10))
    return x


def birds():
    """examples/leslie.kav: lyap twice from the initial state."""
    a = [[0, mp.mpf("0.6"), mp.mpf("1.1")], [mp.mpf("0.35"), 0, 0], [0, mp.mpf("0.55"), mp.mpf("0.6")]]
    x = lyapunov_matrix(a, [40, 20, 25], 0)
    lyapunov_matrix(a, [x[i] for i in range(3)], 1000)


if __name__ == "__main__":
    what = sys.argv[1] if len(sys.argv) > 1 else "stochastic"
    if what == "stochastic":
        stochastic(False)
        stochastic(True)
    elif what == "birds":
        birds()
    else:
        x = lyapunov(0, "0.2")
        print("# x after 1000 steps", mp.nstr(x, 30))
