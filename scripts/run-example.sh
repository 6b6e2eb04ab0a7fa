#!/usr/bin/env bash
# Builds kavc and runs the bundled example session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
exec build/console/kavc examples/pva.kav examples/session.cmd
