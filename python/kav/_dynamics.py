"""The result objects of the matrix analyses of population dynamics beyond
the properties (transient indices, life table, LTRE, small-noise
approximation) and of the viability figures of a Monte Carlo run."""
from dataclasses import dataclass, field
from typing import Optional

import numpy as np
import pandas as pd

from ._output import convert
from ._results import _Result


def _extreme(pair, dtype):
    """(value, first t) of an amplification or attenuation, or None."""
    return None if pair is None else (convert(pair[0], dtype), int(pair[1]))


def _converted_dict(raw, dtype):
    return {key: _extreme(value, dtype) if isinstance(value, tuple) else convert(value, dtype)
            for key, value in raw.items()}


@dataclass(repr=False)
class TransientResult(_Result):
    """Transient indices of a matrix standardised by lambda: the bounds
    over every starting vector, and the indices of one starting vector
    (the model's population vector, or the vector given). Amplification
    and attenuation are (value, first t) pairs, None when never reached."""
    matrix: str
    lambda_: float
    bounds: dict
    population: Optional[dict] = None

    @classmethod
    def from_engine(cls, matrix, raw, dtype):
        population = _converted_dict(raw["population"], dtype) if "population" in raw else None
        return cls(matrix, convert(raw["lambda"], dtype), _converted_dict(raw["bounds"], dtype), population)

    def to_frame(self):
        """A row per index: its bound(s) and the starting vector's value."""
        b, p = self.bounds, self.population or {}

        def first(pair):
            return None if pair is None else pair[0]
        rows = [("first step", b["reactivity"], b["first_step_attenuation"], p.get("first_step")),
                ("maximal amplification", first(b["amplification"]), None, first(p.get("amplification"))),
                ("maximal attenuation", None, first(b["attenuation"]), first(p.get("attenuation"))),
                ("inertia", b["inertia_upper"], b["inertia_lower"], p.get("inertia")),
                ("Kreiss bound", b["kreiss"], None, p.get("kreiss"))]
        return pd.DataFrame(rows, columns=["index", "upper", "lower", "vector"]).set_index("index")


@dataclass(repr=False)
class LifeTableResult(_Result):
    """The life table of an individual starting in a stage: l(x), m(x) by
    age x from 0, life expectancy and its variance, longevity (first age
    with l(x) below the threshold, None when never), the probability of
    reproducing before death and the mean age at first reproduction."""
    matrix: str
    stage: int
    threshold: float
    l: np.ndarray
    m: np.ndarray
    life_expectancy: float
    life_variance: float
    longevity: Optional[int]
    reproduction_probability: float
    first_reproduction_age: Optional[float]

    @classmethod
    def from_engine(cls, matrix, raw, dtype):
        keys = ("threshold", "l", "m", "life_expectancy", "life_variance", "reproduction_probability",
                "first_reproduction_age")
        values = {key: convert(raw[key], dtype) for key in keys}
        return cls(matrix, raw["stage"], longevity=raw["longevity"], **values)

    def to_frame(self):
        return pd.DataFrame({"l": self.l, "m": self.m}, index=pd.RangeIndex(len(self.l), name="x"))

    def plot(self, ax=None):
        """l(x) and m(x) against age x; returns the axes."""
        from ._plot import plot_life_table
        return plot_life_table(self, ax)


@dataclass(repr=False)
class LtreResult(_Result):
    """A fixed-design LTRE: lambda of the reference, the treatment and the
    mean matrix, the n x n entry contributions, their sum beside the true
    difference; for parameters, their names, sensitivities at the midpoint
    and contributions."""
    lambda_reference: float
    lambda_treatment: float
    lambda_mean: float
    contributions: np.ndarray
    sum: float
    difference: float
    parameters: Optional[list] = None
    parameter_lambda: Optional[float] = None
    parameter_sensitivities: Optional[np.ndarray] = None
    parameter_contributions: Optional[np.ndarray] = None
    parameter_sum: Optional[float] = None

    @classmethod
    def from_engine(cls, raw, names, dtype):
        keys = ("lambda_reference", "lambda_treatment", "lambda_mean", "contributions", "sum", "difference")
        result = cls(**{key: convert(raw[key], dtype) for key in keys})
        if "parameters" in raw:
            p = raw["parameters"]
            result.parameters = list(names)
            result.parameter_lambda = convert(p["lambda_midpoint"], dtype)
            result.parameter_sensitivities = convert(p["sensitivities"], dtype)
            result.parameter_contributions = convert(p["contributions"], dtype)
            result.parameter_sum = convert(p["sum"], dtype)
        return result

    def to_frame(self):
        """A row per entry (i, j from 1) with its contribution, or per
        parameter with its sensitivity and contribution."""
        if self.parameters is not None:
            return pd.DataFrame({"sensitivity": self.parameter_sensitivities,
                                 "contribution": self.parameter_contributions},
                                index=pd.Index(self.parameters, name="parameter"))
        n = self.contributions.shape[0]
        i, j = np.divmod(np.arange(n * n), n)
        return pd.DataFrame({"i": i + 1, "j": j + 1, "contribution": self.contributions.reshape(-1)})


