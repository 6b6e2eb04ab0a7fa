"""The module's figures are kavc's: the same model and commands as golden
cases, compared at the printed precision."""
import numpy as np
import pytest

import kav
from conftest import golden, same_printed


def test_properties_of_a_leslie_matrix_are_the_reports():
    model, expected = golden("analysis_property_leslie")
    p = kav.Model.from_file(model).properties()
    assert p.classification["leslie"] and p.classification["primitive"]
    same_printed(p.lambda_, expected, "Growth rate lambda =")
    same_printed(p.r, expected, "Intrinsic rate of increase r =")
    same_printed(p.damping_ratio, expected, "Damping ratio rho =")
    same_printed(p.period, expected, "Period P =")
    for key, label in [("r0", "Net reproductive rate R0 ="), ("t0", "Generation time T ="),
                       ("tc", "Cohort generation time Tc ="), ("tbar", "Mean generation length Tbar ="),
                       ("s", "Demographic entropy S ="), ("e", "Demographic uncertainty E ="),
                       ("h", "Entropy rate H ="), ("phi", "Reproductive potential Phi ="),
                       ("sigma2", "Entropic variance Sigma2 ="), ("gamma", "Correlation index Gamma =")]:
        same_printed(p.demography[key], expected, label)
    np.testing.assert_allclose(p.w, [0.72, 0.24, 0.04], atol=5e-5)
    np.testing.assert_allclose(p.v, [0.1667, 0.5, 0.3333], atol=5e-5)
    np.testing.assert_allclose(p.return_times["return_time"], [2.375, 19, 2.1111, 19], atol=5e-5)
    # Independently: lambda = 1.5, the eigenvalues of a companion-like matrix.
    A = np.array([[0, 4, 3], [0.5, 0, 0], [0, 0.25, 0]])
    np.testing.assert_allclose(sorted(p.eigenvalues.real), sorted(np.linalg.eigvals(A).real), atol=1e-12)


def test_sensitivities_are_the_reports():
    model, expected = golden("analysis_sensitivity")
    m = kav.Model.from_file(model)
    s = m.sensitivities()
    same_printed(s.lambda_, expected, "lambda =")
    same_printed(s.var_factor_all, expected, "Var(lambda) =")
    same_printed(s.cv_factor, expected, "CV(lambda) =")
    np.testing.assert_allclose(s.sensitivities[0], [0.2488, 0.1188, 0.0776], atol=5e-5)
    np.testing.assert_allclose(s.elasticities[2], [0, 0.1802, 0.2354], atol=5e-5)
    x = m.sensitivities(variable="f")
    same_printed(x.total, expected, "Sensitivity lambda to f =")
    same_printed(x.total_elasticity, expected, "Elasticity  lambda to f =")


def test_run_rows_are_the_text_table():
    model, _ = golden("run_table")
    course = kav.Model.from_file(model).run(3)
    assert list(course.columns) == ["juv", "ad"]
    np.testing.assert_allclose(course.to_numpy(), [[10, 20], [30, 21], [31.5, 31.8], [47.7, 41.2]], atol=0.05)
    # Independently: n(t+1) = A n(t).
    A = np.array([[0, 1.5], [0.5, 0.8]])
    n = np.array([10.0, 20.0])
    for t in range(1, 4):
        n = A @ n
        np.testing.assert_allclose(course.loc[t].to_numpy(), n, rtol=1e-15)


def test_monte_carlo_figures_are_the_report():
    model, expected = golden("carlo_report")
    m = kav.Model.from_file(model)
    m.text("n", "twice")
    r = m.monte_carlo(6, 12, 1, 15)
    pop = r.models[0]
    assert (pop.min, pop.max) == (2, 17)
    same_printed(pop.mean, expected, "mean =")
    same_printed(pop.sigma, expected, "sigma =")
    same_printed(pop.mean_se, expected, "SE =")
    same_printed(pop.escape_probability, expected, "Probability of escape:")
    same_printed(pop.escape_time, expected, "Mean escape time [SE]:")
    same_printed(pop.extinction_probability, expected, "Probability of extinction:")
    same_printed(pop.stochastic_rate, expected, "Stochastic growth rate:")
    same_printed(pop.log_rate, expected, "Logarithmic growth rate [SE]:")
    same_printed(pop.rate, expected, "Mean growth rate [SE]:")
    same_printed(pop.rate_of_mean_pop, expected, "Growth rate of the mean pop:")
    same_printed(pop.ratio_rate, expected, "Mean growth rate2 [SE]:")
    same_printed(pop.ratio_rate_of_mean_pop, expected, "Growth rate2 of the mean pop:")
    np.testing.assert_allclose(r.course["mean"], [3.75, 3.5, 4.25, 5.25, 6.17, 7.75], atol=0.005)
    np.testing.assert_allclose(r.final_values.loc["twice", ["mean", "se"]].to_numpy(float), [15.5, 2.9826],
                               atol=5e-5)


def test_figures_are_the_same_on_any_thread_count():
    model, _ = golden("carlo_report")
    runs = [kav.Model.from_file(model).monte_carlo(6, 40, 1, 15, threads=t, dtype=np.longdouble)
            for t in (1, 3)]
    assert runs[0].models[0].to_dict().keys() == runs[1].models[0].to_dict().keys()
    for a, b in zip(runs[0].models[0].to_dict().values(), runs[1].models[0].to_dict().values()):
        np.testing.assert_array_equal(a, b)


def test_unsound_populations_are_counted_and_the_rates_withheld():
    model, expected = golden("carlo_unsound")
    m = kav.Model.from_file(model)
    with pytest.warns(kav.KavWarning) as said:
        r = m.monte_carlo(20, 200, 1, 50)
    pop = r.models[0]
    # The golden line, computed by the independent reference.
    line = next(l for l in expected.splitlines() if "became" in l)
    assert [str(w.message) for w in said] == [line]
    assert line == "Model pop -> pop became subnormal or infinite in 121 of 200 trajectories (first at [t = 4] in trajectory 8)"
    assert pop.unsound == 121
    assert pop.unsound_kinds == {"subnormal": 97, "infinite": 24, "NaN": 0}
    assert pop.unsound_first == (4, 8)
    for rate in ("stochastic_rate", "log_rate", "log_rate_se", "rate", "rate_se", "rate_of_mean_pop",
                 "ratio_rate", "ratio_rate_se", "ratio_rate_of_mean_pop"):
        assert getattr(pop, rate) is None, rate
    same_printed(pop.extinction_probability, expected, "Probability of extinction:")
    assert pop.max == np.inf
    # The same counts from parts merged, and none for a sound model.
    with pytest.warns(kav.KavWarning):
        parts = [kav.Model.from_file(model).monte_carlo(20, 200, 1, 50, part=(k, 3)) for k in (1, 2, 3)]
        merged = kav.merge(parts[::-1])
    assert (merged.models[0].unsound_kinds, merged.models[0].unsound_first) == ({"subnormal": 97, "infinite": 24, "NaN": 0}, (4, 8))
    sound_model, _ = golden("carlo_report")
    sound = kav.Model.from_file(sound_model).monte_carlo(6, 12, 1, 15).models[0]
    assert (sound.unsound, sound.unsound_first) == (0, None)
    assert sound.stochastic_rate is not None
