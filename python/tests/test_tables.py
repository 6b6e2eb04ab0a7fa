"""Published tables: the metadata frame, models built on demand, and the
descriptors table equal to the one kavc --compadre TABLE --table writes."""
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import kav
from conftest import SOURCE

SAMPLE = SOURCE / "tests" / "data" / "compadre" / "compadre_sample.csv"


def test_the_metadata_frame_builds_models():
    frame = kav.read_compadre(SAMPLE)
    assert len(frame) == 150 and frame["model"].map(callable).all()
    first = frame.iloc[0]
    m = first.model()
    A = m.matrix()
    assert A.shape == (first.dimension, first.dimension)
    # The model's lambda is the table matrix's, computed here with numpy.
    values = np.linalg.eigvals(A)
    assert m.properties().lambda_ == pytest.approx(max(abs(values)), rel=1e-9)


def test_descriptors_are_kavcs(tmp_path):
    table = kav.compadre_descriptors(SAMPLE)
    assert len(table) == 150
    kavc = os.environ.get("KAVC")
    if not kavc:
        pytest.skip("KAVC not set")
    out = tmp_path / "descriptors.csv"
    subprocess.run([kavc, "--compadre", str(SAMPLE), "--table", str(out)], check=True, capture_output=True)
    expected = pd.read_csv(out, keep_default_na=False, na_values=[""])
    pd.testing.assert_frame_equal(table, expected)


def test_a_missing_table_raises():
    with pytest.raises(OSError, match="^Import - "):
        kav.read_compadre(SOURCE / "no such table.csv")
