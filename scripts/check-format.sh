#!/usr/bin/env bash
# Fails when a C++ source differs from the project's clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
git ls-files '*.cpp' '*.h' | grep -E '^(src|tests|tools|fuzz|bench|resources)/' |
  xargs clang-format --dry-run --Werror
echo "formatting: every source follows .clang-format"
