#!/usr/bin/env bash
# Accuracy of the LAN test over a shaped link: `norvalin serve` on lab host a, `norvalin test
# --json` on lab host b, over a veth pair shaped with tbf in each direction, beside iperf3 -P 4
# over the same link in the same run. Prints every command it runs and a table of ratios to
# the configured rate. The reported figure includes the engine's 1.04 overhead factor, so it
# is compared with the line rate as configured; iperf3 reports goodput.
#   sudo bench/lan_shaped.sh [path/to/norvalin]   (default: $NORVALIN_BIN, else build/release/src/norvalin)
#   RATES="50 200 1000" QUEUES="10 200" IPERF_SECONDS=10 sudo bench/lan_shaped.sh
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
need_iperf3
rates="${RATES:-50 200 1000}"
queues="${QUEUES:-10 200}"
iperf_seconds="${IPERF_SECONDS:-10}"

lab_up "nvbench$$"
lab_serve
"$netlab" exec "$lab" a iperf3 -s -D -p 5201 --logfile "$work/iperf-server.log"
sleep 0.3

# iperf3 -P 4 from b; prints the receiver's bits per second.
iperf() {
  run "$netlab" exec "$lab" b iperf3 -c "$srv" -P 4 -t "$iperf_seconds" -O 1 -J "$@" >"$work/iperf.json"
  iperf_bps "$work/iperf.json"
}

rows=()
for rate in $rates; do
  for q in $queues; do
    run "$netlab" shape "$lab" --rate "$rate" --queue "$q"
    i_dl=$(calc "$(iperf -R) / 1e6" 1)
    i_ul=$(calc "$(iperf) / 1e6" 1)
    lab_test
    read -r n_dl n_ul n_ping < <(test_fields download_mbps upload_mbps ping_ms)
    load=$(load1)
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
