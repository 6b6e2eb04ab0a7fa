#!/usr/bin/env bash
# The speed comparison, run side by side in one sitting: kavc against its
# numpy peers (bench/peers/), kavc on 1 and 2 threads, kav in batch mode on
# an X display against kavc. Each figure is the median wall time of REPEAT
# runs (default 3); ratios are printed beside the targets.
#
#   bench/compare.sh BUILD_DIR [DISPLAY]
#
# BUILD_DIR holds console/kavc, gui/kav and bench/hotspot_bench (configure
# with -DKAV_BENCH=ON). DISPLAY (e.g. :26, an Xvfb display) enables the kav
# part. PYTHON (default /usr/bin/python3, Debian's, with python3-numpy)
# runs the peers.
set -euo pipefail
build=$(cd "$1" && pwd)
display=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-/usr/bin/python3}
repeat=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" "$here/peers/make_models.py" "$work"
cp "$here/../examples/pva.kav" "$work/"
cd "$work"

# Median wall seconds of REPEAT runs of a command.
median() {
  local times=()
  for _ in $(seq "$repeat"); do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (repeat + 1) / 2 ))p"
}
# The seconds a peer reports for its own computation (median of REPEAT).
peer_seconds() {
  for _ in $(seq "$repeat"); do "$python" "$@" | sed -n 's/^seconds //p'; done |
    sort -g | sed -n "$(( (repeat + 1) / 2 ))p"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }

kavc=$build/console/kavc
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

printf 'text\nmontecarlo 100 10000\n' > viability.cmd
exact1=$(median "$kavc" --threads 1 viability.kav viability.cmd)
exact2=$(median "$kavc" --threads 2 viability.kav viability.cmd)
echo "exact montecarlo 100 10000: 1 thread ${exact1}s, 2 threads ${exact2}s," \
     "speed-up $(ratio "$exact1" "$exact2") (target >= 1.7)"

fast=$(median "$kavc" --variates fast viability.kav viability.cmd)
numpy=$(peer_seconds "$here/peers/viability.py" 100 10000)
echo "fast montecarlo 100 10000 (every core): kavc ${fast}s (whole process)," \
     "numpy ${numpy}s (its computation), kavc/numpy $(ratio "$fast" "$numpy") (target <= 1)"

printf 'text\nmontecarlo 100 1000\n' > stage50.cmd
fast50=$(median "$kavc" --variates fast stage50.kav stage50.cmd)
numpy50=$(peer_seconds "$here/peers/stage50.py" 100 1000)
echo "fast 50-class stage model, montecarlo 100 1000: kavc ${fast50}s, numpy ${numpy50}s," \
     "kavc/numpy $(ratio "$fast50" "$numpy50") (target <= 2)"

if [ -x "$build/bench/hotspot_bench" ]; then
  # Aggregates need at least two repetitions.
  "$build/bench/hotspot_bench" --benchmark_repetitions=$(( repeat < 3 ? 3 : repeat )) \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2> /dev/null |
    grep '_median' > hotspots.csv || true
  seconds_of() {  # a benchmark's median processor time in seconds (the peers report theirs)
    awk -F, -v name="\"$1_median\"" '$1 == name {
      unit = $5; gsub(/"/, "", unit); f = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1;
      printf "%.6f", $4 * f }' hotspots.csv
  }
  prop=$(seconds_of prop_matrix100)
  classify=$(seconds_of classify_matrix100)
  compile=$(seconds_of compile_big_model)
  eig=$(peer_seconds "$here/peers/eig100.py" matrix100.kav)
  echo "prop on 100 x 100: ${prop}s, numpy eig(A) + eig(A.T) ${eig}s," \
       "prop/numpy $(ratio "$prop" "$eig") (target <= 3); classification ${classify}s," \
       "$(echo "scale=1; 100 * $classify / $prop" | bc -l) % of prop (target < 10)"
  echo "compile 3300 lines, 1600 variables: ${compile}s (target < 0.025)"
fi

if [ -n "$display" ] && [ -x "$build/gui/kav" ]; then
  for commands in "run 2000000 100000" "montecarlo 200 2000"; do
    printf '%s\n' "$commands" > pva.cmd
    c=$(median "$kavc" pva.kav pva.cmd out-kavc.txt)
    k=$(DISPLAY=$display median "$build/gui/kav" pva.kav pva.cmd out-kav.txt)
    echo "pva «$commands»: kav ${k}s, kavc ${c}s, kav/kavc $(ratio "$k" "$c") (target <= 1.3)"
  done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
