#!/usr/bin/python3
"""The viability model's Monte Carlo run, vectorised with numpy: the peer of
«montecarlo T M» on bench/peers/make_models.py's viability.kav. One
Poisson(n f) draw per trajectory for the births (where the exact mode makes
n draws of Poisson(f)), binomial survivals; extinction counts, the time
course every k steps and the final means, as the report has them.

  viability.py [T [M]]      prints the figures and the processor seconds it computed
"""
import sys
import time

import numpy as np

FEC, S0, S1, S2 = 2.0, 0.4, 0.5, 0.6
START = (80, 32, 40)


def course_interval(steps):
    for limit, k in ((50, 1), (500, 10), (5000, 100), (50000, 1000)):
        if steps <= limit:
            return k
    return steps // 100


def run(steps, trajectories, seed=1618, extinction=1.0):
    rng = np.random.default_rng(seed)
    juv = np.full(trajectories, START[0], dtype=np.int64)
    sub = np.full(trajectories, START[1], dtype=np.int64)
    adult = np.full(trajectories, START[2], dtype=np.int64)
    extinct = np.zeros(trajectories, dtype=bool)
    k = course_interval(steps)
    course = []
    for i in range(1, steps + 1):
        new_juv = rng.poisson(adult * FEC)
        new_sub = rng.binomial(juv, S0)
        new_adult = rng.binomial(sub, S1) + rng.binomial(adult, S2)
        juv, sub, adult = new_juv, new_sub, new_adult
        pop = juv + sub + adult
        extinct |= (pop < extinction) | (pop == 0)
        if i % k == 0:
            course.append((i, extinct.mean(), pop.mean(), pop.std() / np.sqrt(trajectories)))
    final = (juv + sub + adult).astype(float)
    return extinct.mean(), final.mean(), course


def main():
    steps = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    trajectories = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    start = time.process_time()
    p_ext, mean, course = run(steps, trajectories)
    seconds = time.process_time() - start
    print(f"Probability of extinction: {p_ext:.4f}  mean final pop: {mean:.2f}  samples: {len(course)}")
    print(f"seconds {seconds:.4f}")


if __name__ == "__main__":
    main()
