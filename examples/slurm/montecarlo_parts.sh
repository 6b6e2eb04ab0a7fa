#!/bin/bash
# A Monte Carlo run in parts, one per array task: task K of N runs the command
# file with every montecarlo command doing only its K-th share of the
# trajectories and writes parts/part.K. Submitted from the project root (see
# README.md here); merge_parts.sh puts the parts together. More tasks than the
# header's: sbatch --array=1-64 examples/slurm/montecarlo_parts.sh.
#SBATCH --job-name=kav-parts
#SBATCH --array=1-8
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=parts/slurm-%A_%a.out
set -euo pipefail
kavc=${KAVC:-build/console/kavc}
model=${KAV_MODEL:-examples/pva.kav}
commands=${KAV_COMMANDS:-examples/slurm/viability.cmd}
# One thread per CPU the task was given: more would only share them.
exec "$kavc" --threads "${SLURM_CPUS_PER_TASK:-1}" --part slurm "$model" "$commands" parts/part.%k
