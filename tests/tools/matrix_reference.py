#!/usr/bin/env python3
"""Independent figures for the matrix-analysis tests.

Computes, with mpmath at 40 digits and straight from the textbook formulas
(not from the engine's algorithms: eigenvalues by mpmath.eig, eigenvectors
from the null space), what the properties and sensitivity reports of kavc
should show for a matrix, and prints the lines in kavc's forms. Run once; the
figures are pasted into the tests.

usage: matrix_reference.py NAME       (see MATRICES below)
       matrix_reference.py kav NAME   (the figures of kav's forms)
"""
import sys
from decimal import Decimal, ROUND_HALF_EVEN

import mpmath as mp

mp.mp.dps = 40

MATRICES = {
    # Leslie matrix with a large negative eigenvalue (1.5, -0.191, -1.309).
    "leslie3": dict(a=[[0, 4, 3], [0.5, 0, 0], [0, 0.25, 0]], marks=[]),
    # Teasel (Werner and Caswell 1977, as in Caswell 2001).
    "teasel": dict(a=[[0, 0, 0, 0, 0, 322.38],
                      [0.966, 0, 0, 0, 0, 0],
                      [0.013, 0.010, 0.125, 0, 0, 3.448],
                      [0.007, 0, 0.125, 0.238, 0, 30.170],
                      [0.008, 0, 0, 0.245, 0.167, 0.862],
                      [0, 0, 0, 0.023, 0.750, 0]],
                   marks=[(1, 6), (3, 6), (4, 6), (5, 6)]),
    # Loggerhead sea turtle (Crouse, Crowder and Caswell 1987).
    "turtle": dict(a=[[0, 0, 0, 0, 127, 4, 80],
                      [0.6747, 0.7370, 0, 0, 0, 0, 0],
                      [0, 0.0486, 0.6610, 0, 0, 0, 0],
                      [0, 0, 0.0147, 0.6907, 0, 0, 0],
                      [0, 0, 0, 0.0518, 0, 0, 0],
                      [0, 0, 0, 0, 0.8091, 0, 0],
                      [0, 0, 0, 0, 0, 0.8091, 0.8089]],
                   marks=[(1, 5), (1, 6), (1, 7)]),
    # Killer whale (Brault and Caswell 1993).
    "orca": dict(a=[[0, 0.0043, 0.1132, 0],
                    [0.9775, 0.9111, 0, 0],
                    [0, 0.0736, 0.9534, 0],
                    [0, 0, 0.0452, 0.9804]],
                 marks=[(1, 2), (1, 3)]),
    # Extended Leslie matrix (plus class).
    "ext3": dict(a=[[0, 1.5, 2], [0.6, 0, 0], [0, 0.4, 0.5]], marks=[]),
    # A general stage matrix (stasis and regression) with marked fertilities.
    "stage3": dict(a=[[0, 1, 3], [0.5, 0.3, 0.1], [0, 0.4, 0.8]], marks=[(1, 2), (1, 3)]),
}


def fixed(x, d, w=0):
    q = Decimal(1).scaleb(-d)
    t = str(Decimal(mp.nstr(mp.mpf(x), 35, strip_zeros=False)).quantize(q, rounding=ROUND_HALF_EVEN))
    if t.startswith("-") and set(t[1:]) <= set("0."):
        t = t[1:]
    return t.rjust(w)


def ln0(x):
    return mp.log(x) if x > 0 else mp.mpf(0)


def key(z):
    return abs(z) if mp.im(z) != 0 else mp.re(z)


def sorted_eigenvalues(a):
    ev = mp.eig(mp.matrix(a), left=False, right=False)
    ev = [mp.mpc(mp.chop(mp.re(z), 1e-30), mp.chop(mp.im(z), 1e-30)) for z in ev]
    # Dominant first; real before complex on (nearly) equal keys; a pair with
    # its negative imaginary member first.
    return sorted(ev, key=lambda z: (-key(z), 0 if mp.im(z) == 0 else 1, mp.im(z)))


