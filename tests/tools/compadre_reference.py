"""Checks kavc's descriptors table of a COMPADRE / COMADRE flat table against
numpy, computed here from the table alone.

usage: compadre_reference.py KAVC TABLE.csv WORKDIR

lambda: the eigenvalue of largest modulus (real); damping ratio: lambda over
the next largest modulus; R0: the spectral radius of F (I - U)^-1, with F the
entries of A where the table's F + C is not zero (the entries the model file
marks), F + C itself where U is not zero there too (a mixed entry, written
a#r), and U = A - F; generation time: ln R0 / ln lambda; life
expectancy: the first column sum of (I - U_table)^-1. Each within 1e-9
relative wherever both give a figure; a figure only one side gives fails.
"""
import math
import os
import subprocess
import sys

import numpy as np
import pandas as pd

TOL = 1e-9


def parse(s):
    if not isinstance(s, str):
        return None
    return np.array([np.nan if x == "NA" else float(x) for x in s.strip("[]").split()])


def square(v):
    n = int(round(math.sqrt(len(v))))
    return v.reshape(n, n)


def regular(m):
    """Whether m is safely invertible (a survival part with a stage kept
    for ever makes I - U singular, or singular to rounding)."""
    return np.linalg.cond(m) < 1e12


def reference(row):
    A = parse(row.matA)
    if A is None or np.isnan(A).any():
        return {}
    A = square(A)
    n = A.shape[0]
    out = {}
    w = np.linalg.eigvals(A)
    k = np.argmax(np.abs(w) + 1e-12 * (np.abs(w.imag) < 1e-12))  # real one first among equal moduli
    lam = w[k].real
    if abs(w[k].imag) > 1e-12 or lam <= 1e-12:
        return {}
    out["lambda"] = lam
    rest = np.delete(w, k)
    if len(rest) and np.max(np.abs(rest)) > 0:
        out["damping_ratio"] = lam / np.max(np.abs(rest))
    # A stage absent from the stable distribution (a reducible matrix): the
    # demography has no Markov chain, so no R0 (nor generation time).
    vals, vecs = np.linalg.eig(A)
    stable = np.abs(vecs[:, np.argmin(np.abs(vals - lam))].real)
    reducible = np.any(stable < 1e-8 * stable.max())
    U, F, C = (parse(row[c]) for c in ("matU", "matF", "matC"))
    if U is not None and row.MatrixSplit != "Indivisible":
        U = square(U)
        R = np.zeros_like(A)
        if F is not None:
            R = R + np.nan_to_num(square(F))
        if C is not None:
            R = R + np.nan_to_num(square(C))
        marked = (R != 0) & (A != 0)
        mixed = marked & (np.nan_to_num(U) != 0)
        if marked.any() and not reducible:
            Fm = np.where(mixed, R, np.where(marked, A, 0.0))
            Um = A - Fm
            if np.all(np.abs(np.linalg.eigvals(Um)) < 1) and regular(np.eye(n) - Um):
                r0 = np.max(np.abs(np.linalg.eigvals(Fm @ np.linalg.inv(np.eye(n) - Um))))
                if r0 > 1e-12:  # R0 = 0 (reproduction never reached) is no figure
                    out["R0"] = r0
                    if lam != 1:
                        out["generation_time"] = math.log(r0) / math.log(lam)
        if not np.isnan(U).any() and regular(np.eye(n) - U):
            out["life_expectancy"] = np.linalg.solve(np.eye(n) - U, np.eye(n)[:, 0]).sum()
    return out


def main():
    kavc, table, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, "descriptors.csv")
    if os.path.exists(out):
        os.remove(out)
    subprocess.run([kavc, "--compadre", table, "--table", out], check=True, stdout=subprocess.DEVNULL)
    got = pd.read_csv(out, dtype={"MatrixID": str})
    data = pd.read_csv(table, dtype={"MatrixID": str})
    got = got.set_index("MatrixID")
    failures = 0
    checked = 0
    for _, row in data.iterrows():
        ref = reference(row)
        mine = got.loc[row.MatrixID]
        for col, value in ref.items():
            figure = mine[col]
            checked += 1
            if pd.isna(figure) or abs(figure - value) > TOL * max(abs(value), 1e-300):
                failures += 1
                print(f"matrix {row.MatrixID} {col}: kavc {figure} numpy {value!r} notes {mine['notes']}")
    print(f"{checked} figures checked, {failures} differ")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
