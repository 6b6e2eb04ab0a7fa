"""The result objects: small classes over numpy arrays, made from what the
engine hands back, with a readable repr, to_dict() and, where rows fit,
to_frame()."""
import warnings
from dataclasses import dataclass, field, fields
from typing import Optional

import numpy as np
import pandas as pd

from ._errors import KavWarning
from ._output import convert


def _short(value):
    if isinstance(value, np.ndarray):
        if value.size > 6:
            return f"array(shape={value.shape})"
        kind = np.complex128 if np.iscomplexobj(value) else np.float64
        return np.array2string(np.asarray(value, dtype=kind), precision=6, separator=", ")
    if isinstance(value, (float, np.floating)):
        return f"{float(value):.6g}"
    if isinstance(value, pd.DataFrame):
        return f"DataFrame({len(value)} rows)"
    if isinstance(value, list) and len(value) > 3:
        return f"[{len(value)} items]"
    return repr(value)


class _Result:
    """What every result shares: repr, to_dict."""

    def to_dict(self):
        return {f.name: getattr(self, f.name) for f in fields(self)}

    def __repr__(self):
        parts = ", ".join(f"{f.name}={_short(getattr(self, f.name))}" for f in fields(self)
                          if f.repr and getattr(self, f.name) is not None)
        return f"{type(self).__name__}({parts})"


class ParameterRunFrame(pd.DataFrame):
    """The long frame of a parameter run: the parameter's value, t, then a
    column per variable. Anything derived from it is a plain DataFrame."""

    @property
    def _constructor(self):
        return pd.DataFrame

    def plot(self, variable=None, ax=None):
        """A curve of the variable (default: the first) against t per value
        of the parameter; returns the axes."""
        from ._plot import plot_parameter_run
        parameter = self.columns[0]
        variable = self.columns[2] if variable is None else variable
        return plot_parameter_run(self, parameter, variable, ax)


def _estimate(pair, dtype):
    """(mean, SE) with SE None when there is none."""
    if pair is None:
        return None, None
    mean, se = pair
    return convert(mean, dtype), convert(se, dtype)


# The growth rates of a report: each is computed across every trajectory's
# population, and is withheld (None) when one of them became unsound.
_RATES = ("stochastic_rate", "log_rate", "log_rate_se", "rate", "rate_se", "rate_of_mean_pop",
          "ratio_rate", "ratio_rate_se", "ratio_rate_of_mean_pop")


@dataclass(repr=False)
class ModelReport(_Result):
    """One model's figures of a Monte Carlo report. Pairs of mean and SE
    are separate attributes (name, name_se); None where the report has no
    line (no extinction, no escape, nobody alive).

    unsound counts the trajectories whose population became subnormal,
    infinite or NaN (by what it became first: unsound_kinds), and
    unsound_first is the first of them as (t, trajectory). When there is
    any, the growth rates are None, as the programs print "-" for them,
    and the report's line is given as a KavWarning."""
    name: str
    alive: int
    min: Optional[float]
    max: Optional[float]
    mean: Optional[float]
    mean_se: Optional[float]
    sigma: Optional[float]
    escape_probability: float
    escape_time: Optional[float]
    escape_time_se: Optional[float]
    escape_time_escaped: Optional[float]
    escape_time_escaped_se: Optional[float]
    extinction_probability: float
    extinction_time: Optional[float]
    extinction_time_se: Optional[float]
    extinction_time_extinct: Optional[float]
    extinction_time_extinct_se: Optional[float]
    stochastic_rate: Optional[float]
    log_rate: Optional[float]
    log_rate_se: Optional[float]
    rate: Optional[float]
    rate_se: Optional[float]
    rate_of_mean_pop: Optional[float]
    ratio_rate: Optional[float]
    ratio_rate_se: Optional[float]
    ratio_rate_of_mean_pop: Optional[float]
    structure: Optional[np.ndarray]
    unsound: int = 0
    unsound_kinds: dict = field(default_factory=dict, repr=False)
    unsound_first: Optional[tuple] = None

    @classmethod
    def from_engine(cls, raw, dtype):
        has_escape = raw["escape_probability"] > 0
        has_extinction = raw["extinction_probability"] > 0
        values = {"name": raw["name"], "alive": raw["alive"]}
        for key in ("min", "max", "sigma", "escape_probability", "extinction_probability",
                    "stochastic_rate", "rate_of_mean_pop", "ratio_rate_of_mean_pop", "structure"):
            values[key] = convert(raw[key], dtype)
        pairs = {"mean": ("pop", raw["alive"] > 0), "escape_time": ("escape_time", has_escape),
                 "escape_time_escaped": ("escape_time_escaped", has_escape),
                 "extinction_time": ("extinction_time", has_extinction),
                 "extinction_time_extinct": ("extinction_time_extinct", has_extinction),
                 "log_rate": ("log_rate", True), "rate": ("rate", True),
                 "ratio_rate": ("ratio_rate", raw["alive"] > 0)}
        for key, (source, present) in pairs.items():
            mean, se = _estimate(raw[source], dtype) if present else (None, None)
            values[key], values[key + "_se"] = mean, se
        values["unsound_kinds"] = dict(raw["unsound"])
        values["unsound"] = sum(values["unsound_kinds"].values())
        if values["unsound"]:
            values["unsound_first"] = tuple(raw["unsound_first"])
            for key in _RATES:
                values[key] = None
            warnings.warn(raw["unsound_line"], KavWarning, stacklevel=4)
        return cls(**values)


