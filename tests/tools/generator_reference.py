#!/usr/bin/env python3
"""Reference values for the model generator's tests, written independently
of the C++ code from the description of the algorithm: the subtractive
generator's integers after reseeding, and the first draws of several
variates (in double precision; the tests compare with a tolerance, and the
integer-valued variates exactly). Run it and paste its output into
tests/jmath_random_test.cpp."""
import math

BIG = 1000000000
SEED_OFFSET = 161803398


def c_mod(a, b):
    """Remainder with the sign of the dividend."""
    r = abs(a) % b
    return -r if a < 0 else r


class Generator:
    def __init__(self, seed):
        self.ma = [0] * 56
        idum = -seed
        mj = c_mod(idum + SEED_OFFSET, BIG)
        self.ma[55] = mj
        mk = 1
        for i in range(1, 55):
            ii = (21 * i) % 55
            self.ma[ii] = mk
            mk = mj - mk
            if mk < 0:
                mk += BIG
            mj = self.ma[ii]
        for _ in range(4):
            for i in range(1, 56):
                self.ma[i] -= self.ma[1 + (i + 30) % 55]
                if self.ma[i] < 0:
                    self.ma[i] += BIG
        self.inext = 0
        self.inextp = 31
        self.gauss_cached = None
        self.integer()  # the draw thrown away after seeding

    def integer(self):
        self.inext = 1 if self.inext == 55 else self.inext + 1
        self.inextp = 1 if self.inextp == 55 else self.inextp + 1
        mj = self.ma[self.inext] - self.ma[self.inextp]
        if mj < 0:
            mj += BIG
        self.ma[self.inext] = mj
        return mj

    def u(self):
        return self.integer() * 1e-9

    def gauss(self):
        if self.gauss_cached is not None:
            v, self.gauss_cached = self.gauss_cached, None
            return v
        while True:
            x1 = 2 * self.u() - 1
            x2 = 2 * self.u() - 1
            r = x1 * x1 + x2 * x2
            if r < 1:
                break
        fac = math.sqrt(-2 * math.log(r) / r)
        self.gauss_cached = x1 * fac
        return x2 * fac

    def gamma(self, a):
        if a > 1:
            am = a - 1
            s = math.sqrt(2 * am + 1)
            while True:
                while True:
                    x1 = 2 * self.u() - 1
                    x2 = 2 * self.u() - 1
                    if x1 * x1 + x2 * x2 <= 1:
                        break
                y = x2 / x1
                x = s * y + am
                if x <= 0:
                    continue
                w = am * math.log(x / am) - s * y
                h = (1 + y * y) * math.exp(w) if w > -500 else 0
                if self.u() <= h:
                    return x
        q = math.e / (a + math.e)
        while True:
            u1 = self.u()
            u2 = self.u()
            if q > u1:
                x = math.exp(math.log(u2) / a)
                c = math.exp(-x)
            else:
                x = 1 - math.log(u2)
                c = math.exp((a - 1) * math.log(x))
            if c > self.u():
                return x

    def poisson(self, f):
        if f < 12:
            g = math.exp(-f)
            t, k = 1.0, -1
            while True:
                t *= self.u()
                k += 1
                if not t > g:
                    return k
        sq = math.sqrt(2 * f)
        alxm = math.log(f)
        g = f * alxm - ln_gamma(f + 1)
        while True:
            while True:
                a = math.pi * self.u()
                y = math.sin(a) / math.cos(a)
                em = sq * y + f
                if not em < 0:
                    break
            em = math.trunc(em)
            z = em * alxm - ln_gamma(em + 1) - g
            t = 0.9 * (1 + y * y) * math.exp(z) if z > -500 else 0
            if self.u() <= t:
                return em

    def binomial(self, n, p):
        pp = p if p <= 0.5 else 1 - p
        if n < 25:
            k = sum(1 for _ in range(n) if self.u() < pp)
        else:
            am = n * pp
            if am < 1:
                g = math.exp(-am)
                t, j = 1.0, -1
                while True:
                    t *= self.u()
                    j += 1
                    if t < g or j == n:
                        break
                k = j
            else:
                en = n
                oldg = ln_gamma(en + 1)
                pc = 1 - pp
                plog = math.log(pp)
                pclog = math.log(pc)
                sq = math.sqrt(2 * am * pc)
                while True:
                    angle = math.pi * self.u()
                    y = 1.0 if angle == math.pi / 2 else math.sin(angle) / math.cos(angle)
                    em = sq * y + am
                    if em < 0 or em >= en + 1:
                        continue
                    em = math.trunc(em)
                    z = (oldg - ln_gamma(em + 1) - ln_gamma(en - em + 1)
                         + em * plog + (en - em) * pclog)
                    t = 1.2 * sq * (1 + y * y) * math.exp(z) if z > -500 else 0
                    if self.u() <= t:
                        break
                k = em
        return k if pp == p else n - k

    def table(self, p):
        u = self.u()
        cum = 0.0
        for i, pi in enumerate(p):
            cum += pi
            if (pi != 0 and u <= cum) or cum > 1:
                return i
        return len(p)


def ln_gamma(x):
    y = x - 1
    tmp = y + 5.5
    ser = (1 + 76.18009173 / (y + 1) - 86.50532033 / (y + 2) + 24.01409822 / (y + 3)
           - 1.231739516 / (y + 4) + 0.00120858003 / (y + 5) - 0.00000536382 / (y + 6))
    return (y + 0.5) * math.log(tmp) - tmp + math.log(2.50662827465 * ser)


def show(title, values, fmt):
    print(f"// {title}")
    print("    " + ", ".join(fmt(v) for v in values))


def main():
    g = Generator(1618)
    show("integers after reseed(1618)", [g.integer() for _ in range(12)], str)
    g = Generator(1618)
    for _ in range(200):
        g.integer()
    show("integers 201..206 after reseed(1618)", [g.integer() for _ in range(6)], str)
    g = Generator(1)
    show("integers after reseed(1)", [g.integer() for _ in range(4)], str)
    g = Generator(-7)
    show("integers after reseed(-7)", [g.integer() for _ in range(4)], str)
    g = Generator(161803398)
    show("integers after reseed(161803398)", [g.integer() for _ in range(4)], str)

    real = lambda v: repr(float(v)) + "L"
    cases = [
        ("gauss", lambda g: g.gauss(), real),
        ("gamma 2.5", lambda g: g.gamma(2.5), real),
        ("gamma 0.5", lambda g: g.gamma(0.5), real),
        ("poisson 3", lambda g: g.poisson(3), str),
        ("poisson 40", lambda g: g.poisson(40), str),
        ("binomial 10 0.8", lambda g: g.binomial(10, 0.8), str),
        ("binomial 100 0.005", lambda g: g.binomial(100, 0.005), str),
        ("binomial 1000 0.3", lambda g: g.binomial(1000, 0.3), str),
        ("binomial 1000 0.7", lambda g: g.binomial(1000, 0.7), str),
        ("table 0.1 0.2 0.3", lambda g: g.table([0.1, 0.2, 0.3]), str),
    ]
    for title, draw, fmt in cases:
        g = Generator(1618)
        show(f"{title}, 8 draws after reseed(1618)", [draw(g) for _ in range(8)], fmt)


if __name__ == "__main__":
    main()
