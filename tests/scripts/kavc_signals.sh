#!/usr/bin/env bash
# kavc and its signals, on the real program: SIGINT breaks a long command
# and the command file goes on; SIGINT at the prompt ends the program as
# quit does; SIGTERM and SIGHUP end it with 128 + the signal, every output
# flushed and closed. What a command wrote before its first step (the echo,
# the header) is in the output file while the command runs.
set -u
kavc=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# Waits until the file holds the text (fixed string), at most 20 s.
wait_for() {
  local file=$1 text=$2
  for _ in $(seq 200); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "waited in vain for '$text' in $file"
  return 1
}

# Starts kavc in the background with its standard output in stdout.txt.
start() {
  "$kavc" "$@" > stdout.txt 2> stderr.txt &
  pid=$!
  pids+=("$pid")
}

# Starts kavc on the model with the keyboard read from a named pipe that
# stays open (fd 3), so that kavc waits at its prompt.
start_at_prompt() {
  rm -f keys
  mkfifo keys
  exec 3<> keys
  "$kavc" model.kav < keys > stdout.txt 2> stderr.txt &
  pid=$!
  pids+=("$pid")
}

finish() {
  local want=$1 what=$2
  wait "$pid"
  local got=$?
  [ "$got" = "$want" ] || fail "$what: exit status $got, expected $want"
}

cat > model.kav <<'MODEL'
defmod pop(1)
rel: rx

defrel rx
x = a * x

defvar a = 1

defvar x = 1
MODEL

# SIGINT breaks a run after its current step, which says where it stopped;
# the next lines run.
printf 'text\nrun 2147483647 1\n{ after the run\nmontecarlo 1000000000 1\n{ after montecarlo\nparam a 0 1 0.0000000001\nrun 0\n{ after param\n' > long.cmd
start model.kav long.cmd out.txt
# Echo and header are in the file while the run goes on.
wait_for out.txt "> run 2147483647 1"
kill -INT "$pid"
wait_for out.txt "> { after the run"
wait_for out.txt "Montecarlo 1000000000 1"
kill -INT "$pid"
wait_for out.txt "> { after montecarlo"
wait_for out.txt "> run 0"
sleep 0.5
kill -INT "$pid"
# A command broken off leaves its output incomplete: the status says so.
finish 4 "breaks"
grep -qx "Model pop -> pop = 1.0" out.txt || fail "the broken run ends without its growth rates"
grep -qE "^Stopped at time step [0-9]+ of 2147483647$" out.txt || fail "the broken run does not say where it stopped"
grep -qE "^Stopped at trajectory 1 of 1$" out.txt || fail "the broken Monte Carlo run does not say where it stopped"
grep -qx "after the run" out.txt || fail "no line after the broken run"
grep -qx "after montecarlo" out.txt || fail "no line after the broken Monte Carlo run"
grep -qx "after param" out.txt || fail "no line after the broken parameter run"
grep -q "Stochastic growth rate" out.txt && fail "a broken Monte Carlo run wrote its report"

# SIGINT at the prompt ends the program as quit does.
start_at_prompt
wait_for stdout.txt "? "
kill -INT "$pid"
finish 0 "SIGINT at the prompt"
exec 3>&-

# SIGTERM during a run: the output file of the file command ends with a
# whole line, the output file holds the echo, status 128 + 15.
printf 'file data.txt x\nrun 2147483647 1\n' > term.cmd
rm -f out.txt  # the echo waited for must be this run's
start model.kav term.cmd out.txt
wait_for out.txt "> run 2147483647 1"
sleep 0.5
kill -TERM "$pid"
finish 143 "SIGTERM"
[ -s data.txt ] || fail "SIGTERM: data.txt is empty"
[ -z "$(tail -c 1 data.txt)" ] || fail "SIGTERM: data.txt ends in the middle of a line"
tail -n 1 data.txt | grep -qE '^ *[0-9]+ 1\.0000$' || fail "SIGTERM: last line of data.txt is cut"

# SIGHUP at the prompt: status 128 + 1.
start_at_prompt
wait_for stdout.txt "? "
kill -HUP "$pid"
finish 129 "SIGHUP at the prompt"
exec 3>&-

exit $failed
