#!/usr/bin/env python3
"""Independent reference for kavc's golden tests of runs and Monte Carlo runs.

Writes the expected output of the golden cases run_table, run_files,
run_param, carlo_report, carlo_blocks, carlo_unsound, cmd_checks and
view_listing from the algorithms,
without running kavc:
  - extended reals are emulated exactly: every +, -, *, / and sqrt is done
    on fractions and rounded to a 64-bit significand (ties to even), with
    the extended range: subnormals below 2^-16382 (down to 2^-16445),
    infinity from 2^16384 on, and NaN, held as Python floats;
    exp and ln are computed with 40 digits and then rounded;
  - printf's "%.Nf" is reproduced by exact rounding (ties to even);
  - the model generator is Knuth's subtractive generator as the model
    generator is documented, with binomial draws for n < 25.

Usage: kavc_reference.py CASE_DIR...   (writes CASE_DIR/expected.stdout and
the expected files of each known case; prints the name of each case written)
"""
import decimal
import math
import os
import sys
from fractions import Fraction as F

# ---- extended reals -------------------------------------------------------

MIN_NORMAL_EXP = -16382   # 2^-16382: the smallest normal extended real
SUBNORMAL_QUANTUM = F(1, 2 ** 16445)
INF, NAN = float('inf'), float('nan')

def is_special(x):
    """Infinities and NaN are held as Python floats, every finite value as a
    fraction."""
    return isinstance(x, float)

def rnd(x):
    """x rounded to the nearest 80-bit extended real (64-bit significand,
    exponent range of the extended format; infinite beyond it)."""
    if is_special(x):
        return x
    x = F(x)
    if x == 0:
        return F(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    # scale so that 2^63 <= m < 2^64
    while True:
        m = a * F(2) ** (63 - e)
        if m < 2 ** 63:
            e -= 1
        elif m >= 2 ** 64:
            e += 1
        else:
            break
    if e < MIN_NORMAL_EXP:
        # subnormal: a fixed quantum, fewer digits
        return sign * round(a / SUBNORMAL_QUANTUM) * SUBNORMAL_QUANTUM
    q = round(m)  # ties to even
    if q == 2 ** 64:
        q, e = 2 ** 63, e + 1
    if e > 16383:
        return sign * INF
    return sign * F(q) * F(2) ** (e - 63)

def is_subnormal(x):
    return not is_special(x) and x != 0 and abs(x) < F(2) ** MIN_NORMAL_EXP

def _proxy(x):
    """A finite operand beside an infinity or NaN: only its sign counts."""
    if is_special(x):
        return x
    return float((x > 0) - (x < 0))

def _special_op(op, a, b):
    r = op(_proxy(a), _proxy(b))
    return F(r) if math.isfinite(r) else r

def _op(op, a, b):
    if is_special(a) or is_special(b):
        return _special_op(op, a, b)
    return rnd(op(F(a), F(b)))

def add(a, b): return _op(lambda x, y: x + y, a, b)
def sub(a, b): return _op(lambda x, y: x - y, a, b)
def mul(a, b): return _op(lambda x, y: x * y, a, b)
def _divide(x, y):
    if y != 0:
        return x / y
    return NAN if x != x or x == 0 else math.copysign(INF, x) * math.copysign(1, y)

def div(a, b): return _op(_divide, a, b)

decimal.getcontext().prec = 40

def _dec(x):
    x = F(x)
    return decimal.Decimal(x.numerator) / decimal.Decimal(x.denominator)

def ld_exp(x): return math.exp(x) if is_special(x) else rnd(F(_dec(x).exp()))
def ld_ln(x): return math.log(x) if is_special(x) else rnd(F(_dec(x).ln()))
def ld_sqrt(x): return math.sqrt(x) if is_special(x) else rnd(F(_dec(x).sqrt()))
def ln0(x): return ld_ln(x) if x > 0 else F(0)

def number(text):
    """A number of the model language, read as the expression reader does."""
    whole, _, frac = text.partition('.')
    value = F(0)
    for d in whole:
        value = rnd(value * 10 + int(d))
    if frac:
        f = F(int(frac))
        for _ in frac:
            f = div(f, 10)
        value = add(value, f)
    return value

# ---- printf ---------------------------------------------------------------

def fixed(x, decimals):
    if is_special(x):
        return 'nan' if math.isnan(x) else ('inf' if x > 0 else '-inf')
    x = F(x)
    q = round(x * 10 ** decimals)  # ties to even, exact value
    sign = '-' if q < 0 or (q == 0 and x < 0) else ''
    q = abs(q)
    digits = str(q).rjust(decimals + 1, '0')
    if decimals == 0:
        return sign + digits
    return sign + digits[:-decimals] + '.' + digits[-decimals:]

def shortest(x):
    """"%.15Lg" of an exact value."""
    x = F(x)
    if x == 0:
        return '0'
    sign = '-' if x < 0 else ''
    a = abs(x)
    exp10 = math.floor(math.log10(a)) if a != 0 else 0
    # correct the estimate
    while a >= F(10) ** (exp10 + 1):
        exp10 += 1
    while a < F(10) ** exp10:
        exp10 -= 1
    q = round(a / F(10) ** (exp10 - 14))
    if q >= 10 ** 15:
        exp10 += 1
        q = round(a / F(10) ** (exp10 - 14))
    if exp10 < -4 or exp10 >= 15:
        digits = str(q).rstrip('0')
        mant = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '')
        return f"{sign}{mant}e{'+' if exp10 >= 0 else '-'}{abs(exp10):02d}"
    text = fixed(q * F(10) ** (exp10 - 14), max(0, 14 - exp10))
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return sign + text

