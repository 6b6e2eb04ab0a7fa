#!/usr/bin/env python3
"""Independent figures for the multisite, age-from-stage and confidence
interval tests (tests/jmatrix_stage_analyses_test.cpp).

Everything is computed with mpmath at 40 digits and by other routes than the
engine takes:
  - lambda is the largest real root found by mpmath.eig;
  - the multisite renewal matrix, R0mat and Tmat are summed term by term
    over ages until the terms are below 1e-45 (no closed form, no doubling),
    their eigenvectors taken from the null space of R - I; the stable
    distribution and reproductive values by age and site come from the
    eigenvectors of the whole matrix, rescaled (not from the age recursions);
  - the age table follows the formulas term by term, and its mean remaining
    life span is checked against the fundamental matrix (I - U)^-1 of the
    stage chain;
  - sigma_lambda comes from sensitivities v w^T / <v, w> of mpmath's
    eigenvectors.
Run once; the figures are pasted into the test.

usage: stage_analyses_reference.py
"""
import mpmath as mp

mp.mp.dps = 40


def mat(rows):
    return mp.matrix([[mp.mpf(str(x)) for x in r] for r in rows])


def dominant(a):
    """Largest real eigenvalue with its right and left eigenvectors (sum 1)."""
    e, er = mp.eig(a)
    el, _ = mp.eig(a.T)
    k = max(range(len(e)), key=lambda i: mp.re(e[i]))
    lam = mp.re(e[k])
    n = a.rows
    w = [mp.re(er[i, k]) for i in range(n)]
    kl = min(range(len(el)), key=lambda i: abs(el[i] - lam))
    _, vr = mp.eig(a.T)
    v = [mp.re(vr[i, kl]) for i in range(n)]
    sw, sv = sum(w), sum(v)
    return lam, [x / sw for x in w], [x / sv for x in v]


def null_vector(m):
    """A vector spanning the null space of a square matrix of rank n - 1."""
    n = m.rows
    u, s, vt = mp.svd_r(m)
    return [vt[n - 1, j] for j in range(n)]


def show(name, x):
    print(f"{name} = {mp.nstr(x, 22)}L")


# ---- multisite ---------------------------------------------------------------

def blocks(a, k):
    n = a.rows
    r = n // k
    def blk(rowf, colf):
        return mp.matrix([[a[rowf(i), colf(j)] for j in range(k)] for i in range(k)])
    F = {age: blk(lambda i: i * r, lambda j, age=age: j * r + age - 1) for age in range(1, r + 1)}
    S = {age: blk(lambda i, age=age: i * r + age, lambda j, age=age: j * r + age - 1) for age in range(1, r)}
    S[r] = blk(lambda i: i * r + r - 1, lambda j: j * r + r - 1)
    return r, F, S


def maternity(a, k, ages):
    """Phi(age) for ages 1..ages, the plus class extended age by age:
    Phi(r + m) = F(r) S(r)^m L(r)."""
    r, F, S = blocks(a, k)
    L = mp.eye(k)
    phi = {}
    for age in range(1, ages + 1):
        if age > 1:
            L = S[min(age - 1, r)] * L
        phi[age] = F[min(age, r)] * L
    return phi


