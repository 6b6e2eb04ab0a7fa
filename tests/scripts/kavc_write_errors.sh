#!/usr/bin/env bash
# kavc's own output that cannot be written (a full disk: /dev/full) is
# reported once on standard error and the exit status says so.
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

# All is well: status 0, nothing on standard error.
"$kavc" model.kav commands.cmd out.txt > stdout.txt 2> stderr.txt
status=$?
[ "$status" = 0 ] || fail "exit status $status with room for the output"
[ -s stderr.txt ] && fail "standard error: $(cat stderr.txt)"

exit $failed
