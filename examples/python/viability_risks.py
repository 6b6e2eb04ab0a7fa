"""The viability figures of a Monte Carlo run of examples/pva.kav: the
extinction probability with its Wilson interval, the expected minimum
abundance, the quasi-extinction risk curves and the cumulative extinction
curve, from the records the run kept (no second run)."""
import pathlib
import sys

import kav

HERE = pathlib.Path(__file__).resolve().parent
model = kav.Model.from_file(HERE.parent / "pva.kav")

# A quasi-extinction threshold just below the starting 35 individuals.
result = model.monte_carlo(50, 500, extinction=34, seed=1)
viability = result.viability(10)
pop = viability.models[0]
e = pop.extinction
print(f"P(extinction) = {e['p']:.4f} [{e['low']:.4f}, {e['high']:.4f}] ({e['count']} of {e['total']})")
print(f"expected minimum abundance = {pop.minimum_mean:.4f} [SE {pop.minimum_se:.4f}]")
print("quantiles of the minimum:", pop.minimum_quantiles.round(2).to_dict())
print("time to quasi-extinction, quartiles:", pop.passage_quartiles)
print(pop.risks[["interval_risk", "interval_risk_low", "interval_risk_high", "terminal_risk"]])
print(pop.cumulative.tail())

if len(sys.argv) > 1:
    ax = viability.plot()
    ax.figure.savefig(sys.argv[1])
    print("picture in", sys.argv[1])
