#!/usr/bin/env bash
# Starts the window under Xvfb on a private session bus with the accessibility bus, and has
# atspi_tree.py walk what a screen reader sees of each page.
# Usage: atspi_tree.sh NORVALIN_BINARY   Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
binary="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (packages xvfb, dbus)"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi-bus-launcher is missing (package at-spi2-core)"; exit 77; }
# pyatspi comes with the system's Python, which another python3 on PATH may not be.
py=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import pyatspi' 2>/dev/null; then py="$candidate"; break; fi
done
[ -n "$py" ] || { echo "SKIP: pyatspi is missing (package python3-pyatspi)"; exit 77; }

# Inside a network namespace of its own (root can make one) the pages that browse, scan or
# serve are walked too: their traffic stays on that namespace's loopback.
if [ "${NORVALIN_ATSPI_PRIVATE_NET:-}" != 1 ] && unshare --net true 2>/dev/null; then
  export NORVALIN_ATSPI_PRIVATE_NET=1
  exec unshare --net -- bash -c 'ip link set lo up && exec "$0" "$@"' "${BASH_SOURCE[0]}" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Nothing here reaches the machine's own buses or network announcements.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/norvalin-atspi"
# The bridge to AT-SPI lives in the X11 platform plugin, not in offscreen.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QUICK_CONTROLS_STYLE=Material
export NO_AT_BRIDGE=0
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s '-screen 0 1280x1024x24' \
  dbus-run-session -- "$py" "${ATSPI_SCRIPT:-$here/atspi_tree.py}" "$@"
