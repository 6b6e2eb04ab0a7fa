"""The Model class: one compiled model with its own engine."""
import os

import numpy as np
import pandas as pd

from . import _kav
from ._errors import CompileError, EvaluationError
from ._matrix import matrix_model_text
from ._output import check_count, check_dtype, convert, settle
from ._analyses import (AgeResult, ConfidenceResult, CorrelationResult, LandscapeResult,
                        LyapunovResult, MultisiteResult, SpectrumResult, StochasticSensitivityResult)
from ._dynamics import (LifeTableResult, LtreResult, SmallNoiseResult, TransientResult,
                        ViabilityResult)
from ._parts import CarloPart
from ._results import (CarloResult, ParameterRunFrame, PropertiesResult, SensitivityResult)


def _number(value):
    """A number as a finite 0-d longdouble array."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"a number or an expression text expected, not {type(value).__name__}")
    x = np.asarray(value, dtype=np.longdouble)
    if not np.isfinite(x):
        raise ValueError(f"a finite number expected, not {value}")
    return x


def _decimal(value):
    """A number as a plain decimal (what a command's number arguments
    take): the one the model reader reads back nearest to it."""
    return _kav.decimal(_number(value))


def _exact(value):
    """A number as model text whose value is exactly the same 80 bits."""
    return _kav.exact_text(_number(value))


def _progress_callback(progress):
    if progress is not None and not callable(progress):
        raise TypeError("progress must be callable: progress(done, total, unit)")
    return progress


def _part(part):
    """(k, n) with 1 <= k <= n."""
    try:
        k, n = part
    except (TypeError, ValueError):
        raise TypeError("part must be a pair (k, n)") from None
    n = check_count("n", n, 1)
    k = check_count("k", k, 1)
    if k > n:
        raise ValueError(f"part {k} of {n}: k must be at most n")
    return k, n


class Model:
    """A compiled model. Make one with from_file, from_string or from_matrix."""

    def __init__(self, engine):
        self._engine = engine
        self._last_carlo = None

    # ---- making a model ----------------------------------------------------

    @classmethod
    def from_string(cls, text):
        """Compiles model text; raises CompileError at its first error."""
        if not isinstance(text, str):
            raise TypeError(f"model text must be a str, not {type(text).__name__}")
        engine = _kav.Engine(text)
        error = engine.compile_error
        if error is not None:
            engine.take_output()
            raise CompileError(*error)
        # What time 0 reports (an undefined variable, an evaluation error)
        # the programs write and go on after.
        settle(engine, errors=())
        return cls(engine)

    @classmethod
    def from_file(cls, path):
        """Compiles a model file."""
        with open(os.fspath(path), encoding="latin-1") as f:
            return cls.from_string(f.read())

    @classmethod
    def from_matrix(cls, A, reproduction=None, names=None, population=None):
        """A matrix model of the square matrix A (the model's matrix is
        named "a", its vector "n", its model "pop").

        reproduction: a boolean mask of A's reproduction entries, or a
        matrix F of fertilities (then the model's matrix is A + F, the
        entries where F is not 0 marked as reproduction; where A is not 0
        either, only F's part of the entry, written a#f). names: the
        classes' variable names (default n1, n2, ...). population: the
        starting population (default 1 in every class)."""
        return cls.from_string(matrix_model_text(A, reproduction, names, population, _exact))

    # ---- state -------------------------------------------------------------

    def _find(self, name, kinds=None):
        if not isinstance(name, str):
            raise TypeError(f"a name must be a str, not {type(name).__name__}")
        kind, index = self._engine.resolve(name.strip().lower())
        if index == 0:
            raise KeyError(f"no object named {name!r} in the model")
        if kinds is not None and kind not in kinds:
            raise TypeError(f"{name!r} is a {kind}, not a {' or '.join(kinds)}")
        return kind, index

    def __getitem__(self, name):
        """The current value of a variable, relation or model (its
        population), or a vector's or matrix's values as an array."""
        kind, index = self._find(name, ("variable", "relation", "model", "vector", "matrix"))
        return convert(self._engine.value(kind, index), np.float64)

    def get(self, name, dtype=np.float64):
        """As m[name], in the given dtype (numpy.longdouble keeps 80 bits)."""
        kind, index = self._find(name, ("variable", "relation", "model", "vector", "matrix"))
        return convert(self._engine.value(kind, index), check_dtype(dtype))

    def __setitem__(self, name, value):
        """m["x"] = 0.9 or m["x"] = "expression": as the change command."""
        self._find(name, ("variable",))
        self.change(name, value)

    def __contains__(self, name):
        return isinstance(name, str) and self._engine.resolve(name.strip().lower())[1] != 0

    def change(self, name, definition):
        """Gives a variable a new definition (a number or an expression
        text) and sets time 0, as the change command does."""
        text = definition if isinstance(definition, str) else _exact(definition)
        self._command("change", f"{name} {text}")

    def newvar(self, name, definition):
        """A new variable, as the newvar command makes it."""
        text = definition if isinstance(definition, str) else _exact(definition)
        self._command("newvar", f"{name} {text}")

    def matrix(self, name=None, dtype=np.float64):
        """A matrix's current values (the only one's when name is None)."""
        index = self._matrix_index(name)
        return convert(self._engine.value("matrix", index), check_dtype(dtype))

    def vector(self, name, dtype=np.float64):
        kind, index = self._find(name, ("vector",))
        return convert(self._engine.value(kind, index), check_dtype(dtype))

    def reproduction_entries(self, name=None):
        """The marked entries of a matrix, as (row, column) pairs from 0."""
        return list(self._engine.marks(self._matrix_index(name)))

    def names(self, kind="variable"):
        """The names of the model's variables (or "vector", "matrix",
        "model", "relation" objects), in the model's order."""
        if kind not in ("variable", "vector", "matrix", "model", "relation"):
            raise ValueError(f"unknown kind {kind!r}")
        return list(self._engine.names(kind))

    @property
    def time(self):
        """The time t: steps since the last initialisation."""
        return self._engine.time

    def reset(self, seed=None):
        """Sets time 0 (the init command); with a seed, seeds the model's
        generator first (init n; 0 or less: the default seed)."""
        if seed is None:
            self._command("init", "")
        else:
            self._command("init", str(check_count("seed", seed, -2147483647)))

    init = reset

    @property
    def seed(self):
        raise AttributeError("seed is write-only: set it with m.seed = n or m.reset(seed=n)")

    @seed.setter
    def seed(self, n):
        self.reset(seed=n)

    @property
    def fast_variates(self):
        """Fast variates (same laws, other numbers), as kavc's --variates fast."""
        return self._engine.fast_variates

    @fast_variates.setter
    def fast_variates(self, on):
        self._engine.fast_variates = bool(on)

    @property
    def threads(self):
        """Threads of a Monte Carlo run (0: one per core), as kavc's --threads."""
        return self._engine.threads

    @threads.setter
    def threads(self, n):
        self._engine.threads = _threads(n)

    def text(self, *names):
        """The variables a run writes by default and whose means a Monte
        Carlo run reports at T (the text command); none: text off."""
        for name in names:
            self._find(name, ("variable",))
        self._command("text", " ".join(names))

    def tobs(self, n):
        """The first time steps the time statistics ignore."""
        self._command("tobs", str(check_count("tobs", n, 0)))

    def _command(self, word, args):
        self._engine.command(word, args.strip().lower())
        return settle(self._engine)

    def _matrix_index(self, name):
        if name is not None:
            return self._find(name, ("matrix",))[1]
        matrices = self.names("matrix")
        if len(matrices) == 1:
            return self._engine.resolve(matrices[0])[1]
        if not matrices:
            raise ValueError("the model has no matrix")
        raise ValueError(f"the model has {len(matrices)} matrices: name one of {', '.join(matrices)}")

    # ---- runs ----------------------------------------------------------------

    def _variables(self, variables):
        if variables is None:
            return list(self._engine.text_variables())
        if isinstance(variables, str):
            variables = [variables]
        return [self._find(v, ("variable",))[1] for v in variables]

    def _column_names(self, indices):
        names = self.names("variable")
        lookup = {self._engine.resolve(n)[1]: n for n in names}
        return [lookup.get(i, f"v{i}") for i in indices]

    def run(self, T, every=1, variables=None, progress=None, dtype=np.float64):
        """Runs the models T steps from their current state (the run
        command); returns the time course, a DataFrame indexed by t with a
        column per variable (default: those a run writes), a row at the
        start and every `every` steps."""
        dtype = check_dtype(dtype)
        steps = check_count("T", T, 0)
        every = check_count("every", every, 1)
        indices = self._variables(variables)
        raw = self._engine.run(steps, every, indices, _progress_callback(progress))
        settle(self._engine)
        return _course_frame(raw, self._column_names(indices), dtype)

    def parameter_run(self, name, start, stop, step, T, every=1, variables=None, progress=None,
                      dtype=np.float64):
        """A run of T steps for each value start, start + step, ... <= stop
        of a variable (param, then run), the models set back at time 0
        afterwards; a long frame with a column for the variable's value."""
        dtype = check_dtype(dtype)
        steps = check_count("T", T, 0)
        every = check_count("every", every, 1)
        indices = self._variables(variables)
        self._find(name, ("variable",))
        self._command("param", f"{name} {_decimal(start)} {_decimal(stop)} {_decimal(step)}")
        raw = self._engine.run(steps, every, indices, _progress_callback(progress))
        settle(self._engine)
        frame = _course_frame(raw, self._column_names(indices), dtype).reset_index()
        frame.insert(0, name.strip().lower(), convert(raw["parameter"], dtype))
        return ParameterRunFrame(frame)

    def monte_carlo(self, T, M, extinction=None, escape=None, threads=None, seed=None,
                    progress=None, dtype=np.float64, part=None):
        """M trajectories of T steps (the montecarlo command with its
        thresholds); threads as kavc's --threads (None: the model's
        setting), seed as init n before the run. Returns a CarloResult.

        With part=(k, n), only the k-th of n shares of the trajectories is
        computed and a CarloPart is returned: kav.merge(parts) puts parts
        1..n together into the very result of the whole run."""
        dtype = check_dtype(dtype)
        args = [str(check_count("T", T, 1)), str(check_count("M", M, 1))]
        if extinction is not None or escape is not None:
            args.append(_decimal(self._engine.extinction_threshold if extinction is None else extinction))
        if escape is not None:
            args.append(_decimal(escape))
        threads = self.threads if threads is None else _threads(threads)
        if part is not None:
            k, n = _part(part)
        if seed is not None:
            self.reset(seed=seed)
        if part is not None:
            data = self._engine.monte_carlo_part(" ".join(args), threads, k, n, _progress_callback(progress))
            settle(self._engine)
            if not data:
                raise RuntimeError("the Monte Carlo run was broken off")
            return CarloPart(data)
        raw = self._engine.monte_carlo(" ".join(args), threads, _progress_callback(progress))
        settle(self._engine)
        if not raw:
            raise RuntimeError("the Monte Carlo run was broken off")
        result = CarloResult.from_engine(raw, dtype)
        result._viability = self._viability_of_run(result)
        return result

    def _viability_of_run(self, result):
        """The viability figures of `result`'s run while it is the model's
        last Monte Carlo run (the records of one run are kept)."""
        def viability(thresholds=20, dtype=np.float64):
            if self._last_carlo is not result:
                raise ValueError("Interp - another Monte Carlo run followed: its records are the model's now")
            return self.viability(thresholds, dtype)
        self._last_carlo = result
        return viability

    def viability(self, thresholds=20, dtype=np.float64):
        """The viability figures of the last Monte Carlo run (the
        viability command): thresholds a count of thresholds from 0 to each
        model's N(0), or (count, min, max). Returns a ViabilityResult."""
        dtype = check_dtype(dtype)
        if isinstance(thresholds, tuple):
            if len(thresholds) != 3:
                raise ValueError("Interp - Min and Max values expected")
            count, low, high = thresholds
            low, high = float(_number(low)), float(_number(high))
        else:
            count, low, high = thresholds, None, None
        count = check_count("thresholds", count, -2147483647)
        raw = self._engine.viability(count, low, high)
        settle(self._engine)
        if not raw["ok"]:
            raise ValueError("Interp - " + raw["status"])
        return ViabilityResult.from_engine(raw, dtype)

    # ---- analyses --------------------------------------------------------------

    def properties(self, name=None, dtype=np.float64):
        """The properties of a projection matrix (prop): classification,
        eigenvalues, lambda, stable vectors, demography, return times."""
        dtype = check_dtype(dtype)
        raw = self._engine.properties(self._matrix_index(name))
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + raw["status"])
        return PropertiesResult.from_engine(raw, dtype)

    def sensitivities(self, name=None, variable=None, dtype=np.float64):
        """Sensitivities and elasticities of lambda to the entries of a
        matrix, or to a variable (sens a, sens a x)."""
        dtype = check_dtype(dtype)
        m = self._matrix_index(name)
        x = 0 if variable is None else self._find(variable, ("variable",))[1]
        raw = self._engine.sensitivities(m, x)
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + raw["status"])
        return SensitivityResult.from_engine(raw, variable, dtype)

    def _model_index(self, name):
        if name is None:
            models = self.names("model")
            if not models:
                raise ValueError("the model file declared no model")
            return models[0], 1
        return name, self._find(name, ("model",))[1]

    def stochastic_sensitivities(self, T, name=None, variable=None, progress=None, dtype=np.float64):
        """The sensitivities of lambda averaged over T steps of a run from
        the current state (the model stays T steps further on)."""
        dtype = check_dtype(dtype)
        steps = check_count("T", T, 1)
        m = self._matrix_index(name)
        x = 0 if variable is None else self._find(variable, ("variable",))[1]
        raw = self._engine.stochastic_sensitivities(m, x, steps, _progress_callback(progress))
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError(raw["status"])
        return StochasticSensitivityResult.from_engine(variable, raw, dtype)

    def lyapunov(self, model=None, T=1000, every=100, progress=None, dtype=np.float64):
        """The largest Lyapunov exponent of a model along its trajectory
        from the current state, estimated every `every` steps over T
        (lyap: 1000 steps, every 100)."""
        dtype = check_dtype(dtype)
        name, index = self._model_index(model)
        raw = self._engine.lyapunov(index, check_count("T", T, 1), check_count("every", every, 1),
                                    _progress_callback(progress))
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError(raw["status"])
        return LyapunovResult.from_engine(name, raw, dtype)

    def spectrum(self, variable, values=256, progress=None, dtype=np.float64):
        """The power spectrum of a variable over `values` values (a power
        of 2, at least 4) of a run from the current state."""
        dtype = check_dtype(dtype)
        count = check_count("values", values, 4)
        if count & (count - 1):
            raise ValueError(f"values must be a power of 2, not {count}")
        index = self._find(variable, ("variable",))[1]
        raw = self._engine.spectrum(index, count, _progress_callback(progress))
        settle(self._engine)
        return SpectrumResult.from_engine(variable, raw, dtype)

    def correlation(self, x, y=None, lags=10, T=100, progress=None, dtype=np.float64):
        """The lagged covariances of x and y (y None: x with its own past)
        for lags 0..lags-1 over T steps of a run from the current state."""
        dtype = check_dtype(dtype)
        y = x if y is None else y
        first, second = self._find(x, ("variable",))[1], self._find(y, ("variable",))[1]
        lags, steps = check_count("lags", lags, 1), check_count("T", T, 1)
        if lags >= steps:
            raise ValueError(f"lags must be less than T ({lags} >= {steps})")
        raw = self._engine.correlation(first, second, lags, steps, _progress_callback(progress))
        settle(self._engine)
        return CorrelationResult.from_engine(x, y, raw, dtype)

    def landscape(self, x, y, x_range, y_range, name=None, progress=None, dtype=np.float64):
        """The fitness landscape of lambda over x in x_range and y in
        y_range ((min, max) each): contour lines of constant lambda. X and
        Y keep their definitions and the model is initialised at the end."""
        dtype = check_dtype(dtype)
        m = self._matrix_index(name)
        xi, yi = self._find(x, ("variable",))[1], self._find(y, ("variable",))[1]
        (x_min, x_max), (y_min, y_max) = (_range("x_range", x_range), _range("y_range", y_range))
        raw = self._engine.landscape(m, xi, yi, x_min, x_max, y_min, y_max, _progress_callback(progress))
        settle(self._engine)
        if raw["status"] != "done":
            raise EvaluationError(f"Matrix - no landscape: {raw['status'].replace('_', ' ')}")
        return LandscapeResult.from_engine(x, y, raw, dtype)

    def multisite(self, sites, name=None, dtype=np.float64):
        """The multisite analysis of a matrix for a number of sites."""
        dtype = check_dtype(dtype)
        raw = self._engine.multisite(self._matrix_index(name), check_count("sites", sites, 1))
        settle(self._engine)
        if not raw["ok"] or "renewal" not in raw:
            raise EvaluationError("Matrix - " + (raw["message"] or "no multisite figures"))
        return MultisiteResult.from_engine(raw, dtype)

    def age(self, name=None, dtype=np.float64):
        """Ages from a stage-classified matrix."""
        dtype = check_dtype(dtype)
        raw = self._engine.age(self._matrix_index(name))
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + (raw["message"] or "dominant eigenvalue <= 0"))
        return AgeResult.from_engine(raw, dtype)

    def confidence_interval(self, sigma=None, z=1.0, name=None, dtype=np.float64):
        """A first-order confidence interval of lambda: sigma an n x n
        array of the entries' standard deviations (None: 0.1 for every
        positive entry), or a dict of variables' standard deviations."""
        dtype = check_dtype(dtype)
        m = self._matrix_index(name)
        z = float(z)
        if isinstance(sigma, dict):
            pairs = [(self._find(v, ("variable",))[1], float(s)) for v, s in sigma.items()]
            raw = self._engine.confidence_parameters(m, pairs, z)
        else:
            if sigma is None:
                sigma = np.where(self._engine.value("matrix", m) > 0, 0.1, 0.0)
            raw = self._engine.confidence_entries(m, np.asarray(sigma, dtype=np.longdouble), z)
        settle(self._engine)
        if not raw["ok"] or not raw["computed"]:
            raise EvaluationError("Matrix - " + (raw["message"] or "no interval"))
        return ConfidenceResult.from_engine(raw, dtype)

    def transient(self, name=None, vector=None, dtype=np.float64):
        """Transient indices of a matrix standardised by lambda (transient):
        bounds over every starting vector, and the indices of the matrix's
        model's population vector, or of `vector` when given."""
        dtype = check_dtype(dtype)
        m = self._matrix_index(name)
        matrix = self.names("matrix")[m - 1]
        if vector is None:
            engine = self._engine
        else:
            vector = np.asarray(vector, dtype=np.longdouble)
            size = self._engine.value("matrix", m).shape[0]
            if vector.shape != (size,):
                raise ValueError(f"vector must have {size} entries, not shape {vector.shape}")
            # The same matrix, exactly, in a model of its own whose population is the vector.
            engine = Model.from_matrix(self._engine.value("matrix", m), population=vector)._engine
        raw = engine.transient(m if vector is None else 1)
        settle(engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + raw["status"])
        return TransientResult.from_engine(matrix, raw, dtype)

    def life_table(self, name=None, stage=1, threshold=0.01, dtype=np.float64):
        """The life table of an individual starting in `stage` (from 1),
        longevity at `threshold` (lifetable), from the matrix's marked
        reproduction entries."""
        dtype = check_dtype(dtype)
        m = self._matrix_index(name)
        stage = check_count("stage", stage, -2147483647)
        raw = self._engine.life_table(m, stage, float(_number(threshold)))
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + raw["status"])
        return LifeTableResult.from_engine(self.names("matrix")[m - 1], raw, dtype)

    def ltre(self, reference=None, treatment=None, parameters=None, dtype=np.float64):
        """A fixed-design LTRE (ltre): of two matrices (reference,
        treatment names), or of the model's matrix between two parameter
        sets, parameters {variable: (reference value, treatment value)}."""
        dtype = check_dtype(dtype)
        if parameters is None:
            if reference is None or treatment is None:
                raise ValueError("two matrices (reference, treatment) or parameters expected")
            first, second = self._find(reference, ("matrix",))[1], self._find(treatment, ("matrix",))[1]
            raw, names = self._engine.ltre_matrices(first, second), None
        else:
            if not parameters:
                raise ValueError("Interp - variable and two values expected")
            m = self._matrix_index(reference)
            triples = []
            for name, values in parameters.items():
                low, high = values
                triples.append((self._find(name, ("variable",))[1], float(_number(low)), float(_number(high))))
            raw, names = self._engine.ltre_parameters(m, triples), list(parameters)
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + raw["status"])
        return LtreResult.from_engine(raw, names, dtype)

    def small_noise(self, name=None, draws=10000, T=10000, progress=None, dtype=np.float64):
        """The small-noise approximation of log lambda_s from `draws`
        draws of the matrix, beside the simulated one over T steps (noise);
        the model is initialised at the end."""
        dtype = check_dtype(dtype)
        m = self._matrix_index(name)
        raw = self._engine.small_noise(m, check_count("draws", draws, -2147483647),
                                       check_count("T", T, -2147483647), _progress_callback(progress))
        settle(self._engine)
        if not raw["ok"]:
            raise EvaluationError("Matrix - " + raw["status"])
        return SmallNoiseResult.from_engine(self.names("matrix")[m - 1], raw, dtype)

    def evaluate(self, expression, dtype=np.float64):
        """The value of an expression at the current state (calc)."""
        if not isinstance(expression, str):
            raise TypeError(f"an expression text expected, not {type(expression).__name__}")
        value = self._engine.evaluate(expression)
        settle(self._engine, errors=("Syntax - ",), evaluation=("Eval - ", "Math - "))
        return convert(value, check_dtype(dtype))

    def __repr__(self):
        models = self.names("model")
        return f"<kav.Model {', '.join(models) or '(no model)'} at t = {self.time}>"


def _range(name, pair):
    try:
        low, high = (float(v) for v in pair)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a pair of numbers (min, max)") from None
    if not low < high:
        raise ValueError(f"{name} must have min < max, not {pair}")
    return low, high


def _threads(n):
    n = check_count("threads", n, 0)
    if n > 256:
        raise ValueError(f"threads must be at most 256, not {n}")
    return n


def _course_frame(raw, columns, dtype):
    values = convert(raw["values"], dtype)
    frame = pd.DataFrame(values.reshape(len(raw["t"]), len(columns)), columns=columns,
                         index=pd.Index(np.asarray(raw["t"]), name="t"))
    return frame
