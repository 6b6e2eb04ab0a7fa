"""Model text for a projection matrix given as numpy arrays."""
import re

import numpy as np

_NAME = re.compile(r"^[a-z][a-z0-9_]*$")


def _square(name, values):
    array = np.asarray(values)
    if array.ndim != 2 or array.shape[0] != array.shape[1] or array.shape[0] < 1:
        raise ValueError(f"{name} must be a square matrix, not of shape {array.shape}")
    return array


def _marks_and_matrix(A, reproduction):
    """The matrix to write, the mask of its marked entries and the mask of
    the entries that hold survival too (written a#f: f of the entry is
    reproduction), with F."""
    none = np.zeros(A.shape, dtype=bool)
    if reproduction is None:
        return A, none, none, None
    extra = np.asarray(reproduction)
    if extra.shape != A.shape:
        raise ValueError(f"reproduction must have A's shape {A.shape}, not {extra.shape}")
    if extra.dtype == bool:
        return A, extra, none, None
    if extra.dtype.kind not in "iuf":
        raise TypeError(f"reproduction must be a boolean mask or a numeric matrix, not {extra.dtype}")
    marks = extra != 0
    return A.astype(np.result_type(A, extra, np.float64)) + extra, marks, marks & (A != 0), extra


def matrix_model_text(A, reproduction, names, population, decimal):
    """The text of a matrix model: model "pop", matrix "a", vector "n" of
    the class variables `names`, starting at `population`."""
    A = _square("A", A)
    if A.dtype.kind not in "iuf":
        raise TypeError(f"A must hold numbers, not {A.dtype}")
    size = A.shape[0]
    matrix, marks, mixed, F = _marks_and_matrix(A, reproduction)
    names = [f"n{k + 1}" for k in range(size)] if names is None else [str(n).lower() for n in names]
    if len(names) != size:
        raise ValueError(f"names must give {size} names, not {len(names)}")
    for name in names:
        if not _NAME.match(name) or name in ("a", "n", "pop", "t"):
            raise ValueError(f"{name!r} cannot name a class")
    start = np.ones(size) if population is None else np.asarray(population)
    if start.shape != (size,):
        raise ValueError(f"population must have {size} values, not shape {start.shape}")
    lines = [f"defmod pop({size})", "mat: a", "vec: n", "", f"defmat a({size})"]
    def mark(i, j):
        if mixed[i, j]:
            return "#" + decimal(F[i, j])
        return "#" if marks[i, j] else ""

    for i in range(size):
        lines.append(", ".join(decimal(matrix[i, j]) + mark(i, j) for j in range(size)))
    lines += ["", f"defvec n({size})", ", ".join(names), ""]
    for name, value in zip(names, start):
        lines += [f"defvar {name} = {decimal(value)}", ""]
    return "\n".join(lines)
