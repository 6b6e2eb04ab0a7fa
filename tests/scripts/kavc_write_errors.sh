#!/usr/bin/env bash
# kavc's own output: when it cannot be written (a full disk: /dev/full) that
# is reported once on standard error and the exit status says so; standard
# output never writes into the model or the command file.
set -u
kavc=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

cat > model.kav <<'MODEL'
defmod pop(1)
rel: rx

defrel rx
x = a * x

defvar a = 1

defvar x = 1
MODEL
printf 'run 2000 1\nrun 2000 1\n' > commands.cmd

# Standard output on a full disk.
"$kavc" model.kav commands.cmd > /dev/full 2> stderr.txt
status=$?
[ "$status" = 3 ] || fail "standard output full: exit status $status, expected 3"
want="Error: Symb - file standard output: write error"
[ "$(cat stderr.txt)" = "$want" ] || fail "standard output full: standard error was '$(cat stderr.txt)'"

# The output file argument on a full disk.
"$kavc" model.kav commands.cmd /dev/full > stdout.txt 2> stderr.txt
status=$?
[ "$status" = 3 ] || fail "output file full: exit status $status, expected 3"
want="Error: Symb - file /dev/full: write error"
[ "$(cat stderr.txt)" = "$want" ] || fail "output file full: standard error was '$(cat stderr.txt)'"

# The usage text on a full disk.
"$kavc" --help > /dev/full 2> stderr.txt
status=$?
[ "$status" = 3 ] || fail "--help on a full disk: exit status $status, expected 3"
want="Error: Symb - file standard output: write error"
[ "$(cat stderr.txt)" = "$want" ] || fail "--help on a full disk: standard error was '$(cat stderr.txt)'"

# Standard output appended by the shell to the command file or the model
# file: refused before anything is written.
cp commands.cmd kept.cmd
cp model.kav kept.kav
"$kavc" model.kav commands.cmd >> commands.cmd 2> stderr.txt
status=$?
[ "$status" = 1 ] || fail "output into the command file: exit status $status, expected 1"
[ "$(cat stderr.txt)" = "Error: standard output is the command file" ] ||
  fail "output into the command file: standard error was '$(cat stderr.txt)'"
cmp -s commands.cmd kept.cmd || fail "the command file was written"
"$kavc" ./model.kav commands.cmd >> model.kav 2> stderr.txt
status=$?
[ "$status" = 1 ] || fail "output into the model file: exit status $status, expected 1"
[ "$(cat stderr.txt)" = "Error: standard output is the model file" ] ||
  fail "output into the model file: standard error was '$(cat stderr.txt)'"
cmp -s model.kav kept.kav || fail "the model file was written"

# All is well: status 0, nothing on standard error.
"$kavc" model.kav commands.cmd out.txt > stdout.txt 2> stderr.txt
status=$?
[ "$status" = 0 ] || fail "exit status $status with room for the output"
[ -s stderr.txt ] && fail "standard error: $(cat stderr.txt)"

exit $failed
