#!/usr/bin/env bash
# Monte Carlo in parts, measured whole: a run of TRAJECTORIES (default
# 1000000) trajectories of examples/pva.kav, 20 steps, with its viability
# figures, computed as PARTS (default 100) kavc processes two at a time,
# merged in a shuffled order, and compared byte for byte with the one-process
# run on THREADS (default 2) threads. Prints the processor seconds of the
# parts and of the one-process run, and the merge's wall and processor
# seconds and peak memory.
#
#   bench/parts_merge.sh BUILD_DIR
set -euo pipefail
kavc=$(cd "$1" && pwd)/console/kavc
here=$(cd "$(dirname "$0")" && pwd)
trajectories=${TRAJECTORIES:-1000000}
parts=${PARTS:-100}
threads=${THREADS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/../examples/pva.kav" .
printf 'montecarlo 20 %s 20 150\nviability 10\n' "$trajectories" > run.cmd

# Processor seconds (user + system) of a command and everything it waits for.
cpu_of() {
  /usr/bin/time -f '%U %S' -o cpu.time "$@" > /dev/null
  awk '{print $1 + $2}' cpu.time
}

part_cpu=$(cpu_of sh -c "seq 1 $parts | xargs -P2 -I{} '$kavc' --threads 1 --part {}/$parts pva.kav run.cmd part.{}")
one_cpu=$(cpu_of "$kavc" --threads "$threads" pva.kav run.cmd one.txt)
ls part.* | shuf > order
/usr/bin/time -f '%e %U %S %M' -o merge.time "$kavc" --merge merged.txt $(cat order) > /dev/null
read -r wall user sys peak < merge.time
cmp -s merged.txt one.txt && same=yes || same=NO
echo "$parts parts of montecarlo 20 $trajectories: parts ${part_cpu} s processor, one process ${one_cpu} s processor (ratio $(awk "BEGIN {printf \"%.3f\", $part_cpu / $one_cpu}"))"
echo "merge: ${wall} s wall, $(awk "BEGIN {print $user + $sys}") s processor, peak ${peak} kB; part files $(du -sh . | cut -f1) in all; merged output equals the one-process output: $same"
[ "$same" = yes ]
