"""Transient indices, life table, LTRE, small-noise approximation and the
viability figures: kavc's figures for the same model and commands (the
golden cases), checked independently with numpy where a closed form is
short, refusals raised with the program's message, the model unharmed."""
import math
import os
import pathlib
import subprocess

import numpy as np
import pytest

import kav
from conftest import SOURCE, golden, same_printed

A = np.array([[0.61, 0.38, 0.3, 1.16], [0.23, 0.5, 0.31, 0.32], [0, 0.18, 0.54, 0.41], [0, 0.05, 0.08, 0.5]])
F = np.zeros((4, 4))
F[0, 1:] = A[0, 1:]
F[1, 3] = A[1, 3]


def dynamics():
    model, expected = golden("analysis_dynamics")
    return kav.Model.from_file(model), expected


def test_transient_indices_are_the_report():
    m, expected = dynamics()
    t = m.transient()
    same_printed(t.lambda_, expected, "lambda =")
    same_printed(t.bounds["reactivity"], expected, "Reactivity =")
    same_printed(t.bounds["first_step_attenuation"], expected, "First-timestep attenuation =")
    assert t.bounds["amplification"][1] == 8
    same_printed(t.bounds["amplification"][0], expected, "Maximal amplification =")
    same_printed(t.bounds["inertia_upper"], expected, "Upper inertia =")
    same_printed(t.bounds["inertia_lower"], expected, "Lower inertia =")
    same_printed(t.population["first_step"], expected, "First time step =")
    same_printed(t.population["inertia"], expected, "  Inertia =")
    assert t.population["attenuation"] is None and t.population["amplification"][1] == 21
    # Independently: inertia v.n0 ||w|| / (v.w) with n0 scaled to 1, and ||B n0||.
    values, right = np.linalg.eig(A)
    k = np.argmax(values.real)
    lam, w = values[k].real, np.abs(right[:, k].real)
    vl, left = np.linalg.eig(A.T)
    v = np.abs(left[:, np.argmax(vl.real)].real)
    n0 = np.array([1.0, 2, 3, 4]) / 10
    assert t.population["inertia"] == pytest.approx(v @ n0 * w.sum() / (v @ w), rel=1e-12)
    assert t.population["first_step"] == pytest.approx((A @ n0).sum() / lam, rel=1e-12)
    assert t.bounds["reactivity"] == pytest.approx((A / lam).sum(axis=0).max(), rel=1e-12)


def test_transient_of_a_given_vector():
    m, _ = dynamics()
    t = m.transient(vector=[0, 0, 0, 1], dtype=np.longdouble)
    assert isinstance(t.lambda_, np.longdouble)
    lam = max(np.linalg.eigvals(A).real)
    assert float(t.population["first_step"]) == pytest.approx(A[:, 3].sum() / lam, rel=1e-12)
    with pytest.raises(ValueError, match="4 entries"):
        m.transient(vector=[1, 2])
    with pytest.raises(kav.EvaluationError, match="^Matrix - "):
        m.transient(vector=[1, -1, 0, 0])
    with pytest.raises(KeyError):
        m.transient("nosuch")


def test_life_table_is_the_report():
    m, expected = dynamics()
    lt = m.life_table()
    same_printed(lt.life_expectancy, expected, "Life expectancy =")
    same_printed(lt.life_variance, expected, "Variance of life expectancy =")
    same_printed(lt.reproduction_probability, expected, "Probability of reproducing before death =")
    same_printed(lt.first_reproduction_age, expected, "Mean age at first reproduction =")
    assert lt.longevity == 26 and len(lt.l) == 27
    # Independently: l(x) = 1' U^x e1, m(x) = 1' F U^x e1 / l(x), N = (I - U)^-1.
    U = A - F
    state = np.eye(4)[:, 0]
    for x in range(27):
        assert lt.l[x] == pytest.approx(state.sum(), rel=1e-12)
        assert lt.m[x] == pytest.approx((F @ state).sum() / state.sum(), rel=1e-12, abs=1e-15)
        state = U @ state
    N = np.linalg.inv(np.eye(4) - U)
    assert lt.life_expectancy == pytest.approx(N[:, 0].sum(), rel=1e-12)
    frame = lt.to_frame()
    assert list(frame.columns) == ["l", "m"] and frame.index.name == "x"
    third = m.life_table("a", 3, 0.05, dtype=np.longdouble)
    assert third.longevity == 19 and third.l.dtype == np.longdouble
    same_printed(third.life_expectancy, expected, "from stage 3 (ages from 0):\nLife expectancy =")
    ax = lt.plot()
    assert [line.get_label() for line in ax.get_lines()] == ["l(x)", "m(x)"]


