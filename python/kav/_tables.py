"""Published tables of matrix models (COMPADRE / COMADRE flat CSV): the
matrices' metadata as a DataFrame whose "model" column builds each model
when asked, and the descriptors table of kavc --compadre TABLE --table."""
import io
import os
import warnings

import pandas as pd

from . import _kav
from ._errors import KavWarning


class TableModel:
    """The model file of one matrix of a table, compiled when called."""

    def __init__(self, matrix_id, text):
        self.id = matrix_id
        self.text = text

    def __call__(self):
        from ._model import Model
        return Model.from_string(self.text)

    def __repr__(self):
        return f"<kav.TableModel {self.id}>"


def _read(path, descriptors):
    raw = _kav.read_compadre(os.fspath(path), descriptors)
    for row, line, reason in raw["errors"]:
        warnings.warn(f"Import - row {row} (line {line}): {reason}", KavWarning, stacklevel=3)
    return raw


def read_compadre(path):
    """The matrices of a table, a row each: their metadata, stages, data
    flags and a "model" column of TableModel (frame.model[k]() compiles
    the k-th matrix's model). Rows the reader sets aside are KavWarnings."""
    raw = _read(path, False)
    rows = []
    for m in raw["matrices"]:
        text = m.pop("model_text")
        m["model"] = TableModel(m["id"], text)
        rows.append(m)
    columns = ["row", "id", "species", "dimension", "authors", "journal", "year", "doi", "split",
               "composite", "survival_issue", "population", "country", "stages", "flags", "model"]
    return pd.DataFrame(rows, columns=columns)


def compadre_descriptors(path):
    """The descriptors of every matrix of a table (lambda, damping ratio,
    R0, generation time, life expectancy, ...): the table kavc --compadre
    TABLE --table writes, as a DataFrame."""
    raw = _read(path, True)
    return pd.read_csv(io.StringIO(raw["descriptors_csv"]), keep_default_na=False, na_values=[""])
