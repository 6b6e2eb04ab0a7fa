"""Monte Carlo runs in parts: merged parts give the whole run's result,
figure for figure, whatever the number of parts and their order; parts
pickle; a merge refuses what is not a whole set of parts of one run."""
import pickle
import random

import numpy as np
import pytest

import kav

from conftest import SOURCE


def figures(result):
    """Every figure of a result, with 80-bit values kept."""
    return (repr([m.to_dict() for m in result.models]), result.course.to_csv(), result.final_values.to_csv())


@pytest.fixture(scope="module")
def pva():
    return kav.Model.from_file(SOURCE / "examples" / "pva.kav")


@pytest.mark.parametrize("n", [1, 2, 3, 7])
def test_merged_parts_are_the_whole_run(pva, n):
    whole = pva.monte_carlo(40, 500, 20, 150, seed=3, dtype=np.longdouble)
    parts = [pva.monte_carlo(40, 500, 20, 150, seed=3, part=(k, n)) for k in range(1, n + 1)]
    random.Random(n).shuffle(parts)
    merged = kav.merge(parts, dtype=np.longdouble)
    assert figures(merged) == figures(whole)
    # Into the same model too, as bytes after a pickle round trip.
    again = kav.merge([pickle.loads(pickle.dumps(p)).data for p in parts], model=pva, dtype=np.longdouble)
    assert figures(again) == figures(whole)


def test_a_part_says_which_it_is(pva):
    part = pva.monte_carlo(10, 100, part=(2, 3))
    assert (part.part, part.parts) == (2, 3)
    assert "part 2 of 3" in repr(part)


@pytest.mark.parametrize("part, error", [((0, 3), ValueError), ((4, 3), ValueError), ((1, 0), ValueError),
                                         (3, TypeError), ((1, 2, 3), TypeError)])
def test_a_part_number_out_of_range_is_refused(pva, part, error):
    with pytest.raises(error):
        pva.monte_carlo(10, 100, part=part)


def test_a_merge_refuses_what_is_not_a_whole_set(pva):
    parts = [pva.monte_carlo(10, 200, seed=5, part=(k, 3)) for k in (1, 2, 3)]
    with pytest.raises(ValueError, match="part 2 of 3 is missing"):
        kav.merge([parts[0], parts[2]])
    with pytest.raises(ValueError, match=r"part 2 of 3 again"):
        kav.merge(parts + [parts[1]])
    damaged = bytearray(parts[1].data)
    damaged[len(damaged) // 2] ^= 1
    with pytest.raises(ValueError, match="checksum does not match"):
        kav.merge([parts[0], bytes(damaged), parts[2]])
    with pytest.raises(ValueError, match="truncated"):
        kav.merge([parts[0], parts[1].data[:100], parts[2]])
    other = pva.monte_carlo(10, 200, seed=6, part=(2, 3))
    with pytest.raises(ValueError, match="another seed"):
        kav.merge([parts[0], other, parts[2]])
    longer = pva.monte_carlo(11, 200, seed=5, part=(2, 3))
    with pytest.raises(ValueError, match="holds another Monte Carlo run"):
        kav.merge([parts[0], longer, parts[2]])