def test_life_table_refusals_leave_the_model():
    m, _ = dynamics()
    before = m.matrix()
    with pytest.raises(kav.EvaluationError, match="^Matrix - stage out of range$"):
        m.life_table(stage=7)
    with pytest.raises(kav.EvaluationError, match="^Matrix - "):
        m.life_table(threshold=1.5)
    with pytest.raises(TypeError):
        m.life_table(stage=1.5)
    np.testing.assert_array_equal(m.matrix(), before)
    assert m.life_table().longevity == 26


def ltre_model():
    model, expected = golden("analysis_ltre")
    return kav.Model.from_file(model), expected


def test_ltre_of_parameters_is_the_report():
    m, expected = ltre_model()
    r = m.ltre(parameters={"f": (2, 2.5), "sa": (0.7, 0.6)})
    same_printed(r.lambda_reference, expected, "lambda reference =")
    same_printed(r.lambda_treatment, expected, "treatment =")
    same_printed(r.lambda_mean, expected, "mean matrix =")
    same_printed(r.sum, expected, "Sum of contributions =")
    same_printed(r.difference, expected, "Actual difference =")
    same_printed(r.parameter_lambda, expected, "(at their midpoints, lambda =")
    same_printed(r.parameter_contributions[0], expected, "dlambda/df = 0.104694, contribution =")
    same_printed(r.parameter_contributions[1], expected, "dlambda/dsa = 0.989912, contribution =")
    np.testing.assert_allclose(r.parameter_sensitivities, [0.104694, 0.989912], atol=5e-7)
    assert r.sum == pytest.approx(r.contributions.sum(), rel=1e-12)
    assert list(r.to_frame().index) == ["f", "sa"]
    # The parameters are back at their own values.
    assert m["f"] == 2 and m["sa"] == 0.7


def test_ltre_of_two_matrices():
    a1 = np.array([[0.2, 1.5], [0.5, 0.7]])
    a2 = np.array([[0.3, 1.2], [0.6, 0.6]])
    text = ("defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n0.2, 1.5\n0.5, 0.7\n\n"
            "defvec n(2)\nn1, n2\n\ndefvar n1 = 1\n\ndefvar n2 = 1\n\n"
            "defmod pop2(2)\nmat: b\nvec: y\n\ndefmat b(2)\n0.3, 1.2\n0.6, 0.6\n\n"
            "defvec y(2)\ny1, y2\n\ndefvar y1 = 1\n\ndefvar y2 = 1\n")
    r = kav.Model.from_string(text).ltre("a", "b", dtype=np.longdouble)
    # Independently: C = (a2 - a1) * S of the mean matrix, S = v w' / v.w.
    mean = (a1 + a2) / 2
    values, right = np.linalg.eig(mean)
    w = right[:, np.argmax(values.real)].real
    vl, left = np.linalg.eig(mean.T)
    v = left[:, np.argmax(vl.real)].real
    np.testing.assert_allclose(r.contributions.astype(float), (a2 - a1) * np.outer(v, w) / (v @ w), rtol=1e-8)
    assert r.difference == pytest.approx(max(np.linalg.eigvals(a2).real) - max(np.linalg.eigvals(a1).real))
    assert r.contributions.dtype == np.longdouble
    assert len(r.to_frame()) == 4


def test_ltre_refusals():
    m, _ = ltre_model()
    with pytest.raises(kav.EvaluationError, match="^Matrix - variable fa is not a constant$"):
        m.ltre(parameters={"fa": (1, 2)})
    with pytest.raises(KeyError):
        m.ltre(parameters={"nosuch": (1, 2)})
    with pytest.raises(ValueError):
        m.ltre(parameters={"f": (2,)})
    with pytest.raises(ValueError):
        m.ltre("a")
    assert m["fa"] == pytest.approx(0.7)


def test_small_noise_of_a_fixed_matrix_is_log_lambda():
    m, _ = dynamics()
    r = m.small_noise(draws=10, T=2000)
    lam = max(np.linalg.eigvals(A).real)
    assert r.tau2 == 0 and r.approximation == pytest.approx(math.log(lam), rel=1e-12)
    assert r.simulated == pytest.approx(math.log(lam), abs=2e-3)
    assert (r.draws, r.steps) == (10, 2000)
    with pytest.raises(kav.EvaluationError, match="^Matrix - "):
        m.small_noise(draws=1)
    assert m.time == 0


