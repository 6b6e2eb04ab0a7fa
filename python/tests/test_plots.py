"""Plots: drawn with matplotlib only when asked, returning the axes."""
import subprocess
import sys

import numpy as np

import kav
from conftest import SOURCE
from test_model import LESLIE


def test_importing_the_package_does_not_import_matplotlib():
    code = "import sys, kav; print('matplotlib' in sys.modules)"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "False"


def test_a_run_plots_through_its_frame():
    ax = kav.Model.from_string(LESLIE).run(10).plot()
    assert len(ax.get_lines()) == 3


def test_a_parameter_run_plots_a_curve_per_value():
    frame = kav.Model.from_string(LESLIE).parameter_run("s2", 0.25, 0.75, 0.25, 5)
    ax = frame.plot("n3")
    assert len(ax.get_lines()) == 3
    np.testing.assert_array_equal(ax.get_lines()[0].get_xdata(), np.arange(6))
    assert type(frame[["t"]]) is not kav.ParameterRunFrame


def test_a_monte_carlo_run_plots_mean_and_se_band():
    result = kav.Model.from_file(SOURCE / "examples" / "pva.kav").monte_carlo(20, 30, seed=2)
    ax = result.plot()
    line = ax.get_lines()[0]
    np.testing.assert_allclose(line.get_ydata(), result.course["mean"].to_numpy(float))
    assert len(ax.collections) == 1