def cell(x):
    """One value of kavc's text table: a blank and 9 characters."""
    if is_special(x):
        return ' ' + fixed(x, 0).rjust(9)
    x = F(x)
    a = abs(x)
    if a < 2147483647 and x.denominator == 1:
        d = 0
    elif a > 10:
        d = 1
    elif a > 1:
        d = 2
    elif a <= F(1, 10000):
        d = 9
    else:
        d = 4
    return ' ' + fixed(x, d).rjust(9)

# ---- the model generator --------------------------------------------------

class generator:
    MBIG = 1000000000
    SCALE = rnd(F(1, 10 ** 9))

    def __init__(self):
        self.ma = [0] * 56
        self.inext = self.inextp = 0

    def reseed(self, seed):
        ma = self.ma
        mj = (-seed + 161803398) % self.MBIG
        ma[55] = mj
        mk = 1
        for i in range(1, 55):
            ii = (21 * i) % 55
            ma[ii] = mk
            mk = mj - mk
            if mk < 0:
                mk += self.MBIG
            mj = ma[ii]
        for _ in range(4):
            for i in range(1, 56):
                ma[i] -= ma[1 + (i + 30) % 55]
                if ma[i] < 0:
                    ma[i] += self.MBIG
        self.inext, self.inextp = 0, 31
        self.uniform()

    def uniform(self):
        self.inext = 1 if self.inext == 55 else self.inext + 1
        self.inextp = 1 if self.inextp == 55 else self.inextp + 1
        mj = self.ma[self.inext] - self.ma[self.inextp]
        if mj < 0:
            mj += self.MBIG
        self.ma[self.inext] = mj
        return mul(mj, self.SCALE)

    def binomial(self, n, p):
        assert n < 25
        q = p if p <= F(1, 2) else sub(1, p)
        count = sum(1 for _ in range(n) if self.uniform() < q)
        return count if q == p else n - count

# ---- output helpers -------------------------------------------------------

class session:
    def __init__(self, model_file):
        self.lines = ['       KAV', 'Kavrenna', '',
                      f'-> file {model_file} has been compiled']

    def cmd(self, text):
        """The echo of a command-file line: lowered and trimmed."""
        self.lines.append('> ' + text.lower().strip())

    def out(self, text):
        self.lines.append(text)

    def text(self):
        return '\n'.join(self.lines) + '\n'

def growth_lines(s, name, pop, pop0, t, t0, start_pop):
    s.out(f'Model {name} -> pop = {fixed(pop, 1)}')
    if t > 0:
        s.out('  growth rate from [t = 0] -> ' + fixed(ld_exp(div(sub(ln0(pop), ln0(pop0)), t)), 6))
    else:
        s.out('  growth rate from [t = 0] -> -')
    if 0 < t0 < t:
        s.out(f'  growth rate from [t = {t0}] -> ' +
              fixed(ld_exp(div(sub(ln0(pop), ln0(start_pop)), t - t0)), 6))

def regression(xs, ys):
    n = len(xs)
    mx = div(sum_ld(xs), n)
    my = div(sum_ld(ys), n)
    sxx = sum_ld([mul(sub(x, mx), sub(x, mx)) for x in xs])
    sxy = sum_ld([mul(sub(x, mx), sub(y, my)) for x, y in zip(xs, ys)])
    if sxx == 0:
        return F(0), F(0)
    slope = div(sxy, sxx)
    return slope, sub(my, mul(slope, mx))

def sum_ld(values):
    total = F(0)
    for v in values:
        total = add(total, v)
    return total

# ---- the Leslie model of the run cases ------------------------------------

class leslie:
    """defmat a(2): 0, f# / s0, s1; defvec n(2): juv, ad;
    ratio = juv / (juv + ad); tiny = ratio / 100000; mid = 1 + ratio."""

    def __init__(self, f='1.5', s0='0.5', s1='0.8', juv='10', ad='20'):
        self.f, self.s0, self.s1 = number(f), number(s0), number(s1)
        self.juv0, self.ad0 = number(juv), number(ad)
        self.init()

    def init(self):
        self.t = 0
        self.juv, self.ad = self.juv0, self.ad0
        self.derive()

    def derive(self):
        self.ratio = div(self.juv, add(self.juv, self.ad))
        self.tiny = div(self.ratio, 100000)
        self.mid = add(1, self.ratio)

    def step(self):
        juv = add(mul(0, self.juv), mul(self.f, self.ad))
        ad = add(mul(self.s0, self.juv), mul(self.s1, self.ad))
        self.juv, self.ad = juv, ad
        self.t += 1
        self.derive()

    def pop(self): return add(self.juv, self.ad)
    def pop0(self): return add(self.juv0, self.ad0)
    def value(self, name): return getattr(self, name)


