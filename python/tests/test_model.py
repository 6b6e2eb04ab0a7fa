"""Models: compilation, names and values, changes, errors that leave the
model as it was, models from matrices."""
import numpy as np
import pytest

import kav

LESLIE = """defmod pop(3)
mat: a
vec: n

defmat a(3)
0, f2#, f3#
0.5, 0, 0
0, s2, 0

defvec n(3)
n1, n2, n3

defvar f2 = 4

defvar f3 = 3

defvar s2 = 0.25

defvar n1 n2 n3 = 10
"""


def test_compile_error_carries_line_text_and_message():
    with pytest.raises(kav.CompileError) as caught:
        kav.Model.from_string(LESLIE.replace("0.5, 0, 0", "0.5, 0"))
    error = caught.value
    assert error.line == 7
    assert error.text == "0.5, 0"
    assert error.message
    assert str(error.line) in str(error)


def test_compile_error_of_an_example_file(tmp_path):
    path = tmp_path / "bad.kav"
    path.write_text("defvar x = 1\n")
    with pytest.raises(kav.CompileError) as caught:
        kav.Model.from_file(path)
    assert caught.value.line == 1


def test_missing_file_is_python_s_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        kav.Model.from_file(tmp_path / "none.kav")


def test_values_by_name():
    m = kav.Model.from_string(LESLIE)
    assert m["f2"] == 4
    assert m["pop"] == 30
    np.testing.assert_array_equal(m["n"], [10, 10, 10])
    np.testing.assert_array_equal(m.matrix("a"), [[0, 4, 3], [0.5, 0, 0], [0, 0.25, 0]])
    np.testing.assert_array_equal(m.matrix(), m["a"])
    assert m.reproduction_entries() == [(0, 1), (0, 2)]
    assert m.names() == ["f2", "f3", "s2", "n1", "n2", "n3"]
    assert "s2" in m and "nosuch" not in m


def test_setting_a_value_changes_the_definition_and_sets_time_zero():
    m = kav.Model.from_string(LESLIE)
    m.run(3)
    assert m.time == 3
    m["f2"] = 0.1
    assert m.time == 0
    assert m.get("f2", dtype=np.longdouble) == np.longdouble(0.1)
    assert m.matrix()[0, 1] == 0.1
    m["f3"] = "2 * f2"
    assert m["f3"] == pytest.approx(0.2)


def test_bad_names_types_and_values_leave_the_model_unharmed():
    m = kav.Model.from_string(LESLIE)
    before = m.matrix()
    with pytest.raises(KeyError, match="nosuch"):
        m["nosuch"]
    with pytest.raises(KeyError):
        m["nosuch"] = 1
    with pytest.raises(TypeError):
        m["a"] = 1
    with pytest.raises(TypeError):
        m[3]
    with pytest.raises(TypeError):
        m["f2"] = [1, 2]
    with pytest.raises(ValueError):
        m["f2"] = float("nan")
    with pytest.raises(ValueError, match="Syntax - "):
        m["f2"] = "2 +* 3"
    with pytest.raises(ValueError, match="time cannot be changed"):
        m.change("t", 3)
    with pytest.raises(KeyError):
        m.properties("nosuch")
    with pytest.raises(TypeError):
        m.properties("f2")
    with pytest.raises(TypeError):
        m.run(2.5)
    with pytest.raises(ValueError):
        m.run(-1)
    with pytest.raises(ValueError):
        m.run(3, every=0)
    with pytest.raises(ValueError):
        m.monte_carlo(5, 10, extinction=-1)
    with pytest.raises(ValueError, match="extinction threshold >= divergence threshold"):
        m.monte_carlo(5, 10, extinction=10, escape=5)
    with pytest.raises(TypeError):
        m.run(3, dtype=np.int32)
    np.testing.assert_array_equal(m.matrix(), before)
    assert m.properties().lambda_ == pytest.approx(1.5)


def test_evaluate_and_its_errors():
    m = kav.Model.from_string(LESLIE)
    assert m.evaluate("f2 + f3") == 7
    assert m.evaluate("F2 * 2") == 8
    with pytest.raises(kav.EvaluationError, match="Eval - "):
        m.evaluate("ln(-1)")
    with pytest.raises(ValueError, match="Syntax - "):
        m.evaluate("2 +")
    assert m.evaluate("f2") == 4


def test_a_matrix_model_round_trips_through_prop():
    A = np.array([[0, 4, 3], [0.5, 0, 0], [0, 0.25, 0]])
    mask = np.array([[False, True, True], [False] * 3, [False] * 3])
    from_matrix = kav.Model.from_matrix(A, reproduction=mask, population=[10, 10, 10])
    from_text = kav.Model.from_string(LESLIE)
    np.testing.assert_array_equal(from_matrix.matrix(), A)
    assert from_matrix.reproduction_entries() == [(0, 1), (0, 2)]
    p = from_matrix.properties(dtype=np.longdouble)
    q = from_text.properties(dtype=np.longdouble)
    assert p.lambda_ == q.lambda_
    np.testing.assert_array_equal(p.w, q.w)
    assert p.demography == q.demography


