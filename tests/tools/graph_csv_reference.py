#!/usr/bin/python3
"""Independent reference for the CSV export of kav's graph windows.

The driver compiles examples/leslie.kav, enters a command and writes what
"Save as CSV..." of graph window 1 writes. This script reads each file with
pandas.read_csv as it stands and checks it against figures computed here
from the model's matrix alone:
- "spectrum n1": the header ("frequency", "log power"), one row per
  frequency k / 2048, k = 0..1023, and the log power against numpy's FFT of
  the series n1(t) = (A^t n(0))[1], t = 0..1023, windowed and folded as the
  spectrum is defined (see spectrum_reference.py);
- "sensitivity a s0 s2": the landscape's header ("level", "lambda", "s0",
  "s2"); every point lies on the 101 x values of [s0/2, 3 s0/2] and inside
  [s2/2, 3 s2/2], and numpy's dominant eigenvalue of the matrix with those
  values lies within the search's tolerance (5e-5) of its level's lambda;
  level 0 is lambda at the current values;
- full precision, read as 80-bit numbers: the x values and level 0's lambda
  agree with 40-digit mpmath figures to a few units of the 64-bit
  significand, which no 17-digit text (nor a screen position) could.

Usage: graph_csv_reference.py DRIVER EXAMPLES_DIR WORK_DIR
"""
import math
import os
import subprocess
import sys

import mpmath
import numpy as np
import pandas as pd

mpmath.mp.dps = 40

F2, F3, S0, S1, S2 = "0.6", "1.1", "0.35", "0.55", "0.6"
N0 = [40.0, 20.0, 25.0]
# Search tolerance of a landscape point's lambda.
LANDSCAPE_TOLERANCE = 5e-5
# 80-bit values agree with exact ones to a few units of 2^-64.
FULL_PRECISION = 2e-18


def matrix(s0=float(S0), s2=float(S2)):
    return np.array([[0, float(F2), float(F3)], [s0, 0, 0], [0, float(S1), s2]])


def export(driver, model, out, command):
    done = subprocess.run([driver, model, out, command], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"{command}: driver failed ({done.returncode}): {done.stderr}")
    return pd.read_csv(out), pd.read_csv(out, dtype=str)


def window(j, m):
    return 1 - abs((j - 1 - (m - 0.5)) / (m + 0.5))


def log_power(series):
    m = len(series)
    s = sum(window(j, m) ** 2 for j in range(1, 2 * m + 1))
    data = np.zeros(2 * m, dtype=complex)
    for h in range(m):
        data[h] = window(h, m) * series[h]
    sq = np.abs(np.fft.fft(data)) ** 2
    p = np.zeros(m)
    p[0] = sq[0]
    for k in range(1, m):
        p[k] = sq[k] + sq[2 * m - k]
    p /= 2 * m * s
    return np.array([math.log10(v) if v > 0 else 0.0 for v in p])


def check_spectrum(frame, texts, failures):
    m = 1024
    if list(frame.columns) != ["frequency", "log power"]:
        failures.append(f"spectrum header {list(frame.columns)}")
        return
    if len(frame) != m:
        failures.append(f"spectrum has {len(frame)} rows, expected {m}")
        return
    a, n, series = matrix(), np.array(N0), []
    for _ in range(m):
        series.append(n[0])
        n = a @ n
    expected = log_power(series)
    for k in range(m):
        if np.longdouble(texts["frequency"][k]) != np.longdouble(k) / (2 * m):
            failures.append(f"frequency {k}: {texts['frequency'][k]}")
        if abs(frame["log power"][k] - expected[k]) > 1e-9:
            failures.append(f"log power {k}: {frame['log power'][k]!r}, numpy {expected[k]!r}")
    # Values, not the six digits of a label: most texts carry 21 digits.
    long_texts = sum(len(t.lstrip("-").replace(".", "").split("e")[0].lstrip("0")) >= 18
                     for t in texts["log power"])
    if long_texts < m // 2:
        failures.append(f"only {long_texts} log powers with 18 digits or more")


def dominant(a):
    return max(np.linalg.eigvals(a), key=abs).real


def exact_lambda():
    a = mpmath.matrix([[0, mpmath.mpf(F2), mpmath.mpf(F3)], [mpmath.mpf(S0), 0, 0],
                       [0, mpmath.mpf(S1), mpmath.mpf(S2)]])
    values = mpmath.eig(a, left=False, right=False)
    return max(values, key=abs).real


def check_landscape(frame, texts, failures):
    if list(frame.columns) != ["level", "lambda", "s0", "s2"]:
        failures.append(f"landscape header {list(frame.columns)}")
        return
    if len(frame) < 100:
        failures.append(f"landscape has only {len(frame)} points")
    x_min, x_max = mpmath.mpf(S0) / 2, 3 * mpmath.mpf(S0) / 2
    y_min, y_max = float(S2) / 2, 3 * float(S2) / 2
    grid = [x_min + k * (x_max - x_min) / 100 for k in range(101)]
    for i, row in frame.iterrows():
        x = np.longdouble(texts["s0"][i])
        k = int(round(float((mpmath.mpf(float(x)) - x_min) / (x_max - x_min) * 100)))
        exact = exact_of(texts["s0"][i])
        if not 0 <= k <= 100 or abs(exact - grid[k]) > FULL_PRECISION * grid[k]:
            failures.append(f"point {i}: s0 = {texts['s0'][i]} is not on the grid")
        if not y_min <= row["s2"] <= y_max:
            failures.append(f"point {i}: s2 = {row['s2']} outside the rectangle")
        lam = dominant(matrix(row["s0"], row["s2"]))
        if abs(lam - row["lambda"]) > LANDSCAPE_TOLERANCE:
            failures.append(f"point {i}: lambda {lam} at ({row['s0']}, {row['s2']}), level {row['lambda']}")
    zero = texts["lambda"][frame["level"] == 0]
    if zero.empty:
        failures.append("no level 0 (through the current point)")
    else:
        exact, lam0 = exact_lambda(), exact_of(zero.iloc[0])
        if abs(lam0 - exact) > FULL_PRECISION * exact:
            failures.append(f"level 0: lambda {zero.iloc[0]}, mpmath {mpmath.nstr(exact, 25)}")


def exact_of(text):
    num, den = np.longdouble(text).as_integer_ratio()
    return mpmath.mpf(num) / den


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: graph_csv_reference.py DRIVER EXAMPLES_DIR WORK_DIR")
    driver, examples, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    model = os.path.join(examples, "leslie.kav")
    failures = []
    frame, texts = export(driver, model, os.path.join(work, "spectrum.csv"), "spectrum n1")
    check_spectrum(frame, texts, failures)
    frame, texts = export(driver, model, os.path.join(work, "landscape.csv"), "sensitivity a s0 s2")
    check_landscape(frame, texts, failures)
    for failure in failures[:20]:
        print(failure)
    if failures:
        raise SystemExit(f"{len(failures)} failures")
    print("graph CSV exports agree with the reference")


if __name__ == "__main__":
    main()
