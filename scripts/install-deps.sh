#!/usr/bin/env bash
# Installs what building and testing Pricora needs on a fresh Debian 12
# machine. Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(qt6-base-dev libsqlite3-dev libxlsxwriter-dev culmus fonts-liberation2 fonts-urw-base35
          xvfb xauth xfonts-base poppler-utils
          # Qt's own Hebrew texts (qtbase_he.qm) for the Hebrew edition's dialogs
          qt6-translations-l10n
          cmake ninja-build g++ libgtest-dev libbenchmark-dev
          # the XLSX export tests read the workbook with unzip
          unzip
          # the sanitizer build and the fuzzers (scripts/test-sanitize.sh,
          # scripts/fuzz.sh): clang's sanitizer and libFuzzer runtimes come
          # with libclang-rt-14-dev (clang only recommends it; libfuzzer-14-dev
          # is libFuzzer for other compilers, not needed); llvm-14
          # brings llvm-symbolizer for readable stacks
          clang libclang-rt-14-dev llvm-14
          # the formatting check (scripts/check-format.sh)
          clang-format
          # a real print queue for the print-queue test: a private scheduler
          # with the cups-pdf back end (tests/app/test_print_queue_e2e.cpp)
          cups printer-driver-cups-pdf
          # the package check (scripts/test-package.sh): registers the
          # tender type and validates the menu entries in the scratch root
          shared-mime-info desktop-file-utils)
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