def test_a_matrix_model_from_survival_and_fertility_parts():
    U = np.array([[0, 0], [0.3, 0.7]])
    F = np.array([[0, 1.2], [0, 0]])
    m = kav.Model.from_matrix(U, reproduction=F, names=["juv", "ad"])
    np.testing.assert_array_equal(m.matrix(), U + F)
    assert m.reproduction_entries() == [(0, 1)]
    assert m.names() == ["juv", "ad"]
    # Independently: lambda solves lambda^2 - 0.7 lambda - 0.36 = 0.
    assert m.properties().lambda_ == pytest.approx((0.7 + np.sqrt(0.49 + 1.44)) / 2, rel=1e-14)


def test_an_entry_of_survival_and_fertility_keeps_its_split():
    U = np.array([[0.2, 0], [0.3, 0.7]])
    F = np.array([[0.5, 1.2], [0, 0]])
    m = kav.Model.from_matrix(U, reproduction=F)
    np.testing.assert_array_equal(m.matrix(), U + F)
    assert m.reproduction_entries() == [(0, 0), (0, 1)]
    # Independently: R0 is the spectral radius of F (I - U)^-1.
    r0 = max(abs(np.linalg.eigvals(F @ np.linalg.inv(np.eye(2) - U))))
    assert m.properties().demography["r0"] == pytest.approx(r0, rel=1e-12)


def test_matrix_entries_keep_every_bit_of_a_double():
    values = np.array([[0.1, 1 / 3], [2.0 ** -40, 123456.789]])
    m = kav.Model.from_matrix(values)
    np.testing.assert_array_equal(m.matrix(dtype=np.longdouble), values.astype(np.longdouble))


def test_from_matrix_refuses_bad_shapes():
    with pytest.raises(ValueError):
        kav.Model.from_matrix(np.ones((2, 3)))
    with pytest.raises(ValueError):
        kav.Model.from_matrix(np.ones((2, 2)), reproduction=np.ones((3, 3)))
    with pytest.raises(ValueError):
        kav.Model.from_matrix(np.ones((2, 2)), names=["x"])
    with pytest.raises(TypeError):
        kav.Model.from_matrix(np.array([["a", "b"], ["c", "d"]]))


def test_longdouble_results_keep_the_engine_s_values():
    m = kav.Model.from_string(LESLIE)
    p = m.properties(dtype=np.longdouble)
    assert p.lambda_.dtype == np.longdouble
    assert p.w.dtype == np.longdouble
    assert m.properties().lambda_.dtype == np.float64
    course = m.run(2, dtype=np.longdouble)
    assert course.to_numpy().dtype == np.longdouble
    third = m.evaluate("1/3", dtype=np.longdouble)
    assert third == np.longdouble(1) / np.longdouble(3)


def test_seed_and_reset():
    m = kav.Model.from_file(__import__("conftest").SOURCE / "examples" / "pva.kav")
    m.seed = 7
    first = m.run(20)
    m.reset(seed=7)
    again = m.run(20)
    np.testing.assert_array_equal(first.to_numpy(), again.to_numpy())


def test_parameter_run_is_a_long_frame():
    m = kav.Model.from_string(LESLIE)
    frame = m.parameter_run("s2", 0.25, 0.75, 0.25, 2)
    assert list(frame.columns[:2]) == ["s2", "t"]
    assert len(frame) == 9
    assert sorted(set(frame["s2"])) == [0.25, 0.5, 0.75]
    # Independently: n3(2) = s2 * n2(1) = s2 * 0.5 * n1(0).
    np.testing.assert_allclose(frame[frame.t == 2]["n3"], [1.25, 2.5, 3.75])
    assert m["s2"] == 0.25 and m.time == 0


def test_models_are_independent():
    a = kav.Model.from_string(LESLIE)
    b = kav.Model.from_string(LESLIE)
    a["f2"] = 1
    assert b["f2"] == 4


def test_an_evaluation_error_during_a_run_is_a_warning():
    with pytest.warns(kav.KavWarning, match="Eval - "):
        m = kav.Model.from_string(LESLIE.replace("defvar f2 = 4", "defvar f2 = 4 + ln(t - 2)"))
    with pytest.warns(kav.KavWarning, match="Eval - "):
        course = m.run(4)
    assert len(course) == 5


def test_what_time_zero_reports_is_a_warning():
    with pytest.warns(kav.KavWarning, match="Eval - "):
        kav.Model.from_string(LESLIE.replace("defvar f2 = 4", "defvar f2 = ln(0 - 1)"))