@dataclass(repr=False)
class CarloResult(_Result):
    """A Monte Carlo run: its request, a ModelReport per model, the mean
    time course of each model's population (frame) and the means at T of
    the variables a run writes (final_values)."""
    steps: int
    trajectories: int
    extinction_threshold: float
    escape_threshold: float
    models: list
    course: pd.DataFrame = field(repr=False)
    final_values: pd.DataFrame = field(repr=False)
    _viability = None  # set by the model that ran it

    @classmethod
    def from_engine(cls, raw, dtype):
        models = [ModelReport.from_engine(m, dtype) for m in raw["models"]]
        frames = []
        for report, course in zip(models, raw["courses"]):
            frame = pd.DataFrame({k: convert(v, dtype) for k, v in course.items() if k != "t"},
                                 index=pd.Index(np.asarray(course["t"]).astype(int), name="t"))
            frame.insert(0, "model", report.name)
            frames.append(frame)
        course = pd.concat(frames) if frames else pd.DataFrame()
        rows = []
        for item in raw["final_values"]:
            mean, se = _estimate(item["all"], dtype)
            alive_mean, alive_se = _estimate(item["alive"], dtype)
            rows.append({"variable": item["name"], "mean": mean, "se": se,
                         "alive_mean": alive_mean, "alive_se": alive_se})
        final_values = pd.DataFrame(rows, columns=["variable", "mean", "se", "alive_mean", "alive_se"])
        return cls(raw["steps"], raw["trajectories"], convert(raw["extinction_threshold"], dtype),
                   convert(raw["escape_threshold"], dtype), models, course,
                   final_values.set_index("variable"))

    def to_frame(self):
        """The time course: a row per model and sample time."""
        return self.course

    def viability(self, thresholds=20, dtype=np.float64):
        """The viability figures of this run (Model.viability), while it
        is its model's last Monte Carlo run."""
        if self._viability is None:
            raise ValueError("the result of no model's Monte Carlo run")
        return self._viability(thresholds, dtype)

    def plot(self, model=None, ax=None, alive=False):
        """Mean population against t with a band of one SE, per model."""
        from ._plot import plot_carlo
        return plot_carlo(self, model, ax, alive)


