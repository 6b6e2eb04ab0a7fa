#!/usr/bin/env python3
"""kavc --part and --merge against the real program: a merge of parts equals
the whole run; every refusal of the merge names the file and what is wrong,
and writes nothing; --part slurm reads the job array's environment; a part
broken off by SIGINT is refused.

Usage: kavc_parts.py KAVC CASE_DIR   (CASE_DIR holds model.kav and commands.cmd)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

kavc, case_dir = sys.argv[1], sys.argv[2]
failures = []


def run(*args, env=None, **kw):
    return subprocess.run([kavc, *args], capture_output=True, text=True, timeout=120,
                          env=env, stdin=subprocess.DEVNULL, **kw)


def check(name, ok, detail=''):
    if not ok:
        failures.append(f'{name}: {detail}')


def make_parts(n, model='model.kav', commands='commands.cmd', prefix='p', options=()):
    for k in range(1, n + 1):
        r = run(*options, '--part', f'{k}/{n}', model, commands, f'{prefix}.%k')
        check(f'part {k}/{n}', r.returncode == 0, r.stderr)
    return [f'{prefix}.{k}' for k in range(1, n + 1)]


def refused(name, parts, message):
    """The merge of `parts` fails with `message` on standard error and no output."""
    if os.path.exists('out.txt'):
        os.remove('out.txt')
    r = run('--merge', 'out.txt', *parts)
    check(name, r.returncode == 1, f'exit status {r.returncode}')
    check(name, message in r.stderr, f'expected {message!r} in {r.stderr!r}')
    check(name, not os.path.exists('out.txt'), 'an output was written')


def copy_with(source, target, change):
    with open(source, 'rb') as f:
        data = bytearray(f.read())
    with open(target, 'wb') as f:
        f.write(change(data))


work = tempfile.mkdtemp()
try:
    for name in ('model.kav', 'commands.cmd'):
        shutil.copy(os.path.join(case_dir, name), work)
    os.chdir(work)
    whole = run('model.kav', 'commands.cmd', 'whole.txt')
    check('whole run', whole.returncode == 0, whole.stderr)
    with open('whole.txt') as f:
        expected = f.read()

    # A merge in any order equals the whole run, its banner on standard output.
    parts = make_parts(3)
    r = run('--merge', 'out.txt', parts[2], parts[0], parts[1])
    check('merge', r.returncode == 0, r.stderr)
    check('merge banner', r.stdout == whole.stdout, repr(r.stdout))
    with open('out.txt') as f:
        check('merged output', f.read() == expected, 'differs from the whole run')

    refused('missing', [parts[0], parts[2]], 'Error: part 2 of 3 is missing')
    shutil.copy(parts[1], 'again.2')
    refused('duplicate', parts + ['again.2'], 'part file again.2: part 2 of 3 again (also in p.2)')
    copy_with(parts[1], 'short.2', lambda d: d[:len(d) // 2])
    refused('truncated', [parts[0], 'short.2', parts[2]], 'part file short.2: truncated')

    def flip(d):
        d[len(d) // 2] ^= 0x10
        return d
    copy_with(parts[1], 'flipped.2', flip)
    refused('bit flipped', [parts[0], 'flipped.2', parts[2]],
            'part file flipped.2: corrupted: its checksum does not match')
    refused('not a part', [parts[0], 'model.kav', parts[2]], 'part file model.kav: not a Monte Carlo part file')
    refused('no such file', [parts[0], 'nothing.2', parts[2]], 'part file nothing.2 not found')

    # Parts of another session.
    with open('model.kav') as f:
        model = f.read()
    with open('other.kav', 'w') as f:
        f.write(model + '{ the same model, another text\n')
    shutil.copy('model.kav', 'model.kav.bak')
    shutil.copy('other.kav', 'model.kav')
    run('--part', '2/3', 'model.kav', 'commands.cmd', 'm.%k')
    shutil.copy('model.kav.bak', 'model.kav')
    refused('another model', [parts[0], 'm.2', parts[2]],
            'part file m.2: part 2 of 3 was made with another model file than p.1')
    with open('commands.cmd') as f:
        commands = f.read()
    with open('other.cmd', 'w') as f:
        f.write('init 77\n' + commands)
    make_parts(3, commands='other.cmd', prefix='c')
    refused('another command file', [parts[0], 'c.2', parts[2]],
            'part file c.2: part 2 of 3 was made with another command file than p.1')
    run('--variates', 'fast', '--part', '2/3', 'model.kav', 'commands.cmd', 'v.%k')
    refused('another variate mode', [parts[0], 'v.2', parts[2]],
            'part file v.2: part 2 of 3 was made with another variate mode than p.1')
    make_parts(2, prefix='two')
    refused('another N', [parts[0], 'two.2', parts[2]], 'part file two.2: part 2 of 2 is one of 2 parts, p.1 one of 3')

    # --part slurm: K = ID - MIN + 1, N = COUNT.
    env = dict(os.environ, SLURM_ARRAY_TASK_ID='5', SLURM_ARRAY_TASK_MIN='4', SLURM_ARRAY_TASK_COUNT='3')
    r = run('--part', 'slurm', 'model.kav', 'commands.cmd', 's.%k', env=env)
    check('slurm part', r.returncode == 0 and r.stdout.startswith('kavc: part 2 of 3 ('), r.stdout + r.stderr)
    refused_ok = run('--merge', 'slurm.txt', parts[0], 's.2', parts[2])
    check('slurm merge', refused_ok.returncode == 0, refused_ok.stderr)
    env = {k: v for k, v in os.environ.items() if not k.startswith('SLURM_')}
    r = run('--part', 'slurm', 'model.kav', 'commands.cmd', 's.%k', env=env)
    check('slurm outside an array', r.returncode == 64 and 'SLURM_ARRAY_TASK_ID' in r.stderr, r.stderr)
    for spec in ('0/3', '4/3', '1/0', 'x', '1/', '/3'):
        r = run('--part', spec, 'model.kav', 'commands.cmd', 'bad.%k')
        check(f'--part {spec}', r.returncode == 64 and not os.path.exists('bad.1'), r.stderr)

    # A part broken off by SIGINT is written, marked, and refused.
    with open('long.cmd', 'w') as f:
        f.write('montecarlo 50 5000000\n')
    p = subprocess.Popen([kavc, '--part', '1/2', 'model.kav', 'long.cmd', 'b.%k'],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    time.sleep(1.0)
    p.send_signal(signal.SIGINT)
    out, err = p.communicate(timeout=120)
    check('broken part status', p.returncode == 4, f'{p.returncode} {err!r}')
    refused('broken part', ['b.1'], 'part file b.1: part 1 of 2 was broken off before its end; run it again')
finally:
    os.chdir('/')
    shutil.rmtree(work)

for f in failures:
    print('FAILED', f)
sys.exit(1 if failures else 0)
