#!/usr/bin/env bash
# Installs what training the lip-sync network needs beyond scripts/setup:
# Debian's PyTorch and NumPy (CPU), OpenBLAS (in place of the reference BLAS
# it makes PyTorch several times faster), festival and the voices the speech
# comes from. Run by hand before train.py; CI never trains.
set -euo pipefail
PACKAGES=(python3-torch python3-numpy libopenblas0-serial festival festvox-kallpc16k festvox-kdlpc16k festvox-us-slt-hts)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