def run(s, m, steps, interval, names, text_on=True, scatter=None, name='birds'):
    t0, start = m.t, m.pop()
    if text_on:
        s.out('t'.rjust(5) + ''.join(n.rjust(10) for n in names))
        s.out(str(m.t).rjust(5) + ''.join(cell(m.value(n)) for n in names))
    points = []
    if scatter:
        points.append((m.value(scatter[0]), m.value(scatter[1])))
    for i in range(1, steps + 1):
        m.step()
        if scatter:
            points.append((m.value(scatter[0]), m.value(scatter[1])))
        if text_on and i % interval == 0:
            s.out(str(m.t).rjust(5) + ''.join(cell(m.value(n)) for n in names))
    if scatter and steps > 0:
        slope, icpt = regression([p[0] for p in points], [p[1] for p in points])
        s.out(f'  Regression: slope = {fixed(slope, 4)} intercept = {fixed(icpt, 4)}')
    if not text_on:
        s.out(f't = {m.t}' + ''.join(f' {n} = {shortest(m.value(n))}' for n in names))
    growth_lines(s, name, m.pop(), m.pop0(), m.t, t0, start)


def case_run_table(s):
    m = leslie()
    names = ['juv', 'ad']
    s.cmd('run 3 1'); run(s, m, 3, 1, names)
    s.cmd('run'); s.out('Run 3'); run(s, m, 3, 1, names)
    s.cmd('text juv ad ratio tiny mid'); s.out('Text ON')
    names = ['juv', 'ad', 'ratio', 'tiny', 'mid']
    s.cmd('run 4 2'); run(s, m, 4, 2, names)
    s.cmd('init'); s.out('Init'); m.init()
    s.cmd('run 0'); run(s, m, 0, 2, names)
    s.cmd('text'); s.out('Text OFF')
    s.cmd('run 2'); run(s, m, 2, 2, names, text_on=False)
    s.cmd('scatter juv ad')
    s.cmd('text juv'); s.out('Text ON')
    s.cmd('run 5 5'); run(s, m, 5, 5, ['juv'], scatter=('juv', 'ad'))
    s.cmd('scatter')
    s.cmd('run 1'); run(s, m, 1, 5, ['juv'])


def file_line(m, columns):
    return str(m.t).rjust(6) + ''.join(' ' + fixed(m.value(n), p) for n, p in columns) + '\n'


def case_files(s):
    m = leslie()
    a = [('juv', 2), ('ratio', 6), ('ad', 4)]
    b = [('t', 4), ('mid', 1)]
    files = {'out.txt': '', 'b.txt': ''}
    names = ['juv', 'ad']
    s.cmd('file out.txt juv:2 ratio:6 ad'); s.out('File out.txt opened')
    s.cmd('file B.TXT t mid:1'); s.out('File b.txt opened')
    for steps, interval in ((5, 2), (2, 2)):
        s.cmd(f'run {steps} {interval}')
        t0, start = m.t, m.pop()
        files['out.txt'] += file_line(m, a)
        files['b.txt'] += file_line(m, b)
        s.out('t'.rjust(5) + ''.join(n.rjust(10) for n in names))
        s.out(str(m.t).rjust(5) + ''.join(cell(m.value(n)) for n in names))
        for i in range(1, steps + 1):
            m.step()
            if i % interval == 0:
                s.out(str(m.t).rjust(5) + ''.join(cell(m.value(n)) for n in names))
                files['out.txt'] += file_line(m, a)
                files['b.txt'] += file_line(m, b)
        growth_lines(s, 'birds', m.pop(), m.pop0(), m.t, t0, start)
    s.cmd('file out.txt'); s.out('File out.txt closed')
    s.cmd('run 2 1')
    t0, start = m.t, m.pop()
    files['b.txt'] += file_line(m, b)
    s.out('t'.rjust(5) + ''.join(n.rjust(10) for n in names))
    s.out(str(m.t).rjust(5) + ''.join(cell(m.value(n)) for n in names))
    for _ in range(2):
        m.step()
        s.out(str(m.t).rjust(5) + ''.join(cell(m.value(n)) for n in names))
        files['b.txt'] += file_line(m, b)
    growth_lines(s, 'birds', m.pop(), m.pop0(), m.t, t0, start)
    return files


def case_param(s):
    names = ['juv', 'ad']
    s.cmd('param f 1 2 0.5'); s.out('Parameter ON')
    s.cmd('run 4')
    k = 0
    while True:
        value = add(number('1'), mul(number('0.5'), k))
        if value > number('2'):
            break
        m = leslie()
        m.f = value
        m.init()
        s.out('f -> ' + shortest(value))
        for _ in range(4):
            m.step()
        s.out(f't = {m.t}' + ''.join(f' {n} = {shortest(m.value(n))}' for n in names))
        growth_lines(s, 'birds', m.pop(), m.pop0(), m.t, 0, m.pop0())
        k += 1
    s.out('Init')
    m = leslie()
    s.cmd('run 1 1'); run(s, m, 1, 1, names)