def multisite(name, rows, k, ages=4000, simple=True):
    """simple: R has the eigenvalue 1 once (else w0, v0 and the by-age
    figures depend on the eigenvector chosen and are not printed)."""
    a = mat(rows)
    lam, w, v = dominant(a)
    phi = maternity(a, k, ages)
    R = sum((phi[x] / lam ** x for x in range(1, ages + 1)), mp.zeros(k, k))
    R0 = sum((phi[x] for x in range(1, ages + 1)), mp.zeros(k, k))
    T = sum((x * phi[x] / lam ** x for x in range(1, ages + 1)), mp.zeros(k, k))
    last = max(abs(phi[ages][i, j]) for i in range(k) for j in range(k))
    assert last < mp.mpf("1e-40"), f"{name}: series not converged ({last})"
    if not simple:
        w0 = v0 = [mp.mpf(1) / k] * k
    else:
        w0 = null_vector(R - mp.eye(k))
        v0 = null_vector(R.T - mp.eye(k))
    w0 = [x / sum(w0) for x in w0]
    v0 = [x / sum(v0) for x in v0]
    d = sum(v0[i] * w0[i] for i in range(k))
    v0 = [x / d for x in v0]
    form = lambda m: sum(v0[i] * m[i, j] * w0[j] for i in range(k) for j in range(k))
    r0, tbar = form(R0), form(T)
    print(f"-- {name}: lambda, R, w0, v0, R0mat, R0, T_R0, Tmat, Tbar")
    show("lambda", lam)
    for i in range(k):
        print("R row", i + 1, [mp.nstr(R[i, j], 22) for j in range(k)])
    print("w0", [mp.nstr(x, 22) for x in w0])
    print("v0", [mp.nstr(x, 22) for x in v0])
    for i in range(k):
        print("R0mat row", i + 1, [mp.nstr(R0[i, j], 22) for j in range(k)])
    show("R0", r0)
    show("T_R0", mp.log(r0) / mp.log(lam) if lam != 1 else 0)
    for i in range(k):
        print("Tmat row", i + 1, [mp.nstr(T[i, j], 22) for j in range(k)])
    show("Tbar", tbar)
    if not simple:
        return
    # By age and site from the whole matrix's eigenvectors: the stable
    # distribution of newborns sums w0 over sites once w is scaled so that
    # its age-1 components are w0; the reproductive values are scaled so
    # that the age-1 components are v0.
    r = a.rows // k
    sw = w[0] / w0[0]
    sv = v[0] / v0[0]
    print("ws (ages by sites)", [[mp.nstr(w[s * r + x] / sw, 22) for s in range(k)] for x in range(r)])
    print("vs (ages by sites)", [[mp.nstr(v[s * r + x] / sv, 22) for s in range(k)] for x in range(r)])


# ---- age from stage ------------------------------------------------------------

def age_table(name, rows):
    a = mat(rows)
    n = a.rows
    lam, _, _ = dominant(a)
    p = [a[i, i] for i in range(n)]
    g = [a[i + 1, i] for i in range(n - 1)] + [mp.mpf(1)]
    x = [1 / (1 - pi) for pi in p]
    y = [1 / (1 - pi / lam) for pi in p]

    def t(i, k):
        prod = mp.mpf(1)
        for l in range(i, k):
            prod *= g[l] * x[l]
        return prod * x[k]

    # The fundamental matrix of the stage chain: stay p(i), grow g(i) (the
    # last stage only stays), die otherwise.
    U = mp.zeros(n, n)
    for i in range(n):
        U[i, i] = p[i]
        if i + 1 < n:
            U[i + 1, i] = g[i]
    N = (mp.eye(n) - U) ** -1
    print(f"-- {name}: lambda = {mp.nstr(lam, 22)}")
    for i in range(n):
        W = sum(t(i, k) for k in range(i, n))
        assert abs(W - sum(N[k, i] for k in range(n))) < mp.mpf("1e-30")
        WV = sum(t(i, k) * (1 + p[k]) / (1 - p[k]) - t(i, k) ** 2 for k in range(i, n))
        first = 1 + sum(x[:i])
        first_v = sum(x[k] ** 2 * p[k] for k in range(i))
        row = [x[i], x[i] ** 2 * p[i],
               sum(x[:i + 1]), sum(x[k] ** 2 * p[k] for k in range(i + 1)),
               sum(y[:i + 1]), sum(y[k] ** 2 * p[k] / lam for k in range(i + 1)),
               first, first_v, W, WV, W + first, WV + first_v]
        print("{" + ", ".join(mp.nstr(v, 20) + "L" for v in row) + "},")


# ---- confidence intervals ------------------------------------------------------

