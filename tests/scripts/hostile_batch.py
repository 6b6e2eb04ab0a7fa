#!/usr/bin/python3
"""Hostile batch cases against the real programs.

    hostile_batch.py KAVC [KAV]

Each case runs kavc (and kav, when its path is given, on Qt's offscreen
platform) on what a careless or hostile script may hand it: a line with no
end, /dev/zero, a FIFO with or without a writer, save onto the program's own
files, an output nobody can write, two runs on one output, signals during a
run and during a read. Each checks the exit status, standard error, that no
input changed (checksums before and after), and that no output is mixed or
looks complete when it is not. Prints FAILED lines and exits 1 on any.
"""
import hashlib
import os
import signal
import subprocess
import sys
import tempfile
import time

KAVC = sys.argv[1]
KAV = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None

MODEL = """defmod pop(1)
rel: rx

defrel rx
x = a * x

defvar a = 1

defvar x = 1
"""

failures = []


def fail(case, text):
    failures.append(f"{case}: {text}")
    print(f"FAILED {case}: {text}", flush=True)


def write(name, text):
    with open(name, "wb") as f:
        f.write(text if isinstance(text, bytes) else text.encode("latin-1"))


def read(name):
    try:
        with open(name, "rb") as f:
            return f.read().decode("latin-1")
    except OSError:
        return None


