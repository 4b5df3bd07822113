#!/bin/sh
# Kills a writing process at a thousand random moments and checks after each
# kill that every acknowledged write of the record store survived. With
# STORE_STRESS=power the power goes instead, at a random write or sync of
# the store (only what was synced survives).
# Usage: [STORE_STRESS=kill|power] scripts/stress-store.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-1000}
mode=${STORE_STRESS:-kill}
bin="$build/bin/test_store"
if [ ! -x "$bin" ]; then
    echo "no $bin: build the target test_store first" >&2
    exit 2
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
case "$mode" in
kill)
    export STORE_KILL_RUNS="$runs"
    export STORE_KILL_SEED="${STORE_KILL_SEED:-$(date +%s)}"
    echo "kill runs: $runs, seed: $STORE_KILL_SEED"
    exec "$bin" --gtest_filter='StoreKill.*'
    ;;
power)
    export STORE_POWER_RUNS="$runs"
    export STORE_POWER_SEED="${STORE_POWER_SEED:-$(date +%s)}"
    echo "power cut runs: $runs, seed: $STORE_POWER_SEED"
    exec "$bin" --gtest_filter='StorePower.RandomCuts*'
    ;;
*)
    echo "STORE_STRESS must be kill or power" >&2
    exit 2
    ;;
esac
