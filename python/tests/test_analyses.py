"""The analyses beyond properties and sensitivities: kavc's figures where a
golden case has them, independent figures where not."""
import numpy as np
import pytest

import kav
from conftest import SOURCE, golden, same_printed

LESLIE = SOURCE / "examples" / "leslie.kav"
PVA = SOURCE / "examples" / "pva.kav"


def test_lyapunov_estimates_are_the_reports():
    model, expected = golden("analysis_lyapunov")
    result = kav.Model.from_file(model).lyapunov()
    assert list(result.step) == list(range(100, 1001, 100))
    same_printed(result.exponent, expected, "1000")
    same_printed(result.estimate[0], expected, "100")
    # Independently: the slope at the equilibrium x = 1 of 2x / (1 + x) is 1/2.
    assert result.exponent == pytest.approx(np.log(0.5), abs=0.01)


def test_stochastic_sensitivities_are_the_reports():
    model, _ = golden("analysis_stochastic_entries")
    m = kav.Model.from_file(model)
    m.sensitivities()
    result = m.stochastic_sensitivities(100)
    np.testing.assert_allclose(result.sensitivities, [[0.2483, 0.1186, 0.0774], [0.7038, 0.3353, 0.2186],
                                                      [1.3262, 0.6366, 0.4164]], atol=5e-5)
    np.testing.assert_allclose(result.elasticities[2], [0, 0.1806, 0.2365], atol=5e-5)


def test_confidence_interval_of_lambda_from_the_entries():
    m = kav.Model.from_file(LESLIE)
    result = m.confidence_interval(z=2)
    # Independently: sigma^2 = sum of (0.1 S(i, j))^2 over the positive entries.
    A = m.matrix()
    values, right = np.linalg.eig(A)
    k = np.argmax(values.real)
    w = np.abs(right[:, k].real)
    left_values, left = np.linalg.eig(A.T)
    v = np.abs(left[:, np.argmax(left_values.real)].real)
    S = np.outer(v, w) / (v @ w)
    sigma = np.sqrt(np.sum((0.1 * S[A > 0]) ** 2))
    assert result.sigma == pytest.approx(sigma, rel=1e-9)
    assert result.upper - result.lower == pytest.approx(4 * sigma, rel=1e-9)
    assert result.confidence == pytest.approx(0.9544997, abs=1e-7)


def test_confidence_interval_from_a_variable():
    m = kav.Model.from_file(LESLIE)
    total = m.sensitivities(variable="s0").total
    result = m.confidence_interval({"s0": 0.05})
    assert result.sigma == pytest.approx(0.05 * abs(total), rel=1e-12)


def test_ages_of_a_stage_matrix():
    table = kav.Model.from_file(LESLIE).age().to_frame()
    # Independently: a stay in the last stage is geometric, p = 0.6.
    assert table.loc[3, "stay_mean"] == pytest.approx(1 / (1 - 0.6))
    assert table.loc[3, "stay_var"] == pytest.approx(0.6 / (1 - 0.6) ** 2)


def test_correlation_is_the_lagged_covariance_of_the_values():
    result = kav.Model.from_file(PVA).correlation("adult", "juv", lags=5, T=60)
    a, b = result.first_values, result.second_values
    assert len(a) == len(b) == 61
    expected = [np.sum((a[j:] - a.mean()) * (b[:len(b) - j] - b.mean())) / len(a) for j in range(5)]
    np.testing.assert_allclose(result.covariance, expected, rtol=1e-12)


def test_spectrum_of_a_variable():
    result = kav.Model.from_file(PVA).spectrum("adult", 64)
    assert len(result.series) == len(result.power) == 64
    np.testing.assert_allclose(result.frequency, np.arange(64) / 128)
    ax = result.plot()
    assert len(ax.get_lines()) == 1
    with pytest.raises(ValueError, match="power of 2"):
        kav.Model.from_file(PVA).spectrum("adult", 48)


def test_landscape_contours_have_their_lambda():
    m = kav.Model.from_file(LESLIE)
    result = m.landscape("s0", "s1", (0.2, 0.5), (0.4, 0.7))
    assert m["s0"] == 0.35 and m["s1"] == 0.55
    assert result.lambda0 == pytest.approx(m.properties().lambda_)
    for _, row in result.contours.sample(5, random_state=1).iterrows():
        probe = kav.Model.from_file(LESLIE)
        probe["s0"], probe["s1"] = row["x"], row["y"]
        assert probe.properties().lambda_ == pytest.approx(row["level"], abs=1e-4)
    assert len(result.plot().get_lines()) == len(result.levels) + 1


def test_multisite_figures_agree_with_properties():
    m = kav.Model.from_file(SOURCE / "examples" / "multisite.kav")
    result = m.multisite(2)
    assert result.lambda_ == m.properties().lambda_
    assert result.ws.shape == (result.ages, 2)
    assert result.w0.sum() == pytest.approx(1)
    assert result.v0 @ result.w0 == pytest.approx(1)
    with pytest.raises(kav.EvaluationError):
        m.multisite(7)
