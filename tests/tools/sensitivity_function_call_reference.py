#!/usr/bin/env python3
"""Expected output of tests/golden/analysis_sensitivity_function_call.

A = [[0, g(f)], [0.5, 0.8]] with g(x) = 2x and f = 0.6. lambda is the
positive root of l^2 - 0.8 l - 0.6 = 0; w and v solve (A - l I) w = 0 and
v (A - l I) = 0, both scaled to sum 1. The derivative of g(f) cannot be
formed, so the variable forms stop after the lambda line with the
evaluator's message.
"""
import math
import sys

lam = (0.8 + math.sqrt(3.04)) / 2
A = [[0, 1.2], [0.5, 0.8]]
w = [1.2, lam]
w = [x / sum(w) for x in w]
v = [0.5, lam]
v = [x / sum(v) for x in v]
vw = sum(a * b for a, b in zip(v, w))
S = [[v[i] * w[j] / vw for j in range(2)] for i in range(2)]
E = [[A[i][j] * S[i][j] / lam for j in range(2)] for i in range(2)]
var = sum(S[i][j] ** 2 for i in range(2) for j in range(2))
cv = math.sqrt(sum(E[i][j] ** 2 for i in range(2) for j in range(2)))

out = ["       KAV", "Kavrenna", "", "-> file model.kav has been compiled"]
err = "Error: Eval - differentiation of functions not implemented"
for command in ["sens a f", "sens f"]:
    out += ["> " + command, "Matrix a", "lambda = %.6f" % lam, err]
out += ["> sens a", "Matrix a", "lambda = %.6f" % lam,
        "Assuming a same variance v on matrix entries:", "  Var(lambda) =  %.4f*v" % var,
        "Assuming a same coeff. of variation c on matrix entries:", "   CV(lambda) =  %.4f*c" % cv,
        "Sensitivities:"]
out += ["".join("%10.4f" % x for x in row) for row in S]
out += ["Elasticities:"] + ["".join("%10.4f" % x for x in row) for row in E]
out += ["> quit"]
sys.stdout.write("\n".join(out) + "\n")
