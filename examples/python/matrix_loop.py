"""A loop over matrices given as numpy arrays: lambda and the net
reproductive rate of a family of two-stage matrices."""
import numpy as np

import kav

survival = np.array([[0.0, 0.0], [0.3, 0.7]])
for fertility in (0.5, 1.0, 1.5, 2.0):
    F = np.array([[0.0, fertility], [0.0, 0.0]])
    model = kav.Model.from_matrix(survival, reproduction=F, names=["juv", "ad"])
    p = model.properties()
    print(f"F = {fertility:.1f}: lambda = {p.lambda_:.4f}  R0 = {p.demography['r0']:.4f}")
