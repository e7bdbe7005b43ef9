#!/usr/bin/env bash
# Accuracy of the LAN test over a shaped link: `norvalin serve` on lab host a, `norvalin test
# --json` on lab host b, over a veth pair shaped with tbf in each direction, beside iperf3 -P 4
# over the same link in the same run. Prints every command it runs and a table of ratios to
# the configured rate. The reported figure includes the engine's 1.04 overhead factor, so it
# is compared with the line rate as configured; iperf3 reports goodput.
#   sudo bench/lan_shaped.sh [path/to/norvalin]   (default: build/release/src/norvalin)
#   RATES="50 200 1000" QUEUES="10 200" IPERF_SECONDS=10 sudo bench/lan_shaped.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$(realpath "${1:-$root/build/release/src/norvalin}")"
netlab="$root/scripts/netlab"
[ "$(id -u)" -eq 0 ] || { echo "lan_shaped: needs root (network namespaces)" >&2; exit 2; }
[ -x "$bin" ] || { echo "build first: scripts/build release" >&2; exit 2; }
command -v iperf3 >/dev/null || { echo "iperf3 is missing (scripts/setup installs it)" >&2; exit 2; }
rates="${RATES:-50 200 1000}"
queues="${QUEUES:-10 200}"
iperf_seconds="${IPERF_SECONDS:-10}"
lab="nvbench$$"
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
"$netlab" exec "$lab" a iperf3 -s -D -p 5201 --logfile "$work/iperf-server.log"
sleep 0.3

# iperf3 -P 4 from b; prints the receiver's bits per second.
iperf() {
  run "$netlab" exec "$lab" b iperf3 -c "$srv" -P 4 -t "$iperf_seconds" -O 1 -J "$@" >"$work/iperf.json"
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["end"]["sum_received"]["bits_per_second"])' "$work/iperf.json"
}

lan_test() {
  run "$netlab" exec "$lab" b env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    "$bin" test "$srv:$port" --json >"$work/test.json" 2>"$work/test.err" \
    || { echo "norvalin test failed:" >&2; cat "$work/test.err" >&2; return 1; }
  python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); print(j["download_mbps"], j["upload_mbps"], j["ping_ms"])' "$work/test.json"
}

rows=()
for rate in $rates; do
  for q in $queues; do
    run "$netlab" shape "$lab" --rate "$rate" --queue "$q"
    i_dl=$(calc "$(iperf -R) / 1e6" 1)
    i_ul=$(calc "$(iperf) / 1e6" 1)
    read -r n_dl n_ul n_ping < <(lan_test)
    load=$(cut -d' ' -f1 /proc/loadavg)
    rows+=("$(printf '| %s | %s | %s (%s) | %s (%s) | %s (%s) | %s (%s) | %s | %s |' \
      "$rate" "$q" \
      "$(calc "$n_dl" 1)" "$(calc "$n_dl / $rate")" "$(calc "$n_ul" 1)" "$(calc "$n_ul / $rate")" \
      "$i_dl" "$(calc "$i_dl / $rate")" "$i_ul" "$(calc "$i_ul / $rate")" \
      "$(calc "$n_ping" 2)" "$load")")
    echo "${rows[-1]}" >&2
  done
done

printf '\nveth pair between two namespaces, tbf each way; %s cores; norvalin %s\n' "$(nproc)" "$bin"
echo "| rate Mbit/s | queue ms | norvalin down | norvalin up | iperf3 -P 4 -R down | iperf3 -P 4 up | ping ms | load 1 min |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "Rates in Mbit/s, ratio to the configured rate in brackets; norvalin's figure is line rate"
echo "(payload x 1.04), iperf3's is goodput. goal: norvalin within 0.97..1.03 of the rate."
