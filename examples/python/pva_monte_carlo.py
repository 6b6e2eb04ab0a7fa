"""A population viability analysis of examples/pva.kav: a run, a Monte
Carlo run with its extinction risk, and the mean course with its SE band."""
import pathlib
import sys

import kav

HERE = pathlib.Path(__file__).resolve().parent
model = kav.Model.from_file(HERE.parent / "pva.kav")

course = model.run(20, every=5)
print(course)

result = model.monte_carlo(50, 500, extinction=1, seed=1)
pop = result.models[0]
print(f"P(extinction by t = 50) = {pop.extinction_probability:.4f}")
print(f"stochastic growth rate = {pop.stochastic_rate:.6f}")
print(result.course.tail())

if len(sys.argv) > 1:
    ax = result.plot()
    ax.figure.savefig(sys.argv[1])
    print("picture in", sys.argv[1])
