"""Paths the tests share: the source tree's examples and golden cases."""
import os
import pathlib
import re

import pytest

SOURCE = pathlib.Path(os.environ.get("KAV_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))


@pytest.fixture
def source():
    return SOURCE


def golden(case):
    """The model file and the expected output of a golden case."""
    folder = SOURCE / "tests" / "golden" / case
    return folder / "model.kav", (folder / "expected.stdout").read_text(encoding="latin-1")


def figure(text, label):
    """The number after `label` in a report ("Growth rate lambda = " ...),
    with the count of its decimals (its printed precision)."""
    match = re.search(re.escape(label) + r"\s*(-?\d+(?:\.(\d+))?)", text)
    assert match, f"no {label!r} in the expected output"
    return float(match.group(1)), len(match.group(2) or "")


def same_printed(value, text, label):
    """value, rounded as the report rounds, is the report's figure."""
    expected, decimals = figure(text, label)
    assert abs(float(value) - expected) <= 0.5 * 10.0 ** -decimals * (1 + 1e-9), (label, value, expected)