@dataclass(repr=False)
class PropertiesResult(_Result):
    """The properties of a projection matrix. lambda_ is the dominant
    eigenvalue (lambda is a Python keyword); w and v the stable
    distribution and the reproductive values (None when they failed)."""
    matrix: str
    n: int
    classification: dict
    eigenvalues: Optional[np.ndarray] = None
    lambda_: Optional[float] = None
    r: Optional[float] = None
    damping_ratio: Optional[float] = None
    period: Optional[float] = None
    w: Optional[np.ndarray] = None
    v: Optional[np.ndarray] = None
    demography: Optional[dict] = None
    transitions: Optional[dict] = field(default=None, repr=False)

    @classmethod
    def from_engine(cls, raw, dtype):
        result = cls(raw["matrix"], raw["n"], dict(raw["classification"]))
        if "lambda" in raw:
            re_part, im_part = convert(raw["eigenvalues_re"], dtype), convert(raw["eigenvalues_im"], dtype)
            result.eigenvalues = re_part + 1j * im_part
            result.lambda_ = convert(raw["lambda"], dtype)
            result.r = convert(raw["r"], dtype)
            result.damping_ratio = convert(raw["damping_ratio"], dtype)
            result.period = convert(raw["period"], dtype)
        result.w = convert(raw.get("w"), dtype)
        result.v = convert(raw.get("v"), dtype)
        if "demography" in raw:
            result.demography = {k: convert(v, dtype) if not isinstance(v, str) else v
                                 for k, v in raw["demography"].items()}
        if "return_times" in raw:
            times = raw["return_times"]
            result.transitions = {"from": np.asarray(times["from"]), "to": np.asarray(times["to"]),
                                  "frequency": convert(times["frequency"], dtype),
                                  "stationary": convert(times["stationary"], dtype)}
        return result

    @property
    def return_times(self):
        """The transitions of the associated Markov chain: from, to, their
        long-run frequency, the return time 1 / frequency and the
        stationary probability of `to` (None without a chain); made when
        asked, as a frame costs more than the analysis."""
        if self.transitions is None:
            return None
        frequency = self.transitions["frequency"]
        positive = frequency > 0
        return_time = np.full(frequency.shape, np.inf, dtype=frequency.dtype)
        return_time[positive] = 1 / frequency[positive]
        frame = pd.DataFrame(self.transitions)
        frame.insert(3, "return_time", return_time)
        return frame

    def to_frame(self):
        """The stable distribution and reproductive values by class."""
        return pd.DataFrame({"w": self.w, "v": self.v}, index=pd.RangeIndex(1, self.n + 1, name="class"))


@dataclass(repr=False)
class SensitivityResult(_Result):
    """Sensitivities (S) and elasticities (E) of lambda: n x n arrays to
    the entries, or to a variable (total: d lambda / dx, total_elasticity)."""
    variable: Optional[str]
    lambda_: float
    sensitivities: Optional[np.ndarray] = None
    elasticities: Optional[np.ndarray] = None
    var_factor_positive: Optional[float] = None
    var_factor_all: Optional[float] = None
    cv_factor: Optional[float] = None
    total: Optional[float] = None
    total_elasticity: Optional[float] = None

    @classmethod
    def from_engine(cls, raw, variable, dtype):
        result = cls(variable, convert(raw["lambda"], dtype))
        if not raw["computed"]:
            return result
        result.sensitivities = convert(raw["sensitivities"], dtype)
        result.elasticities = convert(raw["elasticities"], dtype)
        if variable is None:
            result.var_factor_positive = convert(raw["var_factor_positive"], dtype)
            result.var_factor_all = convert(raw["var_factor_all"], dtype)
            result.cv_factor = convert(raw["cv_factor"], dtype)
        else:
            result.total = convert(raw["total"], dtype)
            result.total_elasticity = convert(raw["total_elasticity"], dtype)
        return result

    def to_frame(self):
        """A row per entry (i, j from 1): S and E."""
        n = self.sensitivities.shape[0]
        i, j = np.divmod(np.arange(n * n), n)
        return pd.DataFrame({"i": i + 1, "j": j + 1, "sensitivity": self.sensitivities.ravel(),
                             "elasticity": self.elasticities.ravel()})
