#!/usr/bin/env bash
# Runs one golden case split into N parts and merged: each part is a
# separate kavc --part K/N, the merge takes the part files in a shuffled
# order, and the banner on standard output followed by the merged output
# must be the case's expected output byte for byte, its files too.
#   run_parts.sh KAVC CASE_DIR N [OPTIONS]
set -u
kavc=$1
case_dir=$2
parts=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$case_dir"/. "$work"
cd "$work" || exit 1

args=()
read -r -a args < args
options=()
if [ $# -ge 4 ]; then read -r -a options <<< "$4"; fi
model=${args[0]}
commands=${args[1]}
output=${args[2]:-merged.out}

failed=0
for k in $(seq 1 "$parts"); do
  if ! timeout 60 "$kavc" "${options[@]}" --part "$k/$parts" "$model" "$commands" "part.%k" > /dev/null 2> part.stderr; then
    echo "part $k of $parts failed:"; cat part.stderr; failed=1
  fi
done
mapfile -t shuffled < <(ls part.[0-9]* | shuf)
timeout 60 "$kavc" --merge "$output" "${shuffled[@]}" < /dev/null > actual.stdout 2> actual.stderr
status=$?
if [ "$status" != 0 ]; then echo "merge: exit status $status"; failed=1; fi
if [ ${#args[@]} -ge 3 ]; then
  if ! diff -u expected.stdout actual.stdout; then failed=1; fi
else
  if ! diff -u expected.stdout <(cat actual.stdout "$output"); then failed=1; fi
fi
if [ -d expected.files ]; then
  for want in expected.files/*; do
    name=$(basename "$want")
    if ! diff -u "$want" "$name"; then failed=1; fi
  done
fi
if [ -s actual.stderr ]; then echo "standard error:"; cat actual.stderr; fi
exit $failed
