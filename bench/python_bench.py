"""The Python package against kavc: the same work timed both ways (in
processor time), the ratios printed (Python / kavc; under 1.05 is the target for runs and
Monte Carlo runs, under 2 for a small analysis).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py build/console/kavc [--quick]

kavc's time includes its start-up and the compilation of the model, which a
few milliseconds against seconds of work leave out of the picture; the
per-call time of prop is taken as the difference between files of many
and of no prop commands."""
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

import kav

SOURCE = pathlib.Path(__file__).resolve().parents[1]
PVA = SOURCE / "examples" / "pva.kav"
LESLIE = SOURCE / "examples" / "leslie.kav"


def best_of(repeats, work):
    """The least wall time of `repeats` runs of work."""
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        work()
        times.append(time.perf_counter() - started)
    return min(times)


def cpu_of(repeats, work):
    """The least processor time (this process's and its children's) of
    `repeats` runs of work: on a machine shared with other work, wall time
    measures the others as much as this."""
    times = []
    for _ in range(repeats):
        before = os.times()
        work()
        after = os.times()
        times.append(sum(after[:4]) - sum(before[:4]))
    return min(times)


def kavc_time(kavc, model, commands, repeats):
    with tempfile.TemporaryDirectory() as folder:
        cmd = pathlib.Path(folder) / "bench.cmd"
        cmd.write_text("\n".join(commands) + "\n")
        out = pathlib.Path(folder) / "out.txt"
        return cpu_of(repeats, lambda: subprocess.run([kavc, str(model), str(cmd), str(out)], check=True,
                                                      stdout=subprocess.DEVNULL))


def report(name, python, kavc):
    print(f"{name:<40} processor time: python {python:9.4f} s   kavc {kavc:9.4f} s   ratio {python / kavc:6.3f}")


def main():
    kavc = sys.argv[1]
    quick = "--quick" in sys.argv
    steps = 10 ** 5 if quick else 10 ** 6
    repeats = 1 if quick else 3

    m = kav.Model.from_file(PVA)
    python = cpu_of(repeats, lambda: (m.reset(seed=1), m.run(steps, every=steps)))
    report(f"run {steps} of pva.kav", python, kavc_time(kavc, PVA, ["init 1", f"run {steps} {steps}"], repeats))

    trajectories = 200 if quick else 2000
    python = cpu_of(repeats, lambda: m.monte_carlo(100, trajectories, threads=2, seed=1))
    report(f"montecarlo 100 {trajectories}, 2 threads", python, kavc_time_threads(kavc, trajectories, repeats))

    leslie = kav.Model.from_file(LESLIE)
    calls = 2000
    python = cpu_of(repeats, lambda: [leslie.properties() for _ in range(calls)]) / calls
    with_props = kavc_time(kavc, LESLIE, ["prop"] * calls, repeats)
    without = kavc_time(kavc, LESLIE, [], repeats)
    kavc_per_call = max(with_props - without, 1e-9) / calls
    report("properties of a 3x3 matrix, per call", python, kavc_per_call)
    print(f"{'':<40} python-side overhead about {(python - kavc_per_call) * 1e6:.0f} us per call")

    models = [kav.Model.from_file(PVA) for _ in range(2)]

    def work(model):
        model.reset(seed=1)
        model.run(steps // 2, every=steps)

    sequential = best_of(repeats, lambda: [work(model) for model in models])

    def together():
        threads = [threading.Thread(target=work, args=(model,)) for model in models]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    parallel = best_of(repeats, together)
    print(f"{'two models on two threads (wall time)':<40} one after the other {sequential:.3f} s, at once {parallel:.3f} s,"
          f" speed-up {sequential / parallel:.2f}")


def kavc_time_threads(kavc, trajectories, repeats):
    with tempfile.TemporaryDirectory() as folder:
        cmd = pathlib.Path(folder) / "bench.cmd"
        cmd.write_text(f"init 1\nmontecarlo 100 {trajectories}\n")
        out = pathlib.Path(folder) / "out.txt"
        return cpu_of(repeats, lambda: subprocess.run([kavc, "--threads", "2", str(PVA), str(cmd), str(out)],
                                                      check=True, stdout=subprocess.DEVNULL))


if __name__ == "__main__":
    main()
