#!/usr/bin/env python3
"""Independent reference for kav's text-window golden cases.

Writes the expected saved table of the batch cases batch_text_run and
batch_text_carlo (tests/gui/golden_kav/<case>/expected.files/table.txt) from
the rules of the text windows, without running kav. Extended reals and
printf are emulated exactly by the helpers of kavc_reference.py.

A saved table is every row below the header, each cell right-aligned in 10
characters and followed by one blank; a cell is the shortest general form of
its value ("%.15Lg"), or "%1.4Lg" when that is longer than 10 characters.

Usage: text_window_reference.py GOLDEN_KAV_DIR
"""
import math
import os
import sys
from fractions import Fraction as F

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kavc_reference import add, sub, mul, div, ld_sqrt, number, fixed, shortest  # noqa: E402

DT_TEXT = 10  # a text window's sampling interval after a compilation


def general4(x):
    """printf "%1.4g" of an exact value (ties to even)."""
    x = F(x)
    if x == 0:
        return '0'
    sign = '-' if x < 0 else ''
    a = abs(x)
    exp10 = math.floor(math.log10(a))
    while a >= F(10) ** (exp10 + 1):
        exp10 += 1
    while a < F(10) ** exp10:
        exp10 -= 1
    q = round(a / F(10) ** (exp10 - 3))
    if q >= 10 ** 4:
        exp10 += 1
        q = round(a / F(10) ** (exp10 - 3))
    if exp10 < -4 or exp10 >= 4:
        digits = str(q).rstrip('0')
        mant = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '')
        return f"{sign}{mant}e{'+' if exp10 >= 0 else '-'}{abs(exp10):02d}"
    text = fixed(q * F(10) ** (exp10 - 3), max(0, 3 - exp10))
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return sign + text


def cell(x):
    text = shortest(x)
    if len(text) > 10:
        text = general4(x)
    return text.rjust(10) + ' '


def table_text(rows):
    return ''.join(''.join(cell(x) for x in row) + '\n' for row in rows)


# ---- batch_text_run: a 2-class matrix model, «run 30» then «run 25» --------

def case_run():
    fec, s0, s1 = number('1.2'), number('0.5'), number('0.8')
    juv, ad = number('10'), number('5')
    rows = [[F(0), juv, ad]]
    t = 0
    for steps in (30, 25):
        for i in range(1, steps + 1):
            # The matrix times the vector, entry by entry in column order.
            juv, ad = add(mul(0, juv), mul(fec, ad)), add(mul(s0, juv), mul(s1, ad))
            t += 1
            if i % DT_TEXT == 0:
                rows.append([F(t), juv, ad])
    return rows


# ---- batch_text_carlo: x = x * 0.8 from 20, «montecarlo 30 3» -------------

def carlo_row(t, values, extinct, m):
    """Dt_text * i, p_ext, mean, SE, mean*, SE* of one sample."""
    total, total2 = F(0), F(0)
    alive, alive2 = F(0), F(0)
    n_ext = 0
    for x, dead in zip(values, extinct):
        total, total2 = add(total, x), add(total2, mul(x, x))
        if dead:
            n_ext += 1
        else:
            alive, alive2 = add(alive, x), add(alive2, mul(x, x))

    def mean_se(s, s2, n):
        mean = div(s, n)
        var = sub(div(s2, n), mul(mean, mean))
        return mean, (ld_sqrt(div(var, n)) if var >= 0 else F(0))

    mean, se = mean_se(total, total2, m)
    n = m - n_ext
    mean_a, se_a = mean_se(alive, alive2, n) if n >= 1 else (F(0), F(0))
    return [F(t), div(n_ext, m), mean, se, mean_a, se_a]


def case_carlo():
    steps, m = 30, 3
    rate, x0, threshold = number('0.8'), number('20'), F(1)
    rows = [[F(0), F(0), x0, F(0), x0, F(0)]]
    samples = {}
    for _ in range(m):
        x, extinct = x0, False
        for i in range(1, steps + 1):
            x = mul(x, rate)
            if not extinct and (x < threshold or x == 0):
                extinct = True
            if i % DT_TEXT == 0:
                samples.setdefault(i, []).append((x, extinct))
    for i in sorted(samples):
        values = [v for v, _ in samples[i]]
        dead = [d for _, d in samples[i]]
        rows.append(carlo_row(i, values, dead, m))
    return rows


def main():
    root = sys.argv[1]
    for case, rows in (('batch_text_run', case_run()), ('batch_text_carlo', case_carlo())):
        folder = os.path.join(root, case, 'expected.files')
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'table.txt'), 'w') as out:
            out.write(table_text(rows))
        print(case)


if __name__ == '__main__':
    main()
