"""Monte Carlo runs in parts: part k of n computes the k-th share of the
trajectories anywhere (another process, machine or Dask worker), and merge
puts the parts together into the CarloResult of the run made whole, figure
for figure."""
import numpy as np

from . import _kav
from ._output import check_dtype, settle
from ._results import CarloResult


class CarloPart:
    """One part of a Monte Carlo run (Model.monte_carlo(..., part=(k, n))).
    It holds the bytes of a part file (the model text and the run's
    arguments travel with it), pickles as bytes, and can be written to a
    file and read back (data, from_bytes)."""

    def __init__(self, data):
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError(f"a part is bytes, not {type(data).__name__}")
        self.data = bytes(data)
        self.model_text, self.part, self.parts = _kav.part_model_text(self.data)

    @classmethod
    def from_bytes(cls, data):
        return cls(data)

    def __repr__(self):
        return f"CarloPart(part {self.part} of {self.parts}, {len(self.data)} bytes)"


def merge(parts, model=None, dtype=np.float64):
    """The CarloResult of the run that `parts` (CarloPart objects or their
    bytes, parts 1..n each once, in any order) were made of. The figures are
    those of the run made in one process. The report is written for `model`
    when given, else for the model compiled again from the parts' text.
    Raises ValueError naming the part and what is wrong (missing,
    duplicated, damaged, or of another run)."""
    dtype = check_dtype(dtype)
    data = [p.data if isinstance(p, CarloPart) else CarloPart(p).data for p in parts]
    if not data:
        raise ValueError("no parts to merge")
    if model is None:
        from ._model import Model
        model = Model.from_string(CarloPart(data[0]).model_text)
    raw = model._engine.monte_carlo_merge(data)
    settle(model._engine)
    if not raw:
        raise ValueError("the parts hold no such Monte Carlo run for this model")
    return CarloResult.from_engine(raw, dtype)
