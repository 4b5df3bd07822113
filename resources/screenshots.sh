#!/usr/bin/env bash
# Remakes the README's pictures of both editions with the program itself.
# Usage: resources/screenshots.sh [build folder]   (from the top of the source tree)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mkdir -p docs/screenshots
for edition in en he; do
  exe=$build/bin/pricora
  [ "$edition" = he ] && exe=$build/bin/pricorah
  script=$(mktemp)
  cat >"$script" <<SCRIPT
screenshot docs/screenshots/opening-$edition.png
open $build/examples/demo-$edition
screenshot docs/screenshots/main-$edition.png
close
SCRIPT
  QT_QPA_PLATFORM=offscreen "$exe" --script "$script"
  rm -f "$script"
done
echo "docs/screenshots/: opening-en.png main-en.png opening-he.png main-he.png"
