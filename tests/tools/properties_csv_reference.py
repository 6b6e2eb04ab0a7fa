#!/usr/bin/env python3
"""Independent reference for the CSV export of kav's properties grids.

For each model below, the driver compiles it, opens Matrix > Properties and
writes the eigenvalue and eigenvector grids as "Save as CSV..." writes them.
This script reads each file with pandas.read_csv as it stands and checks:
- the header row (the grid's column names, the row-label column named),
- that every value is a number (no quoted or padded text),
- the eigenvalues (modulus, real and imaginary parts, argument in degrees)
  and the stable distribution and reproductive values (each summing to 1)
  against numpy's eigen-analysis of the same matrix, far closer than the
  four to six decimals the grids show,
- full precision: the texts read as 80-bit numbers agree with an mpmath
  eigen-analysis at 40 digits to within a few units of the 64-bit
  significand, which no 17-digit text could.

Usage: properties_csv_reference.py DRIVER EXAMPLES_DIR WORK_DIR
"""
import math
import os
import subprocess
import sys

import mpmath
import numpy as np
import pandas as pd

mpmath.mp.dps = 40
ARG = "Arg \u00b0"

# The matrices as decimal texts, exactly as the model files write them.
LESLIE3 = [["0", "4", "3"], ["0.5", "0", "0"], ["0", "0.25", "0"]]
# examples/leslie.kav: fertilities f2 = 0.6, f3 = 1.1; survivals s0 = 0.35,
# s1 = 0.55, s2 = 0.6.
EXAMPLE_LESLIE = [["0", "0.6", "1.1"], ["0.35", "0", "0"], ["0", "0.55", "0.6"]]
# A stage matrix with a complex pair of subdominant eigenvalues.
STAGES4 = [["0.1", "0", "2.7", "7.3"], ["0.45", "0.2", "0", "0"],
           ["0", "0.3", "0.35", "0"], ["0", "0", "0.25", "0.8"]]


def model_text(rows):
    n = len(rows)
    names = ", ".join(f"n{i + 1}" for i in range(n))
    matrix = "\n".join(", ".join(r) for r in rows)
    return (f"defmod pop({n})\nmat: a\nvec: n\n\ndefmat a({n})\n{matrix}\n\n"
            f"defvec n({n})\n{names}\n\ndefvar {' '.join(f'n{i + 1}' for i in range(n))} = 10\n")


