"""A Monte Carlo run of examples/pva.kav in parts on a Dask cluster: each
task runs its share of the trajectories (part=(k, n)) in a worker process,
kav.merge puts the parts together in any order, and the merged result is
checked against a run of the whole in this process, figure by figure."""
import dataclasses
import math
import pathlib
import random

import numpy as np
import pandas as pd
from dask.distributed import Client, LocalCluster

import kav

MODEL = pathlib.Path(__file__).resolve().parent.parent / "pva.kav"
# Quasi-extinct below 34 individuals (35 at the start), escaped above 150.
RUN = dict(T=50, M=2000, extinction=34, escape=150, seed=1)
PARTS = 6


def run_part(k, n):
    """Part k of n, in a worker: the model is compiled there (a part, not
    a model, travels back)."""
    model = kav.Model.from_file(MODEL)
    return model.monte_carlo(**RUN, threads=1, part=(k, n))


def differences(a, b, where="result"):
    """Where a and b differ: every number must be the same float."""
    if isinstance(a, pd.DataFrame):
        return [] if a.equals(b) else [where]
    if isinstance(a, np.ndarray):
        same = a.shape == b.shape and np.array_equal(a, b, equal_nan=True)
        return [] if same else [where]
    if dataclasses.is_dataclass(a):
        return [d for f in dataclasses.fields(a)
                for d in differences(getattr(a, f.name), getattr(b, f.name), f"{where}.{f.name}")]
    if isinstance(a, list):
        if len(a) != len(b):
            return [where]
        return [d for i, (x, y) in enumerate(zip(a, b)) for d in differences(x, y, f"{where}[{i}]")]
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return []
    return [] if a == b else [where]


def main():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        futures = [client.submit(run_part, k, PARTS) for k in range(1, PARTS + 1)]
        parts = client.gather(futures)
    random.Random(7).shuffle(parts)  # the merge takes the parts in any order
    merged = kav.merge(parts)

    whole = kav.Model.from_file(MODEL).monte_carlo(**RUN)
    wrong = differences(merged, whole)
    if wrong:
        raise SystemExit("the merged run differs from the whole run in " + ", ".join(wrong))

    pop = merged.models[0]
    print(f"{PARTS} parts of {RUN['M']} trajectories on 2 Dask workers, merged:")
    print(f"  P(extinction by t = {RUN['T']}) = {pop.extinction_probability:.4f}")
    print(f"  P(escape) = {pop.escape_probability:.4f}")
    print(f"  stochastic growth rate = {pop.stochastic_rate:.6f}")
    print("every figure equals the one-process run's")


if __name__ == "__main__":
    main()
