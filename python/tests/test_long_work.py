"""Long work: Ctrl-C breaks it and leaves the model usable, the progress
callback is called a few times a second, and two models run at once on
two threads with the same figures as one after the other."""
import os
import signal
import threading
import time

import numpy as np
import pytest

import kav
from conftest import SOURCE

PVA = SOURCE / "examples" / "pva.kav"


def _interrupt_once_started(timers):
    """A progress callback that, once the work has really started, has SIGINT
    sent to the process a little later (as Ctrl-C would): on a loaded machine
    a timer started before the call could fire before the work begins."""
    def progress(done, total, unit):
        if not timers:
            timer = threading.Timer(0.1, os.kill, (os.getpid(), signal.SIGINT))
            timers.append(timer)
            timer.start()
    return progress


@pytest.mark.parametrize("work", ["run", "monte_carlo"])
def test_ctrl_c_breaks_long_work_and_leaves_the_model_usable(work):
    m = kav.Model.from_file(PVA)
    timers = []
    progress = _interrupt_once_started(timers)
    with pytest.raises(KeyboardInterrupt):
        if work == "run":
            m.run(10 ** 9, every=1000, progress=progress)
        else:
            m.monte_carlo(1000, 10 ** 7, threads=2, progress=progress)
    timers[0].join()
    m.reset(seed=3)
    first = m.run(10)
    m.reset(seed=3)
    np.testing.assert_array_equal(m.run(10).to_numpy(), first.to_numpy())
    assert m.monte_carlo(10, 20).models[0].alive >= 0


def test_progress_is_called_a_few_times_a_second():
    m = kav.Model.from_file(PVA)
    calls = []
    started = time.monotonic()

    def progress(done, total, unit):
        calls.append((done, total, unit))
        if time.monotonic() - started > 1.5:
            raise StopIteration

    with pytest.raises(StopIteration):
        m.run(10 ** 9, every=10 ** 6, progress=progress)
    elapsed = time.monotonic() - started
    assert 1 <= len(calls) <= 5 * elapsed + 1
    assert all(total == 10 ** 9 and unit == "time_steps" for _, total, unit in calls)
    assert [done for done, _, _ in calls] == sorted(done for done, _, _ in calls)


def test_an_exception_in_progress_stops_the_work():
    m = kav.Model.from_file(PVA)

    def give_up(done, total, unit):
        raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        m.run(10 ** 9, progress=give_up)
    assert m.run(2).shape == (3, 2)


def _carlo(seed):
    m = kav.Model.from_file(PVA)
    return m.monte_carlo(200, 400, extinction=1, seed=seed, threads=1, dtype=np.longdouble)


def test_two_threads_give_the_figures_of_one_after_the_other():
    sequential = [_carlo(seed) for seed in (5, 6)]
    results = [None, None]

    def work(k):
        results[k] = _carlo(5 + k)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for alone, together in zip(sequential, results):
        for a, b in zip(alone.models[0].to_dict().values(), together.models[0].to_dict().values()):
            np.testing.assert_array_equal(a, b)
        assert alone.course.equals(together.course)


def test_reading_a_model_while_it_runs_on_another_thread_waits_for_the_run():
    m = kav.Model.from_file(PVA)
    worker = threading.Thread(target=m.run, args=(20000,), kwargs={"every": 20000})
    worker.start()
    time.sleep(0.05)
    t = m.time
    worker.join()
    assert t in (0, 20000)
    assert m.time == 20000
