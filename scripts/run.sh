#!/usr/bin/env bash
# Installs what is missing, builds, and starts the English edition on the
# shipped demo tender.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/bin/pricora --script resources/demo.script
  echo "No display: the English demo tender was opened in script mode."
  echo "  main window:    build/demo-main.png  (opening screen: build/demo-opening.png,"
  echo "                  totals window: build/demo-totals.png)"
  echo "  the bid report: build/demo-report.pdf"
  echo "  its text:       build/demo-main.txt"
  exit 0
fi
# The working folder makes the file dialog open beside the demo tenders:
# choose demo-en.lrm (English) there.
exec build/bin/pricora build/examples "$@"
