#!/usr/bin/env bash
# The history page with 700 stored results (500 LAN, 200 internet): the time from the
# tile to the cards, the frames while the list scrolls, and the CSV export.
# Usage: bench/history_screen.sh [BUILD_DIR]   (default: build/release, else build/asan)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build/release}"
[ -x "$dir/tests/app/tests_app" ] || dir="$root/build/asan"
cmake --build "$dir" --target tests_app
export NORVALIN_BENCH=1 ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/norvalin-bench"
echo "+ xvfb-run $dir/tests/app/tests_app --gtest_filter=HistoryBench.*" >&2
xvfb-run -a -s '-screen 0 1280x1024x24' "$dir/tests/app/tests_app" --gtest_filter='HistoryBench.*'
