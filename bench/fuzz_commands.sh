#!/usr/bin/env bash
# A longer run of the command fuzz target than CI's minute, for its speed
# and reach: executions per second and coverage (cov: edges, ft: features)
# from libFuzzer's last status line. Not part of CI.
#
#   bench/fuzz_commands.sh BUILD_FUZZ_DIR [SECONDS]
#
# BUILD_FUZZ_DIR is the clang fuzz build (-DKAV_FUZZ=ON, target
# command_fuzz built); SECONDS defaults to 600. The corpus starts from the
# seeds in a temporary directory, so that runs compare.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$build/fuzz/command_fuzz" -max_total_time="$seconds" -timeout=10 -dict="$source_dir/fuzz/commands.dict" \
  -artifact_prefix="$build/command-" "$work/corpus" "$source_dir/fuzz/command_seeds" \
  "$source_dir/tests/fuzz_regressions" 2>"$work/log" || { tail -40 "$work/log"; exit 1; }
grep -E 'INITED|DONE' "$work/log" | sed -E 's/ (lim|rss|corp): [^ ]*//g'
grep -E '^Done' "$work/log"
