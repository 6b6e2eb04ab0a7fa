#!/usr/bin/env python3
"""Independent figures for the small-noise tests (tests/jmatrix_noise_test.cpp).

The model: A_t = [[0.3, 1.6 + e_t], [0.4, 0.6 + 0.25 e_t]], e_t drawn
independently at every step, either uniform on [-c, c) (variance c^2 / 3)
or +-1.6 with probability 1/2 each (variance 2.56).
  - the small-noise approximation with the exact covariances:
      log lambda1 - (S12 + 0.25 S22)^2 var(e) / (2 lambda1^2),
    lambda1 and S from mpmath at 40 digits (eigenvectors of the mean matrix);
  - log lambda_s by simulation with numpy's own generator over 10^6 steps,
    with the standard deviation of the one-step log growth (for the error
    of a shorter simulation).
Run once; the figures are written into the test.
"""
import mpmath as mp
import numpy as np

mp.mp.dps = 40


def approximation(var):
    a = mp.matrix([[mp.mpf("0.3"), mp.mpf("1.6")], [mp.mpf("0.4"), mp.mpf("0.6")]])
    e, er = mp.eig(a)
    k = max(range(2), key=lambda i: mp.re(e[i]))
    lam = mp.re(e[k])
    el, vr = mp.eig(a.T)
    kl = min(range(2), key=lambda i: abs(el[i] - lam))
    w = [mp.re(er[i, k]) for i in range(2)]
    v = [mp.re(vr[i, kl]) for i in range(2)]
    vw = v[0] * w[0] + v[1] * w[1]
    s12 = v[0] * w[1] / vw
    s22 = v[1] * w[1] / vw
    tau2 = (s12 + mp.mpf("0.25") * s22) ** 2 * var
    return lam, tau2, mp.log(lam) - tau2 / (2 * lam * lam)


def simulate(noise, steps=1_000_000, seed=12345):
    x = np.array([0.5, 0.5])
    logs = np.empty(steps)
    for t in range(steps):
        e = noise[t]
        y = np.array([0.3 * x[0] + (1.6 + e) * x[1], 0.4 * x[0] + (0.6 + 0.25 * e) * x[1]])
        total = y.sum()
        logs[t] = np.log(total)
        x = y / total
    return logs.mean(), logs.std()


if __name__ == "__main__":
    rng = np.random.default_rng(12345)
    c = mp.mpf("0.2")
    lam, tau2, approx = approximation(c * c / 3)
    print("uniform c = 0.2: lambda1", mp.nstr(lam, 25), "tau2", mp.nstr(tau2, 25), "approx", mp.nstr(approx, 25))
    print("  simulated", simulate(rng.uniform(-0.2, 0.2, 1_000_000)))
    lam, tau2, approx = approximation(mp.mpf("2.56"))
    print("two values +-1.6: tau2", mp.nstr(tau2, 25), "approx", mp.nstr(approx, 25))
    print("  simulated", simulate(np.where(rng.random(1_000_000) < 0.5, 1.6, -1.6)))
