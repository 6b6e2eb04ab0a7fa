"""What the engine wrote during a call, turned into Python's terms: the
programs' refusals become exceptions, the messages they write and go on
after become warnings."""
import warnings

import numpy as np

from ._errors import EvaluationError, KavWarning

# A command's refusals that name something the model does not have.
_MISSING = ("unknown variable", "unknown variable name", "unknown matrix name",
            "unknown model name", "unknown file name")


def _refusal(prefix, text):
    message = prefix + text
    if prefix == "Interp - " and text in _MISSING:
        return KeyError(message)
    return ValueError(message)


def settle(engine, errors=("Interp - ", "Syntax - "), evaluation=()):
    """Reads what the engine wrote: the first message with a prefix in
    `errors` is raised as KeyError or ValueError, one in `evaluation` as
    EvaluationError; the others become KavWarning. Returns the lines."""
    out = engine.take_output()
    failure = None
    for prefix, text in out["messages"]:
        if failure is None and prefix in errors:
            failure = _refusal(prefix, text)
        elif failure is None and prefix in evaluation:
            failure = EvaluationError(prefix + text)
        elif failure is None:
            warnings.warn(prefix + text, KavWarning, stacklevel=3)
    if failure is not None:
        raise failure
    return out["lines"]


def convert(values, dtype):
    """An engine array (80-bit reals) as `dtype`; a 0-d array as a scalar."""
    if values is None:
        return None
    array = np.asarray(values)
    if array.dtype.kind == "f":
        array = array.astype(dtype, copy=False)
    return array[()] if array.ndim == 0 else array


def check_dtype(dtype):
    dtype = np.dtype(dtype)
    if dtype not in (np.dtype(np.float64), np.dtype(np.longdouble)):
        raise TypeError(f"dtype must be numpy.float64 or numpy.longdouble, not {dtype}")
    return dtype.type


def check_count(name, value, least):
    """A whole number >= least, for a count the engine takes as 32 bits."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    if value < least:
        raise ValueError(f"{name} must be at least {least}, not {value}")
    if value > 2147483647:
        raise ValueError(f"{name} must be at most 2147483647, not {value}")
    return int(value)
