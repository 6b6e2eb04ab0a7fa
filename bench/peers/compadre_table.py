#!/usr/bin/python3
"""The peer of «kavc --compadre TABLE --table OUT.csv»: numpy reading the
same flat tables (pandas) and computing, for every matrix, lambda, the
damping ratio, R0 (spectral radius of F (I - U)^-1) and the life
expectancy (first column sum of (I - U)^-1).

  compadre_table.py TABLE...    prints the number of matrices and the processor
                                seconds for all of them (median of 5 runs)

Measured on the two samples (295 readable matrices), a loaded 2-core machine:
numpy 0.061 s; kavc --table on the two files 0.22 s of processor time, of
which 0.06 s per process is start-up (the engine), so 0.10 s for the
matrices themselves (1.7x numpy; 3.6x with two start-ups). For the whole
database (12,000 matrices) that is about 4 s for kavc and 2.5 s for numpy.
"""
import sys
import time

import numpy as np
import pandas as pd


def parse(s):
    if not isinstance(s, str):
        return None
    v = np.array([np.nan if x == "NA" else float(x) for x in s.strip("[]").split()])
    n = int(round(len(v) ** 0.5))
    return v.reshape(n, n)


def descriptors(row):
    a = parse(row.matA)
    if a is None or np.isnan(a).any():
        return None
    n = a.shape[0]
    w = np.linalg.eigvals(a)
    k = np.argmax(np.abs(w))
    lam = w[k].real
    rest = np.abs(np.delete(w, k))
    rho = lam / rest.max() if len(rest) and rest.max() > 0 else np.nan
    u, f, c = parse(row.matU), parse(row.matF), parse(row.matC)
    r0 = life = np.nan
    if u is not None and f is not None and not np.isnan(u).any():
        repro = np.nan_to_num(f) + (np.nan_to_num(c) if c is not None else 0)
        try:
            n_mat = np.linalg.inv(np.eye(n) - u)
            r0 = np.max(np.abs(np.linalg.eigvals(repro @ n_mat)))
            life = n_mat[:, 0].sum()
        except np.linalg.LinAlgError:
            pass
    return lam, rho, r0, life


def run(paths):
    count = 0
    for path in paths:
        table = pd.read_csv(path)
        for row in table.itertuples():
            if descriptors(row) is not None:
                count += 1
    return count


def main():
    times = []
    for _ in range(5):
        start = time.process_time()
        count = run(sys.argv[1:])
        times.append(time.process_time() - start)
    times.sort()
    print(f"{count} matrices, {times[2]:.3f} s")


if __name__ == "__main__":
    main()
