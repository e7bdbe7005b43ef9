#!/usr/bin/env bash
# The window's figure against the command line's, same path, same run: `norvalin serve` on lab
# host a; on host b, by turns, `norvalin test --json` and the real window under Xvfb driven
# over AT-SPI (bench/lan_window.py: Test Speed, Enter IP manually, Start Test, the result
# page), with the live page and its plot drawing as a user sees them. The window's figures are
# read from the history it stored. Prints the commands and a table of both and their ratio.
#   sudo bench/lan_window.sh [path/to/norvalin]   RUNS=2 SHAPES="none 1000:5 10000:5" CC=cubic
# A shape is RATE:QUEUE (Mbit/s and ms on the lab's router) or "none" (the unshaped veth).
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
runs="${RUNS:-2}"
shapes="${SHAPES:-none 1000:5 10000:5}"
cc="${CC:-cubic}"
for tool in xvfb-run dbus-run-session; do command -v "$tool" >/dev/null || die "$tool is missing"; done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || die "pyatspi is missing (python3-pyatspi)"

# The newest LAN row of a history: "download upload loaded_ms" (loaded: idle ping plus bloat).
cat >"$work/row.py" <<'PY'
import json, sys
h = json.load(open(sys.argv[1]))
rows = [p["latest"] for p in h.get("peers", []) if p.get("latest")]
if not rows:
    print("nan nan nan"); sys.exit()
r = max(rows, key=lambda r: r["created_at"])
print(r["dl_mbps"], r["ul_mbps"], r["ping_ms"] + (r.get("bloat_ms") or 0), "bloat" in r or "bloat_ms" in r)
PY

window_test() { # DATA_DIR: one test in the window from host b
  local d=$1
  mkdir -p "$d/data" "$d/config" "$d/runtime"; chmod 700 "$d/runtime"
  echo "+ $netlab exec $lab b xvfb-run ... dbus-run-session python3 bench/lan_window.py $bin $srv $port" >&2
  "$netlab" exec "$lab" b env XDG_DATA_HOME="$d/data" XDG_CONFIG_HOME="$d/config" XDG_RUNTIME_DIR="$d/runtime" \
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0 \
    xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- /usr/bin/python3 "$root/bench/lan_window.py" \
    "$bin" "$srv" "$port" >"$work/window.log" 2>&1 || { cat "$work/window.log" >&2; return 1; }
  "$netlab" exec "$lab" b env XDG_DATA_HOME="$d/data" XDG_CONFIG_HOME="$d/config" "$bin" history --json >"$d/history.json"
  python3 "$work/row.py" "$d/history.json"
}

rows=()
for shape in $shapes; do
  if [ "$shape" = none ]; then ROUTER=0 lab_up "nvwin$$"; else lab_up "nvwin$$" --rate "${shape%%:*}" --queue "${shape##*:}"; fi
  use_congestion "$cc"
  lab_serve
  for r in $(seq "$runs"); do
    lab_test
    read -r c_dl c_ul < <(test_fields download_mbps upload_mbps)
    c_lat=$(python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); print(j["ping_ms"] + (j["bloat_ms"] or 0))' "$work/test.json")
    read -r w_dl w_ul w_lat _ < <(window_test "$work/w$r-${shape/:/-}") # no colon: it ends up in a bus address
    rows+=("$(printf '| %s #%s | %s | %s | %s (%s) | %s (%s) | %s | %s | %+.2f |' "$shape" "$r" \
      "$(calc "$c_dl" 0)" "$(calc "$c_ul" 0)" "$(calc "$w_dl" 0)" "$(calc "$w_dl / $c_dl")" \
      "$(calc "$w_ul" 0)" "$(calc "$w_ul / $c_ul")" "$(calc "$c_lat" 2)" "$(calc "$w_lat" 2)" "$(calc "$w_lat - $c_lat" 2)")")
    echo "${rows[-1]}" >&2
  done
  kill "$serve_pid" 2>/dev/null || true; wait "$serve_pid" 2>/dev/null || true; serve_pid=""
  "$netlab" down "$lab"; lab=""
done

printf '\n%s cores; norvalin %s; senders %s\n' "$(nproc)" "$bin" "$cc"
echo "| shape | command line down | command line up | window down (ratio) | window up (ratio) | loaded ms (ping + bloat), command line | the same, window | difference ms |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "goal: the window's rates within 2 % of the command line's and its loaded latency within 1 ms."