# ---- the stochastic model of the Monte Carlo case -------------------------

class survivors:
    """defrel r: n = min(binomf(n, 0.6) + binomf(n, 0.5), 20); twice = 2 * n."""
    P1, P2, CAP = number('0.6'), number('0.5'), number('20')

    def __init__(self, gen, n0='4'):
        self.gen = gen
        self.n0 = number(n0)

    def init(self, seed):
        self.gen.reseed(seed)
        self.t = 0
        self.n = self.n0
        self.twice = mul(2, self.n)

    def step(self):
        k = int(self.n)  # round(n): n is always an integer here
        a = F(self.gen.binomial(k, self.P1))
        b = F(self.gen.binomial(k, self.P2))
        self.n = min(add(a, b), self.CAP)
        self.twice = mul(2, self.n)
        self.t += 1

    def value(self, name): return getattr(self, name)


class estimate:
    def __init__(self, total, total2, n, divisor):
        self.mean = div(total, n)
        var = sub(div(total2, n), mul(self.mean, self.mean))
        self.has = var >= 0
        self.se = ld_sqrt(div(var, divisor)) if self.has else None


def bracket(est, d):
    return f' [{fixed(est.se, d)}]' if est.has else ' [-]'


def dash():
    return '-'.rjust(10)


def block_size(trajectories):
    """Trajectories per block of the sums: at most 1024 blocks, of at least 64."""
    return max(64, -(-trajectories // 1024))


def fold(total, block, first):
    """A block's sums into the run's: copied for the first block, else added
    (counts added, the alive minimum and maximum kept)."""
    for key, value in block.items():
        if isinstance(value, dict):
            fold(total[key], value, first)
        elif isinstance(value, list):
            for i, v in enumerate(value):
                if isinstance(v, int):
                    total[key][i] += v
                else:
                    total[key][i] = v if first else add(total[key][i], v)
        elif key == 'amin':
            if value is not None and (total[key] is None or value < total[key]):
                total[key] = value
        elif key == 'amax':
            total[key] = max(total[key], value)
        elif isinstance(value, int):
            total[key] += value
        else:
            total[key] = value if first else add(total[key], value)


class breakdown:
    """defrel r: n = if(n < 1, n * tiny, if((n > 20) * ber(0.1),
    (n * huge) * huge, n * (0.6 + (0.8 * ber(0.5))))), with huge = 10^4000,
    tiny = 10^(-4940) and n = 10 at the start: below 1 the population
    becomes subnormal, then 0; above 20 it overflows one step in ten."""
    P_JUMP, P_GOOD, CAP = number('0.1'), number('0.5'), number('20')
    BAD, GOOD = number('0.6'), add(number('0.6'), number('0.8'))
    # Their exact values do not matter: n * huge * huge overflows for every
    # n above 1, and n * tiny is subnormal for n in [1e-10, 1[.
    HUGE, TINY = rnd(F(10) ** 4000), rnd(F(1, 10 ** 4940))

    def __init__(self, gen, n0='10'):
        self.gen = gen
        self.n0 = number(n0)

    def init(self, seed):
        self.gen.reseed(seed)
        self.t = 0
        self.n = self.n0

    def ber(self, p):
        return 1 if p > self.gen.uniform() else 0

    def step(self):
        n = self.n
        if n < 1:
            self.n = mul(n, self.TINY)
        else:
            # both operands of * are evaluated: the draw is taken either way
            jump = (1 if n > self.CAP else 0) * self.ber(self.P_JUMP)
            if jump:
                self.n = mul(mul(n, self.HUGE), self.HUGE)
            else:
                self.n = mul(n, self.GOOD if self.ber(self.P_GOOD) else self.BAD)
        self.t += 1

    def value(self, name): return getattr(self, name)


def unsound_kind(x):
    """What a population is for the growth rates: None when it is zero or
    normal."""
    if is_special(x):
        return 'NaN' if math.isnan(x) else 'infinite'
    return 'subnormal' if is_subnormal(x) else None


def unsound_line(name, trajectories, kinds, first):
    """The report's line for a model some trajectories of which became
    unsound; kinds: count by kind, first: (t, j)."""
    seen = [k for k in ('subnormal', 'infinite', 'NaN') if kinds.get(k)]
    became = seen[0] if len(seen) == 1 else ', '.join(seen[:-1]) + ' or ' + seen[-1]
    return (f'Model {name} -> pop became {became} in {sum(kinds.values())} of {trajectories} '
            f'trajectories (first at [t = {first[0]}] in trajectory {first[1]})')


def case_carlo(s, steps, trajectories, ext, esc, names, scatter, file_columns=(), model=survivors):
    """One Monte Carlo run; returns the lines it writes to an output file."""
    file_lines = ''
    gen = generator()
    m = model(gen)
    unsound = {}        # count by the kind a trajectory's population became first
    first_unsound = None  # the least (t, j)
    base = 1618
    ext_v, esc_v = number(ext), number(esc)
    s.out(f'Montecarlo {steps} {trajectories}')
    k = 1 if steps <= 50 else 10
    rows = steps // k
    m.init(base)
    # console table header and time-0 row
    head = 't'.rjust(5) + 'pe(t)'.rjust(10)
    row0 = '0'.rjust(5) + fixed(0, 1).rjust(10)
    for n in names:
        head += n.rjust(10) + 'SE'.rjust(10) + (n + '*').rjust(10) + 'SE'.rjust(10)
        row0 += cell(m.value(n)) + dash() + cell(m.value(n)) + dash()
    s.out(head)
    s.out(row0)
    def fresh():
        return dict(
            table={c: {'ext': 0, 'v': {n: [F(0)] * 4 for n in names}} for c in range(1, rows + 1)},
            course={c: [0, F(0), F(0), F(0), F(0)] for c in range(1, rows + 1)},
            sums=dict(n_ext=0, n_esc=0, et=F(0), et2=F(0), st=F(0), st2=F(0), final=F(0),
                      h=F(0), h2=F(0), g=F(0), g2=F(0), ap=F(0), ap2=F(0), amin=None, amax=F(0),
                      aH=F(0), J=F(0), J2=F(0), struct=F(0)),
            finals={n: [F(0)] * 4 for n in names})
    # The sums grow block by block: each block of B trajectories from 0,
    # the run's sums the blocks' in block order (the first block as it is).
    B = block_size(trajectories)
    total = fresh()
    block = fresh()
    points = []
    for j in range(1, trajectories + 1):
        table, course, sums, finals = block['table'], block['course'], block['sums'], block['finals']
        m.init(base + j - 1)
        extinct = escaped = False
        ext_time = esc_time = 0
        H = m.n0
        became = unsound_kind(m.n) and (unsound_kind(m.n), 0)
        for i in range(1, steps + 1):
            m.step()
            N = m.n
            if not became and unsound_kind(N):
                became = (unsound_kind(N), i)
            if not extinct:
                H = add(H, N)
                if N < ext_v or N == 0:
                    extinct, ext_time = True, i
                    sums['n_ext'] += 1
                elif not escaped and N > esc_v:
                    escaped, esc_time = True, i
                    sums['n_esc'] += 1
            if i % k == 0:
                c = i // k
                cs = course[c]
                cs[1] = add(cs[1], N); cs[2] = add(cs[2], mul(N, N))
                if extinct:
                    cs[0] += 1
                else:
                    cs[3] = add(cs[3], N); cs[4] = add(cs[4], mul(N, N))
                tc = table[c]
                if extinct:
                    tc['ext'] += 1
                for n in names:
                    x = m.value(n)
                    v = tc['v'][n]
                    v[0] = add(v[0], x); v[1] = add(v[1], mul(x, x))
                    if not extinct:
                        v[2] = add(v[2], x); v[3] = add(v[3], mul(x, x))
        for n in names:
            x = m.value(n)
            v = finals[n]
            v[0] = add(v[0], x); v[1] = add(v[1], mul(x, x))
            if not extinct:
                v[2] = add(v[2], x); v[3] = add(v[3], mul(x, x))
        N, N0 = m.n, m.n0
        sums['final'] = add(sums['final'], N)
        h = div(sub(ln0(N), ln0(N0)), steps)
        sums['h'] = add(sums['h'], h); sums['h2'] = add(sums['h2'], mul(h, h))
        g = ld_exp(h)
        sums['g'] = add(sums['g'], g); sums['g2'] = add(sums['g2'], mul(g, g))
        if extinct:
            sums['et'] = add(sums['et'], ext_time); sums['et2'] = add(sums['et2'], ext_time ** 2)
        else:
            sums['ap'] = add(sums['ap'], N); sums['ap2'] = add(sums['ap2'], mul(N, N))
            sums['amin'] = N if sums['amin'] is None or N < sums['amin'] else sums['amin']
            sums['amax'] = max(sums['amax'], N)
            sums['aH'] = add(sums['aH'], H)
            J = div(sub(H, N0), sub(H, N)) if H != N else F(0)
            sums['J'] = add(sums['J'], J); sums['J2'] = add(sums['J2'], mul(J, J))
            sums['struct'] = add(sums['struct'], div(N, N))
        if escaped:
            sums['st'] = add(sums['st'], esc_time); sums['st2'] = add(sums['st2'], esc_time ** 2)
        if became:
            unsound[became[0]] = unsound.get(became[0], 0) + 1
            if first_unsound is None or (became[1], j) < first_unsound:
                first_unsound = (became[1], j)
        if scatter:
            points.append((m.value(scatter[0]), m.value(scatter[1])))
        if file_columns:
            file_lines += str(j).rjust(6) + ''.join(' ' + fixed(m.value(n), p) for n, p in file_columns) + '\n'
        if j % B == 0 or j == trajectories:
            fold(total, block, j <= B)
            block = fresh()
    table, course, sums, finals = total['table'], total['course'], total['sums'], total['finals']
    M = trajectories
    for c in range(1, rows + 1):
        tc = table[c]
        alive = M - tc['ext']
        line = str(c * k).rjust(5) + fixed(F(tc['ext']) / M, 4).rjust(10)
        for n in names:
            v = tc['v'][n]
            e = estimate(v[0], v[1], M, M)
            line += cell(e.mean) + (cell(e.se) if e.has else dash())
            if alive < 1:
                line += dash() + dash()
            else:
                e2 = estimate(v[2], v[3], alive, alive)
                line += cell(e2.mean) + (cell(e2.se) if e2.has else dash())
        s.out(line)
    s.out(f'At t = {steps}:')
    for n in names:
        v = finals[n]
        s.out(f'  {n} = {fixed(estimate(v[0], v[1], M, M).mean, 4)}' + bracket(estimate(v[0], v[1], M, M), 4))
    alive = M - sums['n_ext']
    if alive > 0:
        for n in names:
            v = finals[n]
            e = estimate(v[2], v[3], alive, alive)
            s.out(f'  {n}* = {fixed(e.mean, 4)}' + bracket(e, 4))
    # report
    if unsound:
        s.out(unsound_line('pop', M, unsound, first_unsound))
    s.out(f'Model pop (extinction threshold = {fixed(ext_v, 2)}; escape threshold = {fixed(esc_v, 2)})')
    if alive > 0:
        s.out('  Non extinct population size (pop*):')
        s.out('    min  = ' + fixed(sums['amin'], 2))
        s.out('    max  = ' + fixed(sums['amax'], 2))
        e = estimate(sums['ap'], sums['ap2'], alive, alive)
        s.out('    mean = ' + fixed(e.mean, 2))
        if e.has:
            var = sub(div(sums['ap2'], alive), mul(e.mean, e.mean))
            s.out('      sigma = ' + fixed(ld_sqrt(var), 4))
            s.out('      SE = ' + fixed(e.se, 4))
    if scatter:
        slope, icpt = regression([p[0] for p in points], [p[1] for p in points])
        s.out(f'  Regression: slope = {fixed(slope, 4)} intercept = {fixed(icpt, 4)}')
    s.out('  Probability of escape: ' + fixed(F(sums['n_esc']) / M, 4))
    if sums['n_esc'] > 0:
        e = estimate(sums['st'], sums['st2'], M, M)
        s.out('  Mean escape time [SE]: ' + fixed(e.mean, 4) + bracket(e, 4))
        e = estimate(sums['st'], sums['st2'], sums['n_esc'], sums['n_esc'])
        s.out('  Mean escape time over escape trajectories [SE]: ' + fixed(e.mean, 4) + bracket(e, 4))
    s.out('  Probability of extinction: ' + fixed(F(sums['n_ext']) / M, 4))
    if sums['n_ext'] > 0:
        e = estimate(sums['et'], sums['et2'], M, M)
        s.out('  Mean extinction time [SE]: ' + fixed(e.mean, 4) + bracket(e, 4))
        e = estimate(sums['et'], sums['et2'], sums['n_ext'], sums['n_ext'])
        s.out('  Mean extinction time over extinct trajectories [SE]: ' + fixed(e.mean, 4) + bracket(e, 4))
    if unsound:
        # every growth rate is computed across the unsound populations
        s.out('  Stochastic growth rate: -')
        s.out('      Logarithmic growth rate [SE]: -')
        s.out('  Mean growth rate [SE]: -')
        s.out('  Growth rate of the mean pop: -')
        if alive > 0:
            s.out('  Mean growth rate2 [SE]: -')
            s.out('  Growth rate2 of the mean pop: -')
            s.out('  Mean scaled population structure:')
            s.out(fixed(div(sums['struct'], alive), 4).rjust(8))
    else:
        sound_rate_lines(s, sums, M, alive, steps, m.n0)
    s.out('t'.rjust(5) + ''.join(h.rjust(10) for h in ('pe(t)', 'pop(t)', 'SE', 'pop*(t)', 'SE')))
    for c in range(1, rows + 1):
        cs = course[c]
        e = estimate(cs[1], cs[2], M, M)
        line = str(c * k).rjust(5) + fixed(F(cs[0]) / M, 4).rjust(10)
        line += ' ' + fixed(e.mean, 1).rjust(9) + (' ' + fixed(e.se, 1).rjust(9) if e.has else dash())
        alive_c = M - cs[0]
        if alive_c < 1:
            line += dash() + dash()
        else:
            e = estimate(cs[3], cs[4], alive_c, alive_c)
            line += ' ' + fixed(e.mean, 1).rjust(9) + (' ' + fixed(e.se, 1).rjust(9) if e.has else dash())
        s.out(line)
    s.out('Init')
    return file_lines


def sound_rate_lines(s, sums, M, alive, steps, n0):
    """The growth rates of a report, and the population structure."""
    e = estimate(sums['h'], sums['h2'], M, M)
    s.out('  Stochastic growth rate: ' + fixed(ld_exp(e.mean), 6))
    s.out('      Logarithmic growth rate [SE]: ' + fixed(e.mean, 6) + bracket(e, 4))
    e = estimate(sums['g'], sums['g2'], M, M)
    s.out('  Mean growth rate [SE]: ' + fixed(e.mean, 6) + bracket(e, 4))
    s.out('  Growth rate of the mean pop: ' +
          fixed(ld_exp(div(sub(ln0(div(sums['final'], M)), ln0(n0)), steps)), 6))
    if alive > 0:
        e = estimate(sums['J'], sums['J2'], alive, alive)
        s.out('  Mean growth rate2 [SE]: ' + fixed(e.mean, 6) + bracket(e, 6))
        spread = sub(sums['aH'], sums['ap'])
        if spread > 0:
            s.out('  Growth rate2 of the mean pop: ' +
                  fixed(div(sub(sums['aH'], mul(alive, n0)), spread), 6))
        s.out('  Mean scaled population structure:')
        s.out(fixed(div(sums['struct'], alive), 4).rjust(8))


def case_carlo_report(s):
    columns = [('n', 4), ('twice', 1)]
    s.cmd('text n twice'); s.out('Text ON')
    s.cmd('scatter n twice')
    s.cmd('file traj.txt n twice:1'); s.out('File traj.txt opened')
    s.cmd('montecarlo 6 12 1 15')
    lines = case_carlo(s, 6, 12, '1', '15', ['n', 'twice'], ('n', 'twice'), columns)
    s.cmd('scatter')
    s.cmd('montecarlo 60 3 2.5')
    lines += case_carlo(s, 60, 3, '2.5', '10000000', ['n', 'twice'], None, columns)
    return {'traj.txt': lines}


def case_carlo_blocks(s):
    """A run of five blocks of 64 trajectories (the last of 44)."""
    columns = [('n', 4), ('twice', 1)]
    s.cmd('text n twice'); s.out('Text ON')
    s.cmd('scatter n twice')
    s.cmd('file traj.txt n twice:1'); s.out('File traj.txt opened')
    s.cmd('montecarlo 30 300 1 15')
    lines = case_carlo(s, 30, 300, '1', '15', ['n', 'twice'], ('n', 'twice'), columns)
    return {'traj.txt': lines}


def case_carlo_unsound(s):
    """A run in which some trajectories become subnormal and some infinite."""
    s.cmd('text n'); s.out('Text ON')
    s.cmd('file traj.txt n:4'); s.out('File traj.txt opened')
    s.cmd('montecarlo 20 200 1 50')
    lines = case_carlo(s, 20, 200, '1', '50', ['n'], None, [('n', 4)], model=breakdown)
    return {'traj.txt': lines}


# ---- the checks case ------------------------------------------------------

CHECK_MESSAGES = {
    'run x': 'integer expected',
    'run 10 5 2': '2 integer values expected',
    'run 10 0': 'sampling interval < 1',
    'montecarlo a 5': 'number of time steps expected',
    'montecarlo 0 5': 'number of time steps < 1',
    'montecarlo 5 x': 'number of trajectories expected',
    'montecarlo 5 0': 'number of trajectories < 1',
    'montecarlo 5 5 x': 'extinction threshold expected',
    'montecarlo 20 50 -1 100': 'extinction threshold < 0',
    'montecarlo 5 5 1 x': 'divergence threshold expected',
    'montecarlo 5 5 1 100 7': 'divergence threshold expected',
    'montecarlo 5 5 1 0': 'divergence threshold <= 0',
    'montecarlo 20 50 5 5': 'extinction threshold >= divergence threshold',
    'param zz 0 1 0.1': 'unknown variable name',
    'param fec': 'Min,Max and Step values expected',
    'param fec 0 1': 'Min,Max and Step values expected',
    'param fec 0 1 1e3': 'real value expected',
    'param fec 1 1 0.1': 'Min >= Max',
    'param fec 0 1 0': 'step <= 0',
    'change zz 1': 'unknown variable',
    'change t 5': 'time cannot be changed',
    'newvar 2x 1': '2x unproper name for a variable',
    'newvar fec 1': 'variable already exists',
    'newvar if 1': 'name already exists',
    'newvar sin 1': 'reserved word',
    'text juv zz': 'unknown variable name',
    'text juv  ad': 'unknown variable name',
    'text a b c d e f g h i j k l m n o p q r s t u': 'too many variables for text interp',
    'file out.txt': 'unknown file name',
    'file out.txt juv:0': 'precision: positive integer expected',
    'file out.txt zz': 'unknown variable name',
    'file out.txt t t t t t t t t t t t': 'too many variables for file',
    'file no/such/dir/out.txt juv': 'file no/such/dir/out.txt cannot be created',
    '; x': 'tobs: integer expected',
    'scatter t juv ad fec t': 'too many variables for scatter',
    'scatter t': 'Y-variables missing',
    'scatter t zz': 'unknown variable name',
}


def case_checks(s, commands):
    """The command file of the case, line by line: messages, echoes, a run."""
    for raw in commands:
        line = raw.lower().strip()
        s.cmd(line)
        if line.startswith('{'):
            s.out(line[1:].strip())
        elif line == 'change fec 1+':
            s.out('Error: Syntax - 1+')
        elif line.startswith('init'):
            arg = line[4:].strip()
            if arg.isdigit():
                s.out(f'random generator seed -> {max(1, int(arg))}')
            s.out('Init')
        elif line == 'run':
            s.out('Run 50')
            m = leslie(f='1.2', juv='10', ad='5')
            run(s, m, 50, 10, ['juv', 'ad'], name='pop')
        elif line in CHECK_MESSAGES:
            s.out('Error: Interp - ' + CHECK_MESSAGES[line])


# ---- the listings case ----------------------------------------------------

def case_view(s):
    """pop(2): a = [0, fec#; 0.5, surv(ad)], w = (juv, ad); free relation
    other: z = z / 2; surv(n) = 0.8 / (1 + n / 100); total = juv + ad."""
    fec, juv, ad, z = number('1.2'), number('10'), number('5'), number('3')

    def surv(n):
        return div(number('0.8'), add(1, div(n, 100)))

    def full(juv_v, ad_v, z_v, t):
        s.out(f'Model pop -> pop = {fixed(add(juv_v, ad_v), 1)}')
        for line in ('mat: a', 'vec: w', 'MATRIX a(2)', '0,fec#', '0.5,surv(ad)',
                     'VECTOR w(2)', 'juv,ad', 'Relation other'):
            s.out(line)
        s.out(f'z = z / 2 -> {fixed(z_v, 4)}')
        s.out('Functions:')
        s.out('surv(n) = 0.8 / (1 + (n / 100))')
        s.out('Variables :')
        s.out(f't = 0 -> {t}')
        s.out('fec = 1.2 -> 1.2')
        s.out(f'ad = 5 -> {shortest(ad_v)}')
        s.out(f'juv = 10 -> {shortest(juv_v)}')
        s.out(f'z = 3 -> {shortest(z_v)}')
        s.out(f'total = juv + ad = 15 -> {shortest(add(juv_v, ad_v))}')

    s.cmd('view')
    full(juv, ad, z, 0)
    s.cmd('text')
    s.out('Text OFF')
    s.cmd('run 1')
    a22 = surv(ad)  # the entry as step 1 evaluated it
    juv1 = add(mul(0, juv), mul(fec, ad))
    ad1 = add(mul(number('0.5'), juv), mul(a22, ad))
    z1 = div(z, 2)
    s.out(f't = 1 juv = {shortest(juv1)} ad = {shortest(ad1)}')
    growth_lines(s, 'pop', add(juv1, ad1), add(juv, ad), 1, 0, add(juv, ad))
    s.cmd('view fec a w')
    for line in ('fec = 1.2 -> 1.2', 'a(2)', '0,fec#', '0.5,surv(ad)', '->'):
        s.out(line)
    s.out(fixed(0, 4).rjust(8) + ', ' + fixed(fec, 4).rjust(8) + '#')
    s.out(fixed(number('0.5'), 4).rjust(8) + ', ' + fixed(a22, 4).rjust(8))
    for line in ('w(2)', 'juv,ad', '->'):
        s.out(line)
    s.out(fixed(juv1, 4) + ',' + fixed(ad1, 4))
    s.cmd('view pop other surv total')
    s.out(f'Model pop -> pop = {fixed(add(juv1, ad1), 1)}')
    for line in ('mat: a', 'vec: w', 'Relation other'):
        s.out(line)
    s.out(f'z = z / 2 -> {fixed(z1, 4)}')
    s.out('surv(n) = 0.8 / (1 + (n / 100))')
    s.out(f'total = juv + ad = 15 -> {shortest(add(juv1, ad1))}')
    s.cmd('view nosuchname')
    full(juv1, ad1, z1, 1)


CASES = {
    'run_table': ('model.kav', case_run_table),
    'run_files': ('model.kav', case_files),
    'run_param': ('model.kav', case_param),
    'carlo_report': ('model.kav', case_carlo_report),
    'carlo_blocks': ('model.kav', case_carlo_blocks),
    'carlo_unsound': ('model.kav', case_carlo_unsound),
    'cmd_checks': ('model.kav', case_checks),
    'view_listing': ('model.kav', case_view),
}


def main():
    for case_dir in sys.argv[1:]:
        name = os.path.basename(os.path.normpath(case_dir))
        model_file, build = CASES[name]
        s = session(model_file)
        if build is case_checks:
            with open(os.path.join(case_dir, 'commands.cmd')) as f:
                files = build(s, f.read().splitlines())
        else:
            files = build(s)
        with open(os.path.join(case_dir, 'expected.stdout'), 'w') as f:
            f.write(s.text())
        if files:
            os.makedirs(os.path.join(case_dir, 'expected.files'), exist_ok=True)
            for file_name, content in files.items():
                with open(os.path.join(case_dir, 'expected.files', file_name), 'w') as f:
                    f.write(content)
        print(name)


if __name__ == '__main__':
    main()
