#!/usr/bin/env bash
# Installs what is missing, builds, and starts the English edition on the
# shipped demo tender.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [ ! -x build/bin/pricora ]; then
  echo "The program itself is not built yet: this build provides the libraries, tender-tool and the tests."
  if [ -x build/bin/tender-tool ] && [ -f build/examples/demo-en.lrm ]; then
    echo "The demo tender is at build/examples/demo-en; tender-tool check says:"
    build/bin/tender-tool check build/examples/demo-en || true
  fi
  exit 0
fi
exec build/bin/pricora "$@"
