"""The result objects of the analyses that step a model (spectrum,
correlation, Lyapunov exponent, stochastic sensitivities, fitness
landscape) and of those of a stage matrix (multisite, ages, confidence
intervals)."""
from dataclasses import dataclass
from typing import Optional

import numpy as np
import pandas as pd

from ._output import convert
from ._results import _Result


def _converted(raw, keys, dtype):
    return {key: convert(raw[key], dtype) for key in keys}


@dataclass(repr=False)
class SpectrumResult(_Result):
    """The power spectrum of a variable's m values: power by frequency
    (cycles per step, 0 to 1/2), log10 of the power, the spectral exponent."""
    variable: str
    series: np.ndarray
    frequency: np.ndarray
    power: np.ndarray
    log_power: np.ndarray
    exponent: float

    @classmethod
    def from_engine(cls, variable, raw, dtype):
        return cls(variable, **_converted(raw, ("series", "frequency", "power", "log_power", "exponent"), dtype))

    def to_frame(self):
        return pd.DataFrame({"frequency": self.frequency, "power": self.power, "log_power": self.log_power})

    def plot(self, ax=None):
        """log10 power against frequency; returns the axes."""
        from ._plot import plot_spectrum
        return plot_spectrum(self, ax)


@dataclass(repr=False)
class CorrelationResult(_Result):
    """The lagged covariances c[j] of two variables over T + 1 values."""
    first: str
    second: str
    lag: np.ndarray
    covariance: np.ndarray
    first_values: np.ndarray
    second_values: np.ndarray

    @classmethod
    def from_engine(cls, first, second, raw, dtype):
        return cls(first, second, convert(raw["lag"], dtype), convert(raw["covariance"], dtype),
                   convert(raw["first"], dtype), convert(raw["second"], dtype))

    def to_frame(self):
        return pd.DataFrame({"covariance": self.covariance},
                            index=pd.Index(self.lag.astype(int), name="lag"))


@dataclass(repr=False)
class LyapunovResult(_Result):
    """The running estimates of the largest Lyapunov exponent; exponent is
    the last one."""
    model: str
    step: np.ndarray
    estimate: np.ndarray
    exponent: Optional[float]

    @classmethod
    def from_engine(cls, model, raw, dtype):
        estimate = convert(raw["estimate"], dtype)
        return cls(model, np.asarray(raw["step"]), estimate, estimate[-1] if len(estimate) else None)

    def to_frame(self):
        return pd.DataFrame({"estimate": self.estimate}, index=pd.Index(self.step, name="step"))


@dataclass(repr=False)
class StochasticSensitivityResult(_Result):
    """Mean sensitivities and elasticities over the steps of a run, and the
    mean dominant eigenvalue; with a variable, the mean totals."""
    variable: Optional[str]
    steps: int
    mean_lambda: float
    sensitivities: np.ndarray
    elasticities: np.ndarray
    total: Optional[float] = None
    total_elasticity: Optional[float] = None

    @classmethod
    def from_engine(cls, variable, raw, dtype):
        result = cls(variable, raw["steps"], **_converted(raw, ("mean_lambda", "sensitivities", "elasticities"),
                                                          dtype))
        if variable is not None:
            result.total = convert(raw["total"], dtype)
            result.total_elasticity = convert(raw["total_elasticity"], dtype)
        return result


@dataclass(repr=False)
class LandscapeResult(_Result):
    """The fitness landscape of two variables: lambda at the current point
    and its extremes over the rectangle's corners, and the contour lines of
    constant lambda (contours: a frame of level, x, y, the points of each
    level with x rising)."""
    x_name: str
    y_name: str
    x0: float
    y0: float
    lambda0: float
    lambda_min: float
    lambda_max: float
    levels: np.ndarray
    contours: pd.DataFrame

    @classmethod
    def from_engine(cls, x_name, y_name, raw, dtype):
        levels = convert(raw["levels"], dtype)
        counts = np.asarray(raw["level_points"])
        contours = pd.DataFrame({"level": np.repeat(levels, counts), "x": convert(raw["x"], dtype),
                                 "y": convert(raw["y"], dtype)})
        return cls(x_name, y_name, *(convert(raw[k], dtype) for k in
                                     ("x0", "y0", "lambda0", "lambda_min", "lambda_max")), levels, contours)

    def to_frame(self):
        return self.contours

    def plot(self, ax=None):
        """The contour lines, each labelled with its lambda, and the current
        point; returns the axes."""
        from ._plot import plot_landscape
        return plot_landscape(self, ax)


@dataclass(repr=False)
class MultisiteResult(_Result):
    """The multisite analysis: renewal matrix, newborns' stable distribution
    (w0) and reproductive value (v0) by site, net reproductive rates and
    generation lengths, stable distribution (ws) and reproductive values
    (vs) by age (rows) and site (columns)."""
    sites: int
    ages: int
    lambda_: float
    renewal: np.ndarray
    w0: np.ndarray
    v0: np.ndarray
    longterm: np.ndarray
    r0_matrix: np.ndarray
    r0: float
    t_r0: float
    t_matrix: np.ndarray
    tbar: float
    ws: np.ndarray
    vs: np.ndarray
    series_converged: bool

    @classmethod
    def from_engine(cls, raw, dtype):
        keys = ("renewal", "w0", "v0", "longterm", "r0_matrix", "r0", "t_r0", "t_matrix", "tbar", "ws", "vs")
        return cls(raw["sites"], raw["ages"], convert(raw["lambda"], dtype), **_converted(raw, keys, dtype),
                   series_converged=raw["series_converged"])


AGE_COLUMNS = ["stay_mean", "stay_var", "age_mean", "age_var", "stable_age_mean", "stable_age_var",
               "entry_age_mean", "entry_age_var", "remaining_life_mean", "remaining_life_var",
               "life_span_mean", "life_span_var"]


@dataclass(repr=False)
class AgeResult(_Result):
    """Ages from a stage matrix: per stage, the means and variances of the
    time spent in it, the age in it, the age at the stable distribution, the
    age on entering it, the remaining and the total life span (NaN where a
    stay never ends)."""
    lambda_: float
    table: np.ndarray

    @classmethod
    def from_engine(cls, raw, dtype):
        return cls(convert(raw["lambda"], dtype), convert(raw["table"], dtype))

    def to_frame(self):
        return pd.DataFrame(self.table, columns=AGE_COLUMNS,
                            index=pd.RangeIndex(1, self.table.shape[0] + 1, name="stage"))


@dataclass(repr=False)
class ConfidenceResult(_Result):
    """A first-order confidence interval of lambda: lambda -/+ z sigma, at
    the confidence level 2 Phi(z) - 1."""
    lambda_: float
    sigma: float
    lower: float
    upper: float
    confidence: float

    @classmethod
    def from_engine(cls, raw, dtype):
        return cls(convert(raw["lambda"], dtype),
                   **_converted(raw, ("sigma", "lower", "upper", "confidence"), dtype))
