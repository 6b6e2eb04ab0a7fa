"""Checks kavc's model files of a COMPADRE / COMADRE flat table: each
compiles, `prop` on it shows the lambda, R0 and mean generation length T of
the descriptors table (to the digits it prints), every matrix flagged with
mixed entries has them written with their reproduction part (a#r) in its
file, and an existing file is kept unless --force.

usage: compadre_models_check.py KAVC TABLE.csv WORKDIR
"""
import os
import re
import shutil
import subprocess
import sys

import pandas as pd


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def shown_as(text, value):
    """Whether prop's 4-decimal text shows value (beyond 15 digits the
    table's 17-digit text and prop's 80-bit digits part)."""
    return text == f"{value:.4f}" or abs(float(text) - value) <= 1e-14 * abs(value)


def main():
    kavc, table, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    models = os.path.join(work, "models")
    out = os.path.join(work, "t.csv")
    done = run([kavc, "--compadre", table, "--models", models, "--table", out])
    assert done.returncode == 0, done.stdout + done.stderr
    descriptors = pd.read_csv(out, dtype={"MatrixID": str}).set_index("MatrixID")
    commands = os.path.join(work, "prop.cmd")
    with open(commands, "w") as f:
        f.write("prop\nquit\n")
    failures = 0
    mixed = 0
    files = sorted(os.listdir(models))
    for name in files:
        ident = name[: -len(".kav")]
        said = run([kavc, os.path.join(models, name), commands]).stdout
        row = descriptors.loc[ident]
        flagged = isinstance(row["flags"], str) and "mixed entries" in row["flags"]
        if flagged and "indivisible split" not in row["flags"]:
            with open(os.path.join(models, name)) as f:
                parts = re.findall(r"[0-9.]#[0-9.]", f.read())
            mixed += 1
            if not parts:
                failures += 1
                print(f"{name}: mixed entries without their part")
        if "has been compiled" not in said:
            failures += 1
            print(f"{name} does not compile:\n{said}")
            continue
        lam = re.search(r"Growth rate lambda = (\S+)", said)
        if not pd.isna(row["lambda"]) and (lam is None or lam.group(1) != f"{row['lambda']:.6f}"):
            failures += 1
            print(f"{name}: prop lambda {lam and lam.group(1)}, table {row['lambda']}")
        r0 = re.search(r"Net reproductive rate R0 = (\S+)", said)
        if pd.isna(row["R0"]) != (r0 is None) or (r0 is not None and r0.group(1) != f"{row['R0']:.4f}"):
            failures += 1
            print(f"{name}: prop R0 {r0 and r0.group(1)}, table {row['R0']} ({row['notes']})")
        t = re.search(r"Mean generation length T(?:bar)?\s*=\s*(\S+)", said)
        if not pd.isna(row["T"]) and (t is None or not shown_as(t.group(1), row["T"])):
            failures += 1
            print(f"{name}: prop T {t and t.group(1)}, table {row['T']}")
    # An existing file is kept without --force, replaced with it.
    victim = os.path.join(models, files[0])
    with open(victim, "w") as f:
        f.write("mine\n")
    again = run([kavc, "--compadre", table, "--models", models])
    if again.returncode != 1 or "exists (--force replaces it)" not in again.stdout or open(victim).read() != "mine\n":
        failures += 1
        print("an existing model file was not kept:", again.returncode, again.stdout[-300:])
    forced = run([kavc, "--compadre", table, "--models", models, "--force"])
    if forced.returncode != 0 or open(victim).read() == "mine\n":
        failures += 1
        print("--force did not replace the file:", forced.returncode)
    print(f"{len(files)} model files checked ({mixed} with mixed entries), {failures} problems")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