def null_vector(m):
    """A vector spanning the null space of the (singular) matrix m, by
    Gaussian elimination with full pivoting on the real matrix."""
    n = m.rows
    a = [[m[i, j] for j in range(n)] for i in range(n)]
    cols = list(range(n))
    rank = 0
    for r in range(n):
        best, bi, bj = 0, -1, -1
        for i in range(r, n):
            for j in range(r, n):
                if abs(a[i][j]) > best:
                    best, bi, bj = abs(a[i][j]), i, j
        if best < mp.mpf(10) ** -25:
            break
        a[r], a[bi] = a[bi], a[r]
        for row in a:
            row[r], row[bj] = row[bj], row[r]
        cols[r], cols[bj] = cols[bj], cols[r]
        for i in range(n):
            if i != r and a[i][r] != 0:
                f = a[i][r] / a[r][r]
                for j in range(r, n):
                    a[i][j] -= f * a[r][j]
        rank += 1
    x = [mp.mpf(0)] * n
    x[cols[rank]] = mp.mpf(1)
    for i in range(rank):
        x[cols[i]] = -a[i][rank] / a[i][i]
    return x


def scale_sum(x):
    s = sum(x)
    return [xi / s for xi in x]


def analyse(name):
    spec = MATRICES[name]
    a = [[mp.mpf(str(v)) for v in row] for row in spec["a"]]
    n = len(a)
    ev = sorted_eigenvalues(a)
    lam = mp.re(ev[0])
    A = mp.matrix(a)
    w = scale_sum(null_vector(A - lam * mp.eye(n)))
    v = scale_sum(null_vector(A.T - lam * mp.eye(n)))
    out = []
    out.append("Eigenvalues:")
    out.append("     Modulus     Re        Im           Arg")
    for k, z in enumerate(ev, 1):
        arg = mp.atan2(mp.im(z), mp.re(z))
        if arg < 0:
            arg += 2 * mp.pi
        out.append(str(k).rjust(3) + fixed(abs(z), 6, 10) + fixed(mp.re(z), 4, 10)
                   + fixed(mp.im(z), 4, 10) + fixed(arg * 180 / mp.pi, 1, 10))
    sub = max(range(1, n), key=lambda k: (abs(ev[k]), -k)) if n > 1 else None
    rho = lam / abs(ev[sub]) if sub else 0
    if sub:
        mu = ev[sub]
        arg = abs(mp.atan2(mp.im(mu), mp.re(mu)))
        per = 2 * mp.pi / arg if arg != 0 else 0
    else:
        per = 0
    out.append("Growth rate lambda = " + fixed(lam, 6))
    out.append("Intrinsic rate of increase r = " + fixed(ln0(lam), 4))
    out.append("Damping ratio rho = " + fixed(rho, 4))
    out.append("Period P = " + fixed(per, 4) + " (Rad)")
    out.append("       Reproductive value  Stable age distribution")
    for k in range(n):
        out.append(str(k + 1).rjust(3) + fixed(v[k], 4, 10) + " " * 10 + fixed(w[k], 4, 10))
    print("\n".join(out))
    print("# full precision: lambda", mp.nstr(lam, 25), "rho", mp.nstr(rho, 25), "P", mp.nstr(per, 25))
    print("# w", [mp.nstr(x, 20) for x in w])
    print("# v", [mp.nstr(x, 20) for x in v])
    vw = sum(v[i] * w[i] for i in range(n))
    S = [[v[i] * w[j] / vw for j in range(n)] for i in range(n)]
    E = [[a[i][j] * S[i][j] / lam for j in range(n)] for i in range(n)]
    print("# sum E", mp.nstr(sum(sum(r) for r in E), 20))
    print("Assuming a same variance v on matrix entries:")
    print("  Var(lambda) =  " + fixed(sum(x * x for r in S for x in r), 4) + "*v")
    print("Assuming a same coeff. of variation c on matrix entries:")
    print("   CV(lambda) =  " + fixed(mp.sqrt(sum(x * x for r in E for x in r)), 4) + "*c")
    print("Sensitivities:")
    for r in S:
        print("".join(fixed(x, 4, 10) for x in r))
    print("Elasticities:")
    for r in E:
        print("".join(fixed(x, 4, 10) for x in r))
    print("# S full", [[mp.nstr(x, 20) for x in r] for r in S])
    demography(a, lam, w, spec["marks"])