def sigma_lambda(name, rows, sigma):
    a = mat(rows)
    n = a.rows
    lam, w, v = dominant(a)
    d = sum(v[i] * w[i] for i in range(n))
    s2 = sum((mp.mpf(str(sigma[i][j])) * v[i] * w[j] / d) ** 2 for i in range(n) for j in range(n))
    print(f"-- {name}")
    show("lambda", lam)
    show("sigma_lambda", mp.sqrt(s2))


def sigma_parameters(name, rows, sigmas):
    """sigmas: ((i, j), d a(i, j) / d x, sigma_x) for each parameter x, each
    reaching one entry."""
    a = mat(rows)
    n = a.rows
    lam, w, v = dominant(a)
    d = sum(v[i] * w[i] for i in range(n))
    s2 = sum((mp.mpf(str(sx)) * mp.mpf(str(da)) * v[i - 1] * w[j - 1] / d) ** 2
             for (i, j), da, sx in sigmas)
    print(f"-- {name}")
    show("sigma_lambda", mp.sqrt(s2))


def confidence():
    print("-- confidence 2 Phi(z) - 1 in percent")
    for z in ["0", "1", "1.96", "3", "-1", "10"]:
        c = 100 * (2 * mp.ncdf(mp.mpf(z)) - 1)
        print(z, mp.nstr(c, 10))


if __name__ == "__main__":
    multisite("one site, extended Leslie", [[0, 0.6, 1.1], [0.35, 0, 0], [0, 0.55, 0.6]], 1)
    multisite("two identical Leslie sites", [[0.2, 1.5, 0, 0], [0.6, 0, 0, 0],
                                             [0, 0, 0.2, 1.5], [0, 0, 0.6, 0]], 2, simple=False)
    migration = [[0.0, 0.8, 1.2, 0.0, 0.1, 0.2],
                 [0.5, 0.0, 0.0, 0.1, 0.0, 0.0],
                 [0.0, 0.4, 0.6, 0.0, 0.05, 0.1],
                 [0.0, 0.2, 0.3, 0.0, 0.5, 2.0],
                 [0.05, 0.0, 0.0, 0.3, 0.0, 0.0],
                 [0.0, 0.1, 0.05, 0.0, 0.6, 0.5]]
    multisite("two sites with migration", migration, 2)
    slow = [[0.0, 0.03, 0.0, 0.01],
            [0.5, 0.97, 0.0, 0.01],
            [0.0, 0.01, 0.0, 0.02],
            [0.0, 0.01, 0.5, 0.98]]
    multisite("slow plus class", slow, 2, ages=12000)
    age_table("Leslie, A(1,1) = 0.5", [[0.5, 1.2, 2.0], [0.6, 0, 0], [0, 0.4, 0]])
    age_table("Leslie, A(1,1) = 0", [[0, 1.2, 2.0], [0.6, 0, 0], [0, 0.4, 0]])
    age_table("size classified", [[0.3, 0.8, 3.0, 5.0], [0.4, 0.5, 0, 0],
                                  [0, 0.3, 0.7, 0], [0, 0, 0.2, 0.9]])
    sigma_lambda("entries of the 2x2 stage matrix", [[0.2, 1.2], [0.5, 0.8]],
                 [[0.1, 0.1], [0.1, 0.1]])
    sigma_lambda("unequal entries of the 2x2 stage matrix", [[0.2, 1.2], [0.5, 0.8]],
                 [[0.05, 0.3], [0.02, 0.1]])
    sigma_parameters("f (entry 1,2) with sigma 0.2, base (s = base / 2 at 2,1) with sigma 0.1",
                     [[0.2, 1.2], [0.5, 0.8]], [((1, 2), 1, 0.2), ((2, 1), 0.5, 0.1)])
    sigma_parameters("f alone with sigma 0.2", [[0.2, 1.2], [0.5, 0.8]], [((1, 2), 1, 0.2)])
    confidence()
