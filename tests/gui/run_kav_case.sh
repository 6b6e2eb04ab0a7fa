#!/usr/bin/env bash
# Runs one batch-mode golden case of kav in a scratch copy of the case folder.
#   run_kav_case.sh KAV CASE_DIR [EXPECT_DIR]
# EXPECT_DIR (default CASE_DIR) holds:
#   args            the arguments: model file, command file, batch output file
#   expected.files/ each file there must equal the file of that name that
#                   the run left behind (the batch output file among them);
#                   an elapsed time ("850 ms", "1 mn 1 s", ...) alone on a
#                   line is compared as "(elapsed)"
#   expected.boxes  optional: the texts of the message boxes shown, each
#                   followed by a line "----"; without it no box may show
#   status          optional: the expected exit status (default 0)
# KAV is the real program (for cases that show no box) or the test driver,
# which answers every box and records its text in actual.boxes.
set -u
kav=$1
case_dir=$2
expect_dir=${3:-$2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$case_dir"/. "$work"
[ "$expect_dir" != "$case_dir" ] && cp -r "$expect_dir"/. "$work"
cd "$work" || exit 1

args=()
if [ -f args ]; then read -r -a args < args; fi
export QT_QPA_PLATFORM=offscreen
timeout 120 "$kav" "${args[@]}" < /dev/null > actual.stdout 2> actual.stderr
status=$?

want_status=0
[ -f status ] && want_status=$(cat status)
failed=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  failed=1
fi
elapsed='^([0-9]+ ms|[0-9]+ s|[0-9]+ mn [0-9]+ s|[0-9]+ h [0-9]+ mn)$'
for want in expected.files/*; do
  name=$(basename "$want")
  if [ -f "$name" ]; then sed -E -i "s/$elapsed/(elapsed)/" "$name"; fi
  if ! diff -u "$want" "$name"; then failed=1; fi
done
if [ -f expected.boxes ]; then
  if ! diff -u expected.boxes actual.boxes; then failed=1; fi
elif [ -f actual.boxes ]; then
  echo "unexpected message boxes:"; cat actual.boxes; failed=1
fi
if [ "$failed" != 0 ] && [ -s actual.stderr ]; then
  echo "standard error:"; grep -v propagateSizeHints actual.stderr
fi
exit $failed
