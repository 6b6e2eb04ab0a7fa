#!/usr/bin/python3
"""The peer of «prop» on bench/peers/make_models.py's matrix100.kav: numpy's
eig(A) and eig(A.T) of the same 100 x 100 matrix (eigenvalues with right and
left eigenvectors).

  eig100.py MODEL      prints the dominant eigenvalue and the processor seconds eig took
                       (median of 5)
"""
import re
import sys
import time

import numpy as np


def read_matrix(path):
    text = open(path).read()
    block = re.split(r"defmat a\(\d+\)\n", text, maxsplit=1)[1].split("\n\n", 1)[0]
    rows = [[float(re.sub("#", "", x)) for x in line.split(",")] for line in block.splitlines()]
    return np.array(rows)


def main():
    a = read_matrix(sys.argv[1])
    times = []
    for _ in range(5):
        start = time.process_time()
        values, _ = np.linalg.eig(a)
        np.linalg.eig(a.T)
        times.append(time.process_time() - start)
    print(f"lambda = {max(values, key=abs).real:.6f}")
    print(f"seconds {sorted(times)[2]:.6f}")


if __name__ == "__main__":
    main()
