#!/usr/bin/env bash
# Runs one golden case: the real kavc in a scratch copy of the case folder.
# An optional third argument holds options put before the case's arguments
# (blank-separated), e.g. "--threads 7" for a case that must not depend on them.
#   args            the arguments, separated by blanks (paths relative to the case)
#   stdin           optional: what the keyboard gives (default: nothing)
#   status          optional: the expected exit status (default 0)
#   expected.stdout the whole standard output
#   expected.files/ optional: each file there must equal the file of that
#                   name that the run left behind
set -u
kavc=$1
case_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$case_dir"/. "$work"
cd "$work" || exit 1

args=()
if [ -f args ]; then read -r -a args < args; fi
if [ $# -ge 3 ]; then read -r -a options <<< "$3"; args=("${options[@]}" "${args[@]}"); fi
input=/dev/null
[ -f stdin ] && input=stdin
want_status=0
[ -f status ] && want_status=$(cat status)

timeout 60 "$kavc" "${args[@]}" < "$input" > actual.stdout 2> actual.stderr
got_status=$?

failed=0
if [ "$got_status" != "$want_status" ]; then
  echo "exit status $got_status, expected $want_status"
  failed=1
fi
if ! diff -u expected.stdout actual.stdout; then failed=1; fi
if [ -d expected.files ]; then
  for want in expected.files/*; do
    name=$(basename "$want")
    if ! diff -u "$want" "$name"; then failed=1; fi
  done
fi
if [ -s actual.stderr ]; then
  echo "standard error:"; cat actual.stderr
fi
exit $failed
