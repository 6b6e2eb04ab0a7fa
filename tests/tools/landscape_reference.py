#!/usr/bin/python3
"""Independent figures for the fitness-landscape tests
(tests/jlandscape_test.cpp), with mpmath at 40 digits from the closed form
of the dominant eigenvalue of a 2x2 matrix [[x, 1], [c, 0]]:
lambda = (x + sqrt(x^2 + 4c)) / 2. The corner values, the levels spaced as the
axis ticks of [lambda min, lambda max], and for each level the number of
the 101 x values at which the level lies strictly between lambda at the
bottom and at the top edge (those are the x values that get a point).
Prints C++ initialisers that are pasted into the tests.

usage: landscape_reference.py
"""
import mpmath as mp

mp.mp.dps = 40


def ticks(hi, lo):
    """Axis ticks of [lo, hi], by the tick rule of the graph windows."""
    r = hi - lo
    p = 0
    if r >= 1:
        while r >= 1:
            r /= 10
            p += 1
        p -= 1
    else:
        while r <= 1:
            r *= 10
            p -= 1
    r = hi - lo
    c = mp.mpf(10) ** (p - 1)
    d = int(mp.floor(r / c))
    d = (d // 10) * 10 + 10
    step = c * 10 if d > 50 else c * 5 if d > 20 else c * 2
    first = int(lo / step) * step
    if first > lo:
        first -= step
    return step, first


def case(name, c_of_y, x0, y0, xr, yr):
    lam = lambda x, y: (x + mp.sqrt(x * x + 4 * c_of_y(y))) / 2  # noqa: E731
    l0 = lam(x0, y0)
    corners = [lam(xr[0], yr[0]), lam(xr[1], yr[0]), lam(xr[1], yr[1]), lam(xr[0], yr[1])]
    lmin, lmax = min(corners), max(corners)
    step, first = ticks(lmax, lmin)
    last = int(mp.floor((lmax - lmin) / step))
    first_level = 0 if lmin < l0 < lmax else 1
    values, counts, closest = [], [], mp.mpf(1)
    for j in range(first_level, last + 1):
        level = l0 if j == 0 else first + j * step
        n = 0
        for k in range(101):
            x = xr[0] + k * (xr[1] - xr[0]) / 100
            a, b = lam(x, yr[0]), lam(x, yr[1])
            if min(abs(a - level), abs(b - level)) < closest:
                closest, where = min(abs(a - level), abs(b - level)), (j, k, level)
            if min(a, b) < level < max(a, b):
                n += 1
        values.append(level)
        counts.append(n)
    # A level that an edge value meets exactly would make the count hang on
    # the last bit of the program's eigenvalues: the cases avoid it.
    assert closest > mp.mpf("1e-9"), (name, closest, where)
    print("// %s" % name)
    print("const landscape_reference %s = {%s, %s, %s, %d, %d, {%s}, {%s}};" % (
        name, mp.nstr(l0, 20) + "L", mp.nstr(lmin, 20) + "L", mp.nstr(lmax, 20) + "L",
        first_level, last, ", ".join(mp.nstr(v, 20) + "L" for v in values),
        ", ".join(str(n) for n in counts)))


def around(v):
    """The command's range for a current value v: v/2 to 3v/2."""
    return (v / 2, 3 * v / 2)


def main():
    # lambda rising in Y: c = y, with x0 = 1.07 and y0 = 2.13
    case("rising", lambda y: y, mp.mpf("1.07"), mp.mpf("2.13"), around(mp.mpf("1.07")), around(mp.mpf("2.13")))
    # lambda falling in Y: c = 3 - y, with x0 = 0.97 and y0 = 1.53
    case("falling", lambda y: 3 - y, mp.mpf("0.97"), mp.mpf("1.53"), around(mp.mpf("0.97")),
         around(mp.mpf("1.53")))


if __name__ == "__main__":
    main()
