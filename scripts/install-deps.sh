#!/usr/bin/env bash
# Installs what building and testing Pricora needs on a fresh Debian 12
# machine. Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(qt6-base-dev libsqlite3-dev culmus fonts-liberation2 fonts-urw-base35
          xvfb xauth xfonts-base poppler-utils
          cmake ninja-build g++ libgtest-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