def export(driver, model_path, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    done = subprocess.run([driver, model_path, out_dir], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"{model_path}: driver failed ({done.returncode}): {done.stderr}")
    return (os.path.join(out_dir, "eigenvalues.csv"), os.path.join(out_dir, "eigenvectors.csv"))


def close(a, b, rel):
    return abs(a - b) <= rel * max(1.0, abs(b))


def check_numeric(frame, path):
    for column in frame.columns:
        if not pd.api.types.is_numeric_dtype(frame[column]):
            raise SystemExit(f"{path}: column {column!r} is not numeric: {frame[column].tolist()}")


def exact_value(x):
    """An 80-bit value as an mpmath number, exactly."""
    num, den = np.longdouble(x).as_integer_ratio()
    return mpmath.mpf(num) / den


def long_doubles(path, column):
    texts = pd.read_csv(path, dtype=str)[column]
    return [np.longdouble(t) for t in texts]


def check_matrix(label, rows, values_csv, vectors_csv, failures):
    a = np.array([[float(x) for x in r] for r in rows])
    n = len(rows)
    values, right = np.linalg.eig(a)
    _, left = np.linalg.eig(a.T)

    frame = pd.read_csv(values_csv)
    if list(frame.columns) != ["Eigenvalue", "Modulus", "Re", "Im", ARG]:
        failures.append(f"{label}: eigenvalue header {list(frame.columns)}")
    check_numeric(frame, values_csv)
    if list(frame["Eigenvalue"]) != list(range(1, n + 1)):
        failures.append(f"{label}: eigenvalue numbers {list(frame['Eigenvalue'])}")
    unmatched = list(values)
    for _, row in frame.iterrows():
        z = complex(row["Re"], row["Im"])
        k = min(range(len(unmatched)), key=lambda i: abs(unmatched[i] - z))
        ref = unmatched.pop(k)
        if not (close(z.real, ref.real, 1e-12) and close(z.imag, ref.imag, 1e-12)):
            failures.append(f"{label}: eigenvalue {z} against numpy {ref}")
        if not close(row["Modulus"], abs(ref), 1e-12):
            failures.append(f"{label}: modulus {row['Modulus']!r} against {abs(ref)!r}")
        if not close(row[ARG], math.degrees(math.atan2(ref.imag, ref.real)) % 360, 1e-10):
            failures.append(f"{label}: argument {row[ARG]!r} of {ref}")

    dominant = int(np.argmax(values.real))
    w = np.real(right[:, dominant])
    w = w / w.sum()
    dominant_left = int(np.argmax(np.linalg.eigvals(a.T).real))
    v = np.real(left[:, dominant_left])
    v = v / v.sum()
    vectors = pd.read_csv(vectors_csv)
    if list(vectors.columns) != ["Stage", "Rep. Value", "Stable Dist."]:
        failures.append(f"{label}: eigenvector header {list(vectors.columns)}")
    check_numeric(vectors, vectors_csv)
    for i in range(n):
        if not close(vectors["Stable Dist."][i], w[i], 1e-12):
            failures.append(f"{label}: w[{i + 1}] {vectors['Stable Dist.'][i]!r} against numpy {w[i]!r}")
        if not close(vectors["Rep. Value"][i], v[i], 1e-12):
            failures.append(f"{label}: v[{i + 1}] {vectors['Rep. Value'][i]!r} against numpy {v[i]!r}")

    # Full precision: lambda and w read as 80-bit values against 40 digits.
    exact = mpmath.matrix([[mpmath.mpf(x) for x in r] for r in rows])
    ev, er = mpmath.eig(exact)
    k = max(range(n), key=lambda i: mpmath.re(ev[i]))
    lam = mpmath.re(ev[k])
    w_exact = [mpmath.re(er[i, k]) for i in range(n)]
    total = mpmath.fsum(w_exact)
    w_exact = [x / total for x in w_exact]
    texts = pd.read_csv(values_csv, dtype=str)
    lam_row = min(range(n), key=lambda i: abs(mpmath.mpf(texts["Re"][i]) - lam))
    lam_text = texts["Re"][lam_row]
    ulp80 = mpmath.mpf(2) ** -63
    if abs(exact_value(np.longdouble(lam_text)) - lam) > 8 * ulp80 * abs(lam):
        failures.append(f"{label}: lambda text {lam_text} against {mpmath.nstr(lam, 25)}")
    for i, x in enumerate(long_doubles(vectors_csv, "Stable Dist.")):
        if abs(exact_value(x) - w_exact[i]) > 64 * ulp80:
            failures.append(f"{label}: w[{i + 1}] text {x!r} against {mpmath.nstr(w_exact[i], 25)}")


def main():
    driver, examples, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    failures = []
    cases = [("leslie3", LESLIE3, None), ("stages4", STAGES4, None),
             ("examples/leslie.kav", EXAMPLE_LESLIE, os.path.join(examples, "leslie.kav"))]
    for label, rows, model in cases:
        out = os.path.join(work, label.replace("/", "_"))
        if model is None:
            os.makedirs(out, exist_ok=True)
            model = os.path.join(out, "model.kav")
            with open(model, "w") as f:
                f.write(model_text(rows))
        values_csv, vectors_csv = export(driver, model, out)
        check_matrix(label, rows, values_csv, vectors_csv, failures)
    for f in failures:
        print("FAIL", f)
    if failures:
        return 1
    print(f"{len(cases)} properties exports agree with numpy and mpmath")
    return 0


if __name__ == "__main__":
    sys.exit(main())
