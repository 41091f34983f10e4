#!/usr/bin/env bash
# One short game of the window soak at top speed under valgrind's memcheck: any invalid read or
# write, use of an uninitialised value or definite leak fails it.
#   memcheck.sh WINDOW_SOAK
# Exits 77 (skipped) where valgrind is not installed.
set -euo pipefail
soak=$1
if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: memcheck skipped" >&2
    exit 77
fi
exec valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    "$soak" --games 1 --speed 20
