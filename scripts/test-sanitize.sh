#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UBSan into
# build-asan/ (the fuzz targets of scripts/fuzz.sh share this build) and runs
# every test there. Run after scripts/install-deps.sh.
# Usage: scripts/test-sanitize.sh [ctest arguments, e.g. -R test_tender]
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-asan"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DPRICORA_FUZZ=ON -DPRICORA_BENCH=OFF >/dev/null
cmake --build "$build" -j2

# Qt and the system libraries are not instrumented. Leaks are checked, less
# those of libraries that keep caches to the end of the process
# (cmake/sanitizers/lsan.supp).
supp="$PWD/cmake/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp:${UBSAN_OPTIONS:-}"
command -v llvm-symbolizer >/dev/null || export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/xdg-runtime" && chmod 700 "$build/xdg-runtime"
export XDG_RUNTIME_DIR="$PWD/$build/xdg-runtime"
# Instrumented programs run two to five times slower: a longer timeout.
ctest --test-dir "$build" --output-on-failure -j2 --timeout 900 "$@"
