"""The properties and sensitivities of the passerine Leslie model, and how
lambda answers to first-year survival."""
import pathlib

import numpy as np

import kav

HERE = pathlib.Path(__file__).resolve().parent
model = kav.Model.from_file(HERE.parent / "leslie.kav")

p = model.properties()
print(f"lambda = {p.lambda_:.6f}, r = {p.r:.4f}, damping ratio = {p.damping_ratio:.4f}")
print("stable age distribution:", np.round(p.w, 4))
print("reproductive values:   ", np.round(p.v, 4))
print(p.demography["r0"], "offspring per newborn over a lifetime (R0)")

s = model.sensitivities()
print("elasticities:\n", np.round(s.elasticities, 4))
print("d lambda / d s0 =", round(float(model.sensitivities(variable="s0").total), 4))

for s0 in (0.3, 0.35, 0.4, 0.45):
    model["s0"] = s0
    print(f"s0 = {s0:.2f}: lambda = {model.properties().lambda_:.4f}")
