#!/usr/bin/env bash
# Idle latency of the LAN test over the unshaped veth pair: the ping figure of `norvalin test
# --json` (smallest of 10 GET api/empty after a warm-up probe on one kept-alive connection)
# beside the same requests made by curl's command line (the URL given 11 times, so the
# connection is kept alive; `-w '%{time_total}'`, the first sample dropped, the smallest
# of the other 10 taken), alternating, in the same run. Prints the commands and a table.
#   sudo bench/lan_latency.sh [path/to/norvalin]   RUNS=5 (pairs of measurements)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$(realpath "${1:-$root/build/release/src/norvalin}")"
netlab="$root/scripts/netlab"
[ "$(id -u)" -eq 0 ] || { echo "lan_latency: needs root (network namespaces)" >&2; exit 2; }
[ -x "$bin" ] || { echo "build first: scripts/build release" >&2; exit 2; }
runs="${RUNS:-5}"
lab="nvlat$$"
work="$(mktemp -d)"
cleanup() {
  [ -n "${serve_pid:-}" ] && kill "$serve_pid" 2>/dev/null
  "$netlab" down "$lab" || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
run() { echo "+ $*" >&2; "$@"; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }
srv=10.214.0.1

run "$netlab" up "$lab"
mkdir -p "$work/data" "$work/config"
echo "+ $netlab exec $lab a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent XDG_DATA_HOME=... XDG_CONFIG_HOME=... $bin serve --json" >&2
"$netlab" exec "$lab" a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$bin" serve --json \
  >"$work/serve.out" 2>"$work/serve.err" & serve_pid=$!
for _ in $(seq 100); do grep -q listening "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$work/serve.out" | head -1)
[ -n "$port" ] || { echo "norvalin serve did not start:" >&2; cat "$work/serve.err" >&2; exit 1; }
url="http://$srv:$port/api/empty"

curl_ping() {
  local urls=()
  for _ in $(seq 11); do urls+=("$url"); done
  echo "+ $netlab exec $lab b curl -s -o /dev/null -w '%{time_total}\n' $url (x11)" >&2
  "$netlab" exec "$lab" b curl -s -o /dev/null -w '%{time_total}\n' "${urls[@]}" \
    | tail -n +2 | sort -g | head -1 | awk '{ printf "%.3f", $1 * 1000 }'
}

# The whole test runs, so the ping is taken exactly as the engine takes it.
norvalin_ping() {
  run "$netlab" exec "$lab" b env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    "$bin" test "$srv:$port" --json >"$work/test.json" 2>"$work/test.err" \
    || { echo "norvalin test failed:" >&2; cat "$work/test.err" >&2; return 1; }
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["ping_ms"])' "$work/test.json"
}

rows=()
for r in $(seq "$runs"); do
  c=$(curl_ping)
  n=$(norvalin_ping)
  limit=$(awk -v c="$c" 'BEGIN { l = c * 0.2; if (l < 0.05) l = 0.05; printf "%.3f", l }')
  verdict=$(awk -v n="$n" -v c="$c" -v l="$limit" 'BEGIN { d = n - c; if (d < 0) d = -d; print (d <= l ? "met" : "missed") }')
  rows+=("| $r | $n | $c | $(calc "$n - $c") | $limit | $verdict | $(cut -d' ' -f1 /proc/loadavg) |")
  echo "${rows[-1]}" >&2
done

printf '\nunshaped veth pair between two namespaces; %s cores; norvalin %s\n' "$(nproc)" "$bin"
echo "| run | norvalin ping ms | curl ms (min of 10, kept alive) | difference ms | allowed ms | goal | load 1 min |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "goal: |norvalin - curl| <= max(20 % of curl, 0.05 ms)"
