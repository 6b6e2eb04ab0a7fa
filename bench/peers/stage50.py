#!/usr/bin/python3
"""The 50-class stage model's Monte Carlo run, vectorised with numpy: the
peer of «montecarlo T M» on bench/peers/make_models.py's stage50.kav.
Each step, per class, survivors ~ Binomial(n, surv), of which growers ~
Binomial(survivors, grow) move to the next class; births ~
Poisson(fec x adults of classes 30..50).

  stage50.py [T [M]]      prints the figures and the processor seconds it computed
"""
import sys
import time

import numpy as np

STAGES, SURV, GROW, FEC, FIRST_ADULT, START = 50, 0.95, 0.5, 0.12, 30, 20


def run(steps, trajectories, seed=1618, extinction=1.0):
    rng = np.random.default_rng(seed)
    n = np.full((STAGES, trajectories), START, dtype=np.int64)
    survivors = rng.binomial(n, SURV)
    growers = rng.binomial(survivors, GROW)
    growers[-1] = 0
    adults = n[FIRST_ADULT - 1:].sum(axis=0)
    extinct = np.zeros(trajectories, dtype=bool)
    for _ in range(steps):
        new = survivors - growers
        new[1:] += growers[:-1]
        new[0] += rng.poisson(adults * FEC)
        n = new
        survivors = rng.binomial(n, SURV)
        growers = rng.binomial(survivors, GROW)
        growers[-1] = 0
        adults = n[FIRST_ADULT - 1:].sum(axis=0)
        pop = n.sum(axis=0)
        extinct |= (pop < extinction) | (pop == 0)
    return extinct.mean(), n.sum(axis=0).mean()


def main():
    steps = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    trajectories = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    start = time.process_time()
    p_ext, mean = run(steps, trajectories)
    seconds = time.process_time() - start
    print(f"Probability of extinction: {p_ext:.4f}  mean final pop: {mean:.2f}")
    print(f"seconds {seconds:.4f}")


if __name__ == "__main__":
    main()
