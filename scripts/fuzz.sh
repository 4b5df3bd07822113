#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS (default 60) from its seed corpus,
# in the build of scripts/test-sanitize.sh. An input that crashes a target is
# written to fuzz/regressions/<target>/ (commit it: the test
# <target>_regressions replays it) and the script fails.
# Usage: scripts/fuzz.sh [SECONDS]
#        scripts/fuzz.sh --seeds   rewrites the seed corpora from the demo tenders
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-asan"
targets=(fuzz_records fuzz_tender_json fuzz_import)
if [ ! -f "$build/build.ninja" ]; then
  echo "no $build: run scripts/test-sanitize.sh first" >&2
  exit 2
fi

if [ "${1:-}" = "--seeds" ]; then
  cmake --build "$build" -j2 --target fuzz_make_seeds
  ASAN_OPTIONS=detect_leaks=0 "$build/bin/fuzz_make_seeds" fuzz/corpus examples/demo-*.json
  exit 0
fi

seconds=${1:-60}
cmake --build "$build" -j2 --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/cmake/sanitizers/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/cmake/sanitizers/ubsan.supp:${UBSAN_OPTIONS:-}"
command -v llvm-symbolizer >/dev/null || export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14

failed=()
for t in "${targets[@]}"; do
  # New inputs collect in the build's copy of the corpus; the seeds in git
  # stay as they are.
  work="$build/fuzz-corpus/$t"
  mkdir -p "$work" "fuzz/regressions/$t"
  # Longer inputs only slow the runs down: a few records, or a small source,
  # reach every decoder.
  max_len=4096
  [ "$t" = fuzz_tender_json ] && max_len=8192
  [ "$t" = fuzz_import ] && max_len=16384
  opts=(-max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=20
        -artifact_prefix="fuzz/regressions/$t/" -print_final_stats=1)
  [ -f "fuzz/$t.dict" ] && opts+=(-dict="fuzz/$t.dict")
  echo "== $t: $seconds s"
  if ! "$build/bin/$t" "${opts[@]}" "$work" "fuzz/corpus/$t" >"$build/$t.log" 2>&1; then
    failed+=("$t")
    # The report: the crash's stack and the input it was written to.
    grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse|INITED|RELOAD)' "$build/$t.log" | tail -n 80 >&2
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' \
      "$build/$t.log" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found crashes in: ${failed[*]} (inputs in fuzz/regressions/)" >&2
  exit 1
fi