def demography(a, lam, w, marks):
    n = len(a)
    r = ln0(lam)
    # Markov chain and entropy rate.
    P = [[a[i][j] * w[j] / (lam * w[i]) for j in range(n)] for i in range(n)]
    M = mp.matrix(P)
    pi = null_vector(M.T - mp.eye(n))
    pi = scale_sum(pi)
    H = -sum(pi[i] * sum(P[i][j] * ln0(P[i][j]) for j in range(n)) for i in range(n))
    print("# general: Entropy rate H = " + fixed(H, 4), mp.nstr(H, 20))
    if marks:
        F = mp.zeros(n)
        Tr = mp.matrix(a)
        for (i, j) in marks:
            F[i - 1, j - 1] = a[i - 1][j - 1]
            Tr[i - 1, j - 1] = 0
        N = mp.inverse(mp.eye(n) - Tr)
        R = F * N
        ev = sorted(mp.eig(R, left=False, right=False), key=lambda z: -abs(z))
        R0 = mp.re(ev[0])
        print("# general: Net reproductive rate R0 = " + fixed(R0, 4), mp.nstr(R0, 20))
        print("# general: R0 generation time T0 = " + fixed(mp.log(R0) / r if r != 0 else 0, 4))
        flow = sum(pi[i - 1] * P[i - 1][j - 1] for (i, j) in marks)
        print("# general: Mean generation length T = " + fixed(1 / flow, 4))
    print("# return times:")
    a_count = 0
    for i in range(n):
        for j in range(n):
            if P[i][j] > 0:
                a_count += 1
                x = P[i][j] * pi[i]
                if abs(x) < 1e-30:
                    print(str(a_count).rjust(4) + " i = " + str(i + 1).rjust(4) + " vp = " + fixed(pi[i], 4))
                    continue
                print("   " + str(a_count).rjust(4) + "   " + str(j + 1).rjust(4) + " -> " + str(i + 1).rjust(4)
                      + "   Ta" + str(a_count) + " = " + fixed(1 / x, 4) + " " + "   1/Ta" + str(a_count)
                      + " = " + fixed(x, 4))
    leslie_like(a, lam, r)


def leslie_like(a, lam, r):
    n = len(a)
    is_ext = n >= 1 and a[n - 1][n - 1] != 0
    # Age schedule over many ages: the plus class of an extended Leslie matrix
    # is unrolled into ages n, n+1, ... (2000 ages), the series summed directly.
    ages = 2000 if is_ext else n
    f = [a[0][min(i, n - 1)] for i in range(ages)]
    s = [a[i + 1][i] if i + 1 < n else a[n - 1][n - 1] for i in range(ages)]
    l, phi, p = [], [], []
    li = mp.mpf(1)
    for i in range(ages):
        if i > 0:
            li *= s[i - 1]
        l.append(li)
        phi.append(li * f[i])
        p.append(li * f[i] / lam ** (i + 1))
    R0 = sum(phi)
    Tc = sum((i + 1) * phi[i] for i in range(ages)) / R0
    T = sum((i + 1) * p[i] for i in range(ages))
    S = -sum(p[i] * ln0(p[i]) for i in range(ages))
    E = sum(p[i] * ln0(phi[i]) for i in range(ages))
    H, Phi = S / T, E / T
    u = [ln0(phi[i]) - (i + 1) * Phi for i in range(ages)]
    A1 = sum((i + 1) * p[i] * u[i] for i in range(ages))
    B = sum(p[i] * u[i] ** 2 for i in range(ages))
    C = sum(p[i] * u[i] ** 3 for i in range(ages))
    Sigma2 = B / T
    Gamma = 2 * Sigma2 + (C - 3 * C * A1 / T + 2 * B)
    T0 = mp.log(R0) / r if r != 0 else 0
    print("# age schedule (%s):" % ("extended Leslie" if is_ext else "Leslie"))
    for label, x in [("Net reproductive rate R0 = ", R0), ("Generation time T = ", T0),
                     ("Cohort generation time Tc = ", Tc), ("Mean generation length Tbar = ", T),
                     ("Demographic entropy S = ", S), ("Demographic uncertainty E = ", E),
                     ("Entropy rate H = ", H), ("Reproductive potential Phi = ", Phi),
                     ("Entropic variance Sigma2 = ", Sigma2), ("Correlation index Gamma = ", Gamma)]:
        print(label + fixed(x, 4), "   #", mp.nstr(x, 15))
    print("# H + Phi =", mp.nstr(H + Phi, 20), " r =", mp.nstr(r, 20))


if __name__ == "__main__" and sys.argv[1:2] != ["kav"]:
    for name in sys.argv[1:] or MATRICES:
        print("=====", name)
        analyse(name)