def checksum(name):
    with open(name, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def program(name):
    return KAVC if name == "kavc" else KAV


def environment():
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.pop("KAV_THREADS", None)
    return env


def start(name, args, stdin=subprocess.DEVNULL):
    return subprocess.Popen([program(name)] + args, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=environment(), start_new_session=True)


def start_fresh(name, args):
    """Starts a run that a case waits on: what it waits for in the output
    must be this run's, not an earlier one's."""
    for stale in ("out.txt", "data.txt"):
        if os.path.isfile(stale):
            os.remove(stale)
    return start(name, args)


def finish(proc, timeout=60):
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        return None, out.decode("latin-1"), err.decode("latin-1")
    return proc.returncode, out.decode("latin-1"), err.decode("latin-1")


def run(name, args, timeout=60):
    return finish(start(name, args), timeout)


def wait_for(name, text, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        content = read(name)
        if content is not None and text in content:
            return True
        time.sleep(0.05)
    return False


def expect_status(case, got, want):
    if got is None:
        fail(case, "did not end (killed)")
    elif got != want:
        fail(case, f"exit status {got}, expected {want}")


def expect_in(case, what, text, content):
    if content is None or text not in content:
        fail(case, f"{what} lacks {text!r}: {(content or '')[-300:]!r}")


def expect_not_in(case, what, text, content):
    if content is not None and text in content:
        fail(case, f"{what} holds {text!r}")


def inputs_unchanged(case, sums):
    for name, digest in sums.items():
        if checksum(name) != digest:
            fail(case, f"{name} changed")


def programs():
    return ["kavc", "kav"] if KAV else ["kavc"]


# Where each program says a problem of its batch: kavc in its output (the
# output file, or standard output when that file could not be opened), kav
# in its output and on standard error.
def problem_text(name, out_file, stdout, stderr):
    if name == "kav":
        return stderr
    return (read(out_file) or "") + stdout


# ---- lines without end -----------------------------------------------------

def long_lines():
    write("long.cmd", "{ first\n" + "x" * 300000 + "\n{ after\n")
    for name in programs():
        case = f"{name} long line"
        status, stdout, stderr = run(name, ["model.kav", "long.cmd", "out.txt"])
        out = read("out.txt")
        expect_status(case, status, 0 if name == "kavc" else 1)
        expect_in(case, "output", "line too long", out)
        expect_in(case, "output", "> { first", out)
        expect_not_in(case, "output", "after", out)
        if name == "kav":
            expect_in(case, "standard error", "kav: Interp - line too long", stderr)
        # A line just within the limit runs (it is no command).
        write("limit.cmd", "x" * 100000 + "\n{ after\n")
        status, _, _ = run(name, ["model.kav", "limit.cmd", "out.txt"])
        expect_status(case + " within the limit", status, 0)
        expect_in(case + " within the limit", "output", "> { after", read("out.txt"))


def dev_zero():
    for name in programs():
        case = f"{name} /dev/zero commands"
        status, stdout, stderr = run(name, ["model.kav", "/dev/zero", "out.txt"], timeout=30)
        expect_status(case, status, 0 if name == "kavc" else 1)
        expect_in(case, "output", "line too long", read("out.txt"))
    case = "kav /dev/zero model"
    if KAV:
        write("c.cmd", "{ done\n")
        status, _, _ = run("kav", ["/dev/zero", "c.cmd", "out.txt"], timeout=30)
        expect_status(case, status, 0)


# ---- FIFOs -----------------------------------------------------------------

def fifo_cases():
    for name in programs():
        # With a writer: read as any command file.
        case = f"{name} FIFO with a writer"
        if os.path.exists("pipe"):
            os.remove("pipe")
        os.mkfifo("pipe")
        proc = start(name, ["model.kav", "pipe", "out.txt"])
        with open("pipe", "w") as w:
            w.write("{ through the pipe\n")
        status, _, _ = finish(proc)
        expect_status(case, status, 0)
        expect_in(case, "output", "through the pipe", read("out.txt"))

        # Without a writer the program waits for one; each signal ends it.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            case = f"{name} FIFO without a writer, {sig.name}"
            proc = start(name, ["model.kav", "pipe", "out.txt"])
            time.sleep(1.0)
            proc.send_signal(sig)
            status, _, _ = finish(proc, timeout=10)
            expect_status(case, status, 128 + sig)

        # A writer that keeps the pipe open: the program waits for line 2.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            case = f"{name} FIFO waiting for a line, {sig.name}"
            proc = start_fresh(name, ["model.kav", "pipe", "out.txt"])
            w = open("pipe", "w")
            w.write("{ one line\n")
            w.flush()
            if name == "kavc":
                wait_for("out.txt", "one line", 10)
            else:
                time.sleep(1.5)
            proc.send_signal(sig)
            status, _, _ = finish(proc, timeout=10)
            w.close()
            expect_status(case, status, 128 + sig)
            if name == "kavc":
                expect_in(case, "output", "Stopped at line 2 of the command file", read("out.txt"))


# ---- save onto the program's own files (kav) -------------------------------

def saves():
    if not KAV:
        return
    write("data.cmd", "")
    targets = {
        "model file": ("model.kav", "is the model file"),
        "command file": ("save.cmd", "is the command file"),
        "file output": ("data.txt", "file already opened"),
        "batch output": ("out.txt", "it is already open"),
    }
    for kind, (target, message) in targets.items():
        case = f"kav save onto the {kind}"
        write("save.cmd", f"file data.txt x\nrun 3\nsave {target}\n{{ after\nfile data.txt\n")
        sums = {"model.kav": checksum("model.kav"), "save.cmd": checksum("save.cmd")}
        status, stdout, stderr = run("kav", ["model.kav", "save.cmd", "out.txt"])
        expect_status(case, status, 1)
        inputs_unchanged(case, sums)
        expect_in(case, "standard error", "kav: ", stderr)
        out = read("out.txt") or ""
        if out.startswith("BM") or "\0" in out:
            fail(case, "the batch output file holds a picture")
        expect_in(case, "output", f"> save {target}", out)
        expect_in(case, "output", "> { after", out)
        data = read("data.txt") or ""
        if data.startswith("BM") or "\0" in data:
            fail(case, "data.txt holds a picture")
    # A picture where nothing forbids it is written, and the status is 0.
    case = "kav save a picture"
    write("save.cmd", "run 3\nsave picture.png\n")
    status, _, stderr = run("kav", ["model.kav", "save.cmd", "out.txt"])
    expect_status(case, status, 0)
    if not (read("picture.png") or "").startswith("\x89PNG"):
        fail(case, "no picture written")
    # A picture that cannot be written: reported, status 1.
    case = "kav save into no folder"
    write("save.cmd", "run 3\nsave /nonexistent/picture.png\n")
    status, _, stderr = run("kav", ["model.kav", "save.cmd", "out.txt"])
    expect_status(case, status, 1)
    expect_in(case, "standard error", "/nonexistent/picture.png", stderr)


# ---- outputs that cannot be written ----------------------------------------

def bad_outputs():
    write("c.cmd", "run 3\n")
    for name in programs():
        case = f"{name} output onto /dev/full"
        status, stdout, stderr = run(name, ["model.kav", "c.cmd", "/dev/full"])
        expect_status(case, status, 3)
        expect_in(case, "standard error", "file /dev/full: write error", stderr)

        case = f"{name} output in no folder"
        status, stdout, stderr = run(name, ["model.kav", "c.cmd", "/nonexistent/x.out"])
        expect_status(case, status, 0 if name == "kavc" else 1)
        expect_in(case, "report", "/nonexistent/x.out",
                  problem_text(name, "/nonexistent/x.out", stdout, stderr))

        for target in ("model.kav", "c.cmd"):
            case = f"{name} output onto {target}"
            sums = {"model.kav": checksum("model.kav"), "c.cmd": checksum("c.cmd")}
            status, stdout, stderr = run(name, ["model.kav", "c.cmd", target])
            expect_status(case, status, 0 if name == "kavc" else 1)
            inputs_unchanged(case, sums)
            expect_in(case, "report", target, problem_text(name, "none", stdout, stderr))

        case = f"{name} file command onto the model"
        sums = {"model.kav": checksum("model.kav")}
        write("f.cmd", "file model.kav x\nrun 3\n")
        status, stdout, stderr = run(name, ["model.kav", "f.cmd", "out.txt"])
        expect_status(case, status, 0 if name == "kavc" else 1)
        inputs_unchanged(case, sums)
        expect_in(case, "output", "is the model file", read("out.txt"))


# ---- two runs on one output ------------------------------------------------

def two_runs():
    write("long.cmd", "text\n{ first run\nrun 2147483647 1\n")
    write("short.cmd", "{ second run\nrun 3\n")
    write("flong.cmd", "text\nfile data.txt x\nrun 2147483647 1\n")
    write("fshort.cmd", "file data.txt x\n{ second run\nrun 3\n")
    for first in programs():
        for second in programs():
            case = f"{first} then {second} on one output"
            proc = start_fresh(first, ["model.kav", "long.cmd", "out.txt"])
            wait_for("out.txt", "> run 2147483647 1")
            status, stdout, stderr = run(second, ["model.kav", "short.cmd", "out.txt"])
            expect_status(case + " (second)", status, 0 if second == "kavc" else 1)
            expect_in(case, "report", "in use by another run",
                      problem_text(second, "none", stdout, stderr))
            proc.send_signal(signal.SIGTERM)
            status, _, _ = finish(proc)
            expect_status(case + " (first)", status, 143)
            out = read("out.txt")
            expect_not_in(case, "output", "second run", out)
            expect_in(case, "output", "Stopped at time step", out)

            case = f"{first} then {second} on one file of the file command"
            proc = start_fresh(first, ["model.kav", "flong.cmd", "out.txt"])
            wait_for("out.txt", "> run 2147483647 1")
            status, stdout, stderr = run(second, ["model.kav", "fshort.cmd", "out2.txt"])
            expect_status(case + " (second)", status, 0 if second == "kavc" else 1)
            expect_in(case, "output", "in use by another run", read("out2.txt"))
            proc.send_signal(signal.SIGTERM)
            finish(proc)
            data = read("data.txt") or ""
            rows = data.splitlines()
            if not rows or any(len(row.split()) != 2 for row in rows):
                fail(case, "data.txt is mixed or empty")


# ---- signals during a run --------------------------------------------------

def signals_in_runs():
    write("run.cmd", "text\n{ before\nrun 2147483647 1\n{ after\n")
    write("carlo.cmd", "text\nmontecarlo 1000000000 1\n{ after\n")
    for name in programs():
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            for cmd, where in (("run.cmd", "Stopped at time step"), ("carlo.cmd", "Stopped at trajectory")):
                case = f"{name} {sig.name} during {cmd}"
                proc = start_fresh(name, ["model.kav", cmd, "out.txt"])
                if not wait_for("out.txt", "> run 2147483647 1" if cmd == "run.cmd" else "> montecarlo"):
                    fail(case, "the command never started")
                time.sleep(0.5)
                proc.send_signal(sig)
                status, stdout, stderr = finish(proc, timeout=20)
                out = read("out.txt") or ""
                expect_in(case, "output", where, out)
                if not out.endswith("\n"):
                    fail(case, "output ends in the middle of a line")
                if name == "kavc" and sig == signal.SIGINT:
                    # kavc's SIGINT breaks the command; the file goes on.
                    expect_status(case, status, 4)
                    expect_in(case, "output", "> { after", out)
                else:
                    expect_status(case, status, 128 + sig)
                    expect_not_in(case, "output", "> { after", out)


# ---- command lines ---------------------------------------------------------

def command_lines():
    write("c.cmd", "{ ran\n")
    case = "kavc options after the model"
    status, _, _ = run("kavc", ["model.kav", "--threads", "2", "c.cmd", "out.txt"])
    expect_status(case, status, 0)
    expect_in(case, "output", "> { ran", read("out.txt"))
    case = "kavc unknown option among the files"
    status, _, stderr = run("kavc", ["model.kav", "--bogus", "1", "c.cmd"])
    expect_status(case, status, 64)
    expect_in(case, "standard error", "unknown option --bogus", stderr)
    case = "kavc missing command file"
    # The keyboard is a pipe that never ends: kavc must not wait for it.
    keys_r, keys_w = os.pipe()
    proc = start("kavc", ["model.kav", "absent.cmd"], stdin=keys_r)
    status, stdout, _ = finish(proc, timeout=10)
    os.close(keys_r)
    os.close(keys_w)
    expect_status(case, status, 1)
    expect_in(case, "output", "absent.cmd file not found", stdout)
    case = "kavc threads above the cores"
    status, _, stderr = run("kavc", ["--threads", "256", "model.kav", "c.cmd", "out.txt"])
    expect_status(case, status, 0)
    expect_in(case, "standard error", "threads on", stderr)
    if KAV:
        for option, text in (("--help", "usage: kav"), ("--version", "kav ")):
            case = f"kav {option}"
            env = dict(os.environ)
            env.pop("DISPLAY", None)
            env.pop("QT_QPA_PLATFORM", None)
            proc = subprocess.run([KAV, option], capture_output=True, env=env, timeout=30)
            expect_status(case, proc.returncode, 0)
            expect_in(case, "standard output", text, proc.stdout.decode())
        case = "kav unknown option"
        status, _, stderr = run("kav", ["model.kav", "--bogus", "c.cmd"])
        expect_status(case, status, 64)
        expect_in(case, "standard error", "unknown option --bogus", stderr)
        case = "kav command file that is a folder"
        os.makedirs("folder", exist_ok=True)
        status, _, stderr = run("kav", ["model.kav", "folder", "out.txt"])
        expect_status(case, status, 1)
        expect_in(case, "standard error", "could not read the file folder", stderr)


def byte_order_marks():
    write("bom.kav", b"\xef\xbb\xbf" + MODEL.encode())
    write("bom.cmd", b"\xef\xbb\xbf{ marked\n")
    for name in programs():
        case = f"{name} byte-order marks"
        status, _, _ = run(name, ["bom.kav", "bom.cmd", "out.txt"])
        expect_status(case, status, 0)
        out = read("out.txt")
        expect_in(case, "output", "> { marked", out)
        expect_not_in(case, "output", "\xef\xbb\xbf", out)
        expect_not_in(case, "output", "model must be declared first", out)


def main():
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        write("model.kav", MODEL)
        for group in (long_lines, dev_zero, fifo_cases, saves, bad_outputs, two_runs,
                      signals_in_runs, command_lines, byte_order_marks):
            group()
        os.chdir("/")
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
