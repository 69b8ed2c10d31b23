#!/usr/bin/env bash
# Checks that every C and C++ file is in the project's style (.clang-format);
# `clang-format -i FILE` puts one in it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.h' '*.c' '*.cpp' | xargs -0 clang-format --dry-run -Werror