def extended_leslie_closed_form(name, lam):
    """The extended Leslie quantities with the plus class's closed-form tail
    and the variance sums' tail summed term by term until both changes of B
    and C fall below 1e-5 (at most 1001 terms), as kavc computes them."""
    a = [[mp.mpf(str(v)) for v in row] for row in MATRICES[name]["a"]]
    n = len(a)
    lam = mp.mpf(lam)
    r = ln0(lam)
    s = a[n - 1][n - 1]
    h = s / lam
    phi, p = [], []
    li = mp.mpf(1)
    for i in range(n):
        if i > 0:
            li *= a[i][i - 1]
        phi.append(li * a[0][i])
        p.append(phi[-1] / lam ** (i + 1))
    R0 = sum(phi[:-1]) + phi[-1] / (1 - s)
    Tc = (sum((i + 1) * phi[i] for i in range(n - 1)) + phi[-1] * (n - (n - 1) * s) / (1 - s) ** 2) / R0
    T = sum((i + 1) * p[i] for i in range(n - 1)) + p[-1] * (n - (n - 1) * h) / (1 - h) ** 2
    S = -(sum(p[i] * ln0(p[i]) for i in range(n - 1)) + p[-1] * (ln0(p[-1]) / (1 - h) + h * ln0(h) / (1 - h) ** 2))
    E = sum(p[i] * ln0(phi[i]) for i in range(n - 1)) + p[-1] * (ln0(phi[-1]) / (1 - h) + h * ln0(s) / (1 - h) ** 2)
    H, Phi = S / T, E / T
    A1 = B = C = mp.mpf(0)
    for i in range(n):
        u = ln0(phi[i]) - (i + 1) * Phi
        A1 += (i + 1) * p[i] * u
        B += p[i] * u ** 2
        C += p[i] * u ** 3
    q, u0 = p[-1], ln0(phi[-1]) - n * Phi
    for j in range(1, 1002):
        q = q * s / lam
        u = u0 + j * (ln0(s) - Phi)
        dB, dC = q * u ** 2, q * u ** 3
        A1 += (n + j) * q * u
        B += dB
        C += dC
        if max(abs(dB), abs(dC)) < mp.mpf("1e-5"):
            break
    Sigma2 = B / T
    Gamma = 2 * Sigma2 + (C - 3 * C * A1 / T + 2 * B)
    T0 = mp.log(R0) / r if r != 0 else 0
    for label, x in [("Net reproductive rate R0 = ", R0), ("Generation time T = ", T0),
                     ("Cohort generation time Tc = ", Tc), ("Mean generation length Tbar = ", T),
                     ("Demographic entropy S = ", S), ("Demographic uncertainty E = ", E),
                     ("Entropy rate H = ", H), ("Reproductive potential Phi = ", Phi),
                     ("Entropic variance Sigma2 = ", Sigma2), ("Correlation index Gamma = ", Gamma)]:
        print(label + fixed(x, 4), "   #", mp.nstr(x, 18))


def kav_forms(name):
    """The figures of kav's transcript lines ("%1.4g", "%1.6g"), which need
    more digits than kavc's fixed forms."""
    spec = MATRICES[name]
    a = [[mp.mpf(str(v)) for v in row] for row in spec["a"]]
    n = len(a)
    ev = sorted_eigenvalues(a)
    lam = mp.re(ev[0])
    A = mp.matrix(a)
    w = scale_sum(null_vector(A - lam * mp.eye(n)))
    v = scale_sum(null_vector(A.T - lam * mp.eye(n)))
    vw = sum(v[i] * w[i] for i in range(n))
    S = [[v[i] * w[j] / vw for j in range(n)] for i in range(n)]
    E = [[a[i][j] * S[i][j] / lam for j in range(n)] for i in range(n)]
    g = lambda x, d=4: "%1.*g" % (d, float(x))
    print("  Lambda = " + g(lam, 6))
    print("  Var(lambda) =  " + g(sum(S[i][j] ** 2 for i in range(n) for j in range(n) if a[i][j] > 0)) + "*v")
    print("   CV(lambda) =  " + g(mp.sqrt(sum(x * x for r in E for x in r))) + "*c")
    for i in range(n):
        for j in range(n):
            print("# entry (%d, %d): sensitivity %s elasticity %s" % (i + 1, j + 1, g(S[i][j]), g(E[i][j])))
    print("# r %s rho %s" % (g(ln0(lam)), g(lam / abs(ev[max(range(1, n), key=lambda k: abs(ev[k]))]))))


if __name__ == "__main__" and len(sys.argv) > 2 and sys.argv[1] == "kav":
    kav_forms(sys.argv[2])
