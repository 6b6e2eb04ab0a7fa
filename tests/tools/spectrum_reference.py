#!/usr/bin/python3
"""Independent figures for the power spectrum and correlation tests
(tests/jspectrum_test.cpp, tests/jcorrel_test.cpp), written from the
algorithms' descriptions with numpy in double precision: the triangular
window, numpy's FFT of the zero-padded series, the folded powers, the plot
points, the least-squares slope; the lagged covariance by its definition.
Prints C++ initialisers that are pasted into the tests.

usage: spectrum_reference.py
"""
import math

import numpy as np


def window(j, m):
    return 1 - abs((j - 1 - (m - 0.5)) / (m + 0.5))


def spectrum(series):
    m = len(series)
    s = sum(window(j, m) ** 2 for j in range(1, 2 * m + 1))
    data = np.zeros(2 * m, dtype=complex)
    for h in range(m):
        data[h] = window(h, m) * series[h]
    x = np.fft.fft(data)  # sign -1; only squared moduli are used
    sq = np.abs(x) ** 2
    p = np.zeros(m)
    p[0] = sq[0]
    for k in range(1, m):
        p[k] = sq[k] + sq[2 * m - k]
    p /= 2 * m * s
    freq = np.array([k / (2 * m) for k in range(m)])
    lnp = np.array([math.log(v) if v > 0 else 0.0 for v in p])
    y = lnp / math.log(10)
    slope = np.polyfit(np.log(freq[1:]), lnp[1:], 1)[0]
    return p, y, slope


def cpp(name, values):
    return "const std::vector<long double> %s = {%s};" % (name, ", ".join("%.17gL" % v for v in values))


def lcg_walk(n):
    """A random walk whose steps come from an integer LCG, exactly the same
    in the test: step k = (x_k mod 1000) / 1000 - 0.5."""
    state, level, out = 12345, 0.0, []
    for _ in range(n):
        state = (1103515245 * state + 12345) % 2147483648
        level += (state % 1000) / 1000.0 - 0.5
        out.append(level)
    return out


def covariance(a, b, lags):
    n = len(a)
    ma, mb = np.mean(a), np.mean(b)
    return [sum((a[k + j] - ma) * (b[k] - mb) for k in range(n - j)) / n for j in range(lags)]


def main():
    # e = 2: the series 1, 2, 3, 4 of x(t+1) = x(t) + 1 from 1.
    p, y, slope = spectrum([1.0, 2.0, 3.0, 4.0])
    print("// e = 2, series 1 2 3 4")
    print(cpp("power4", p))
    print(cpp("log_power4", y))
    print("const long double slope4 = %.17gL;" % slope)

    # Sine of period 8 over m = 64 values: peak at frequency 1/8.
    sine = [math.sin(2 * math.pi * t / 8) for t in range(64)]
    p, y, slope = spectrum(sine)
    print("// sine of period 8, m = 64: peak index", int(np.argmax(p)), "frequency", np.argmax(p) / 128)
    print(cpp("power_sine", p))
    print("const long double slope_sine = %.17gL;" % slope)

    # Alternating series 1, -1, ... over m = 16: peak at the highest band.
    alt = [(-1.0) ** t for t in range(16)]
    p, y, slope = spectrum(alt)
    print("// alternating, m = 16: peak index", int(np.argmax(p)))
    print(cpp("power_alternating", p))
    print("const long double slope_alternating = %.17gL;" % slope)

    # Random walk of 1024 values: spectral exponent.
    p, y, slope = spectrum(lcg_walk(1024))
    print("const long double slope_walk = %.17gL;" % slope)

    # Correlation: x(t+1) = 0.8 x(t) + sin(t), x(0) = 1, and y(t+1) = x(t),
    # y(0) = 0, over T = 50 steps and 10 lags.
    x, yv = [1.0], [0.0]
    for t in range(50):
        x.append(0.8 * x[-1] + math.sin(t))
        yv.append(x[-2])
    print("const long double variance_x = %.17gL;" % np.var(x))
    print(cpp("auto_x", covariance(x, x, 10)))
    print(cpp("cross_xy", covariance(x, yv, 10)))
    print(cpp("cross_yx", covariance(yv, x, 10)))


if __name__ == "__main__":
    main()
