#!/usr/bin/env bash
# The Slurm example (examples/slurm/) end to end on a single-node Slurm that
# this script starts on localhost: munged with a key and socket of its own,
# slurmctld and slurmd with a slurm.conf written here, everything under one
# temporary directory. It submits the array job and the merge job as
# examples/slurm/README.md does, waits for them, and compares the merged
# output with one kavc run of the same model and command file, byte for byte.
# Every daemon it started is stopped again (by its PID) whatever happens.
#   slurm_example.sh KAVC SOURCE_DIR
# Exit status: 0 passed, 1 failed, 77 skipped (not root, or Slurm or munge
# not installed).
set -u
kavc=$1
source_dir=$2
skip=77
wait_limit=180   # seconds for the daemons and both jobs together, well below
                 # ctest's limit so that the daemons are always stopped here

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the single-node Slurm needs root (slurmd starts jobs as their user), and this is uid $(id -u)"
  exit $skip
fi
for program in munged slurmctld slurmd sbatch scontrol squeue; do
  if ! command -v "$program" > /dev/null; then
    echo "skipped: $program is not installed (Debian's slurm-wlm and munge)"
    exit $skip
  fi
done

work=$(mktemp -d /tmp/kav-slurm.XXXXXX)
daemons=()
reference=""
started=$SECONDS

# The daemons get SIGTERM should this script be killed outright too.
start_daemon() {
  setpriv --pdeathsig TERM "$@" &
  daemons+=($!)
}
# Stops the daemons in the reverse order of their start and waits for each.
stop_daemons() {
  local i
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
    kill "${daemons[i]}" 2> /dev/null
    for _ in $(seq 50); do
      kill -0 "${daemons[i]}" 2> /dev/null || break
      sleep 0.1
    done
    kill -KILL "${daemons[i]}" 2> /dev/null
    wait "${daemons[i]}" 2> /dev/null
  done
  daemons=()
}
# Jobs still queued or running are cancelled first, so that no job step
# outlives the daemons.
clean_up() {
  cd / || return
  [ -n "${reference:-}" ] && kill "$reference" 2> /dev/null
  if [ ${#daemons[@]} -gt 0 ] && [ -n "${SLURM_CONF:-}" ]; then
    scancel --quiet --user=root 2> /dev/null
    for _ in $(seq 50); do
      [ -z "$(squeue -h -o %i 2> /dev/null)" ] && break
      sleep 0.2
    done
  fi
  stop_daemons
  # Anything still working in the temporary directory (a job step) was
  # started by this script's daemons.
  local link pid
  for link in /proc/[0-9]*/cwd; do
    pid=${link#/proc/}; pid=${pid%/cwd}
    case $(readlink "$link" 2> /dev/null) in
      "$work" | "$work"/*) echo "stopping PID $pid, left behind"; kill -KILL "$pid" 2> /dev/null ;;
    esac
  done
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
  echo "FAILED: $*"
  # The jobs' messages first, then the daemons' logs.
  for log in "$work"/project/parts/slurm-*.out "$work"/log/*; do
    [ -s "$log" ] || continue
    echo "--- $log (last lines)"
    tail -n 12 "$log"
  done
  exit 1
}

# Two ports nobody listens on, from the kernel (both held while asked for,
# so that they differ).
free_ports() {
  /usr/bin/python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))'
}

# The project as a fresh clone has it: the examples, and kavc where the build
# puts it.
project=$work/project
mkdir -p "$project/build/console"
ln -s "$source_dir/examples" "$project/examples"
ln -s "$(readlink -f "$kavc")" "$project/build/console/kavc"

# The one-process output, made while the daemons start.
(cd "$project" && exec setpriv --pdeathsig TERM build/console/kavc examples/pva.kav examples/slurm/viability.cmd expected.txt \
   > "$work/expected.stdout" 2>&1) &
reference=$!

# munged: a key of its own, its socket in the work directory.
mkdir -p "$work/munge" "$work/log" "$work/state" "$work/spool"
chmod 755 "$work/munge"   # clients reach the socket through it
head -c 1024 /dev/urandom > "$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
socket=$work/munge/munge.socket
start_daemon munged --foreground --force --key-file="$work/munge/munge.key" --socket="$socket" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
  --log-file="$work/log/munged.log" 2> "$work/log/munged.out"

# slurm.conf: one node, localhost, with the machine's CPUs; processes tracked
# by their parents (no cgroups, no systemd); no accounting.
cpus=$(nproc)
read -r controller_port node_port < <(free_ports)
conf=$work/slurm.conf
: > "$work/plugstack.conf"
cat > "$conf" <<EOF
ClusterName=kavtest
SlurmctldHost=localhost
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
PlugStackConfig=$work/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
DependencyParameters=kill_invalid_depend
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=main Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$conf

for _ in $(seq 50); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || fail "munged did not start"

start_daemon slurmctld -D -f "$conf" 2> "$work/log/slurmctld.out"
start_daemon slurmd -D -f "$conf" -N localhost 2> "$work/log/slurmd.out"

# The node is idle once slurmd has registered with slurmctld.
state=""
while [ $((SECONDS - started)) -lt $wait_limit ]; do
  state=$(sinfo -h -n localhost -o %T 2> /dev/null)
  [ "$state" = idle ] && break
  for pid in "${daemons[@]}"; do
    kill -0 "$pid" 2> /dev/null || fail "a daemon ended (PID $pid)"
  done
  sleep 0.5
done
[ "$state" = idle ] || fail "the node did not come up (state: ${state:-none})"
echo "Slurm up after $((SECONDS - started)) s"

# The README's lines, with job ids kept.
cd "$project" || fail "no project directory"
mkdir -p parts
array=$(sbatch --parsable examples/slurm/montecarlo_parts.sh) || fail "sbatch of the array job"
array=${array%%;*}
merge=$(sbatch --parsable --dependency="afterok:$array" examples/slurm/merge_parts.sh) ||
  fail "sbatch of the merge job"
merge=${merge%%;*}
echo "array job $array, merge job $merge"

# Both jobs leave the queue once the merge has ended (or was cancelled
# because a task failed).
job_state() { scontrol -o show job "$1" 2> /dev/null | grep -o 'JobState=[A-Z_]*' | head -n 1; }
merge_state=""
while [ $((SECONDS - started)) -lt $wait_limit ]; do
  merge_state=$(job_state "$merge")
  case $merge_state in
    JobState=PENDING | JobState=RUNNING | JobState=CONFIGURING | JobState=COMPLETING | "") sleep 0.5 ;;
    *) break ;;
  esac
done
echo "merge job: ${merge_state#JobState=} after $((SECONDS - started)) s"
[ "$merge_state" = JobState=COMPLETED ] || {
  scontrol -o show job "$array" | grep -o 'ArrayTaskId=[0-9]* .*JobState=[A-Z_]*' | sed 's/ .*JobState=/: /'
  fail "the merge job did not complete"
}
parts=(parts/part.*)
echo "${#parts[@]} parts merged"

wait "$reference" || fail "the one-process run: $(cat "$work/expected.stdout")"
[ -f viability.txt ] || fail "the merge wrote no viability.txt"
cmp expected.txt viability.txt || {
  diff expected.txt viability.txt | head -n 20
  fail "the merged output differs from the one-process output"
}
echo "merged output = one-process output ($(wc -l < viability.txt) lines)"