def test_small_noise_of_a_random_matrix_is_kavcs():
    """The same model and command through kavc: the same figures."""
    kavc = os.environ.get("KAVC")
    if not kavc:
        pytest.skip("KAVC not set")
    text = ("defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n0.5, f\n0.4, 0.8\n\ndefvec n(2)\nn1, n2\n\n"
            "defvar n1 = 1\n\ndefvar n2 = 1\n\ndefvar f = 1.2 + gauss(0.3)\n")
    r = kav.Model.from_string(text).small_noise(draws=2000, T=3000)
    work = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / f"kav_noise_{os.getpid()}"
    work.mkdir(exist_ok=True)
    (work / "model.kav").write_text(text)
    (work / "commands.cmd").write_text("noise 2000 3000\nquit\n")
    out = subprocess.run([kavc, "model.kav", "commands.cmd"], cwd=work, capture_output=True, text=True).stdout
    numbers = [float(x) for line in out.splitlines() if "=" in line
               for x in [line.rsplit("=", 1)[1].split()[0]] if x.replace(".", "").replace("-", "").isdigit()]
    assert numbers, out
    printed = {round(float(v), 6) for v in (r.lambda_mean, r.approximation, r.simulated)}
    assert printed <= {round(x, 6) for x in numbers}, (printed, out)


def decline():
    model, expected = golden("viability_report")
    m = kav.Model.from_file(model)
    m.text()
    return m, expected


def wilson(k, n, z=1.959963984540054):
    p = k / n
    centre, half = p + z * z / (2 * n), z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return (centre - half) / (1 + z * z / n), (centre + half) / (1 + z * z / n)


def test_viability_of_a_decline_is_the_report():
    m, _ = decline()
    with pytest.raises(ValueError, match="^Interp - no Monte Carlo run$"):
        m.viability()
    mc = m.monte_carlo(8, 2, extinction=50)
    v = mc.viability(3).models[0]
    assert (v.name, v.trajectories, v.steps) == ("decline", 2, 8)
    # Independently: n(t) = 100 0.9^t falls below 50 at t = 7, min = N(8).
    low, high = wilson(2, 2)
    assert v.extinction["p"] == 1 and v.extinction["low"] == pytest.approx(low, rel=1e-12)
    assert v.escape["p"] == 0 and v.escape["high"] == pytest.approx(wilson(0, 2)[1], rel=1e-12)
    assert v.minimum_mean == pytest.approx(100 * 0.9 ** 8, rel=1e-12) and v.minimum_se == 0
    np.testing.assert_allclose(v.minimum_quantiles.to_numpy(dtype=float), 100 * 0.9 ** 8, rtol=1e-12)
    assert v.passage_quartiles == (7, 7, 7)
    np.testing.assert_array_equal(v.risks.index.to_numpy(dtype=float), [0, 50, 100])
    np.testing.assert_array_equal(v.risks["interval_risk"].to_numpy(dtype=float), [0, 1, 1])
    np.testing.assert_allclose(v.risks["terminal_risk_high"].to_numpy(dtype=float),
                               [wilson(0, 2)[1], 1, 1], rtol=1e-12)
    assert v.cumulative_at(6) == 0 and v.cumulative_at(7) == 1 and v.cumulative_at(8) == 1
    assert m.viability((2, 10, 60)).models[0].risks.index.tolist() == [10, 60]
    with pytest.raises(ValueError, match="^Interp - number of thresholds < 1$"):
        m.viability(0)
    with pytest.raises(ValueError, match="^Interp - Min > Max$"):
        m.viability((2, 5, 1))
    # Refused requests leave the run's records.
    assert m.viability(3, dtype=np.longdouble).models[0].minimum_mean.dtype == np.longdouble
    m.monte_carlo(8, 3, extinction=50)
    with pytest.raises(ValueError, match="another Monte Carlo run"):
        mc.viability()


def test_viability_of_a_random_model_and_its_plot():
    text = ("defmod pop(1)\nrel: r\n\ndefrel r\nn = n * (0.6 + rand(0.8))\n\ndefvar n = 50\n")
    m = kav.Model.from_string(text)
    m.text()
    mc = m.monte_carlo(30, 400, extinction=10, seed=3)
    result = mc.viability(25)
    v = result.models[0]
    risks = v.risks
    assert len(risks) == 25 and risks.index[0] == 0 and risks.index[-1] == pytest.approx(50)
    # Risks grow with the threshold; the interval risk is at least the terminal one.
    assert np.all(np.diff(risks["interval_risk"].to_numpy(dtype=float)) >= 0)
    assert np.all(risks["interval_risk"] >= risks["terminal_risk"])
    assert np.all(risks["interval_risk_low"] <= risks["interval_risk"])
    k = v.extinction["count"]
    assert v.extinction["p"] == pytest.approx(k / 400)
    assert v.extinction["p"] == pytest.approx(mc.models[0].extinction_probability, abs=1e-12)
    assert v.cumulative_at(30) == pytest.approx(v.extinction["p"])
    frame = result.to_frame()
    assert list(frame.columns[:2]) == ["model", "threshold"] and len(frame) == 25
    ax = result.plot()
    labels = [t.get_text() for t in ax.get_legend().get_texts()]
    assert "pop: P(min N < x)" in labels and "pop: P(N(T) < x)" in labels and "pop: 95% CI" in labels
