#!/usr/bin/env bash
# Builds and runs the whole test suite three ways: a plain optimised build,
# AddressSanitizer + UndefinedBehaviorSanitizer, and ThreadSanitizer for the
# tests labelled "threads"; the sanitizer builds use clang and its lock
# analysis. Installs missing Debian packages first.
#   scripts/test.sh [build-root]     (default: ./build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build}
jobs=$(nproc)

scripts/install-deps.sh

run_suite() { # name, ctest args..., -- cmake args...
  local name=$1; shift
  local ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift || true
  echo "== ${name}: configure and build"
  cmake -S . -B "$root/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$root/$name" -j"$jobs"
  echo "== ${name}: test"
  (cd "$root/$name" && ctest --output-on-failure -j"$jobs" "${ctest_args[@]}")
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_suite plain -- -DPLENAR_BUILD_BENCHMARKS=ON
# The sanitizer builds use clang, which also checks the lock annotations.
sanitizer_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
run_suite asan -- -DPLENAR_SANITIZE=address -DPLENAR_BUILD_BENCHMARKS=OFF "${sanitizer_compilers[@]}"
run_suite tsan -L threads -- -DPLENAR_SANITIZE=thread -DPLENAR_BUILD_BENCHMARKS=OFF "${sanitizer_compilers[@]}"