@dataclass(repr=False)
class SmallNoiseResult(_Result):
    """log lambda_s by the small-noise approximation (from `draws` draws of
    the matrix: lambda of the mean matrix, tau^2) and by simulation over
    `steps` time steps."""
    matrix: str
    draws: int
    steps: int
    lambda_mean: float
    tau2: float
    approximation: float
    simulated: float

    @classmethod
    def from_engine(cls, matrix, raw, dtype):
        keys = ("lambda_mean", "tau2", "approximation", "simulated")
        return cls(matrix, raw["draws"], raw["steps"], **{key: convert(raw[key], dtype) for key in keys})


_RISKS = ("interval_risk", "interval_risk_low", "interval_risk_high",
          "terminal_risk", "terminal_risk_low", "terminal_risk_high")


def _wilson(raw, dtype):
    return {"count": raw["count"], "total": raw["total"],
            **{key: convert(raw[key], dtype) for key in ("p", "low", "high")}}


@dataclass(repr=False)
class ModelViability(_Result):
    """One model's viability figures: extinction and escape probabilities
    as dicts (count, total, p, low, high: 95 % Wilson interval), expected
    minimum abundance and SE, the 5/25/50/75/95 % quantiles of the minimum
    and of N(T), the quartiles of the time to quasi-extinction (None: not
    reached by T), the risk curves (risks: a frame by threshold) and the
    cumulative extinction curve (cumulative: a frame by t)."""
    name: str
    trajectories: int
    steps: int
    extinction_threshold: float
    initial: float
    extinction: dict
    escape: dict
    minimum_mean: float
    minimum_se: Optional[float]
    minimum_quantiles: pd.Series = field(repr=False)
    final_quantiles: pd.Series = field(repr=False)
    passage_quartiles: tuple
    risks: pd.DataFrame = field(repr=False)
    cumulative: pd.DataFrame = field(repr=False)

    @classmethod
    def from_engine(cls, raw, dtype):
        levels = pd.Index(np.asarray(raw["quantile_levels"], dtype=float), name="level")
        risks = pd.DataFrame({key: convert(raw[key], dtype) for key in _RISKS},
                             index=pd.Index(convert(raw["thresholds"], dtype), name="threshold"))
        cumulative = pd.DataFrame({"probability": convert(raw["cumulative"], dtype)},
                                  index=pd.Index(np.asarray(raw["cumulative_t"]).astype(int), name="t"))
        return cls(raw["name"], raw["trajectories"], raw["steps"],
                   convert(raw["extinction_threshold"], dtype), convert(raw["initial"], dtype),
                   _wilson(raw["extinction"], dtype), _wilson(raw["escape"], dtype),
                   convert(raw["minimum_mean"], dtype), convert(raw["minimum_se"], dtype),
                   pd.Series(convert(raw["minimum_quantiles"], dtype), index=levels, name="minimum"),
                   pd.Series(convert(raw["final_quantiles"], dtype), index=levels, name="final"),
                   tuple(raw["passage_quartiles"]), risks, cumulative)

    def cumulative_at(self, t):
        """The probability of having fallen below the extinction threshold
        by step t (the curve is a step function of t)."""
        steps = self.cumulative.index.to_numpy()
        k = np.searchsorted(steps, t, side="right")
        return self.cumulative["probability"].iloc[k - 1] if k > 0 else 0.0


@dataclass(repr=False)
class ViabilityResult(_Result):
    """The viability figures of a Monte Carlo run, a ModelViability per model."""
    models: list

    @classmethod
    def from_engine(cls, raw, dtype):
        return cls([ModelViability.from_engine(m, dtype) for m in raw["models"]])

    def to_frame(self):
        """The risk curves of every model: a row per model and threshold."""
        frames = [m.risks.reset_index().assign(model=m.name) for m in self.models]
        frame = pd.concat(frames, ignore_index=True)
        return frame[["model"] + [c for c in frame.columns if c != "model"]]

    def plot(self, model=None, ax=None, terminal=True):
        """The interval (and terminal) quasi-extinction risk against the
        threshold with their 95 % Wilson bands, per model; returns the axes."""
        from ._plot import plot_viability
        return plot_viability(self, model, ax, terminal)
