#!/bin/bash
# Merges the parts the array job wrote into the output one kavc run of the
# model and command file writes: submitted with --dependency=afterok:<array
# job> so that it starts once every task has ended well. kavc refuses, and
# writes nothing, when a part is missing, doubled, broken or of another run.
#SBATCH --job-name=kav-merge
#SBATCH --ntasks=1
#SBATCH --output=parts/slurm-%j-merge.out
set -euo pipefail
kavc=${KAVC:-build/console/kavc}
exec "$kavc" --merge "${KAV_OUTPUT:-viability.txt}" parts/part.*
