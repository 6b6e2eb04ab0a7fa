#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Idempotent: with everything present it installs nothing and is quick.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev liblapack-dev
          clang libclang-rt-14-dev qt6-base-dev qt6-svg-dev
          pybind11-dev python3 python3-dev python3-numpy python3-pandas python3-matplotlib
          python3-pytest python3-scipy python3-mpmath python3-distributed
          slurm-wlm munge)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
