#!/usr/bin/env bash
# Headroom of the LAN test over the unshaped veth pair: `norvalin test` against `norvalin
# serve` beside iperf3 -P 4 (-R for download) and its zero-copy sender (-Z) in the same run;
# CPU seconds per GB of client and server, and peak resident memory of both. Prints the
# commands and a table.
#   sudo bench/lan_headroom.sh [path/to/norvalin]   RUNS=1 IPERF_SECONDS=12 BULK_MODES=1
# BULK_MODES lists the NORVALIN_BULK values the client test runs with in each run, one after
# the other ("1 0": the bulk transfers, then the HTTP client for the same bytes).
#
# Bytes are lan0's own counters on the client host (rx + tx, frames included) over each
# process's lifetime, so every program is charged for what crossed the link while it ran.
# CPU is user + system from /usr/bin/time -v (clients, iperf3 server) or from
# /proc/PID/stat before and after (norvalin serve, which stays up); peak resident memory is
# /usr/bin/time's maximum resident set size or the server's VmHWM.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The app's own ceiling: no router hop to share the CPU with.
ROUTER="${ROUTER:-0}"
need_root
find_norvalin "${1:-}"
need_iperf3
runs="${RUNS:-1}"
iperf_seconds="${IPERF_SECONDS:-12}"
bulk_modes="${BULK_MODES:-1}"

lab_up "nvhead$$"
lab_serve

norvalin() { # MODE: prints "dl_gbps ul_gbps client_cpu client_rss server_cpu bytes"
  local c0 c1 b0 b1
  c0=$(proc_cpu "$serve_pid"); b0=$(link_bytes)
  lab_test timed "$work/nc.time" env NORVALIN_BULK="$1"
  c1=$(proc_cpu "$serve_pid"); b1=$(link_bytes)
  read -r dl ul < <(test_fields download_mbps upload_mbps)
  echo -n "$(calc "$dl / 1000" 6) $(calc "$ul / 1000" 6) "
  echo "$(time_fields "$work/nc.time") $(calc "($c1 - $c0) / $hz") $((b1 - b0))"
}

for r in $(seq "$runs"); do
  read -r i_dl ic_dl_cpu ic_dl_rss is_dl_cpu is_dl_rss i_dl_bytes < <(lab_iperf -R)
  read -r i_ul ic_ul_cpu ic_ul_rss is_ul_cpu is_ul_rss i_ul_bytes < <(lab_iperf)
  read -r z_dl _ _ _ _ _ < <(lab_iperf -R -Z)
  read -r z_ul _ _ _ _ _ < <(lab_iperf -Z)
  i_gb=$(calc "($i_dl_bytes + $i_ul_bytes) / 1e9")
  i_c=$(calc "($ic_dl_cpu + $ic_ul_cpu) / $i_gb"); i_s=$(calc "($is_dl_cpu + $is_ul_cpu) / $i_gb")
  ic_rss=$(( ic_dl_rss > ic_ul_rss ? ic_dl_rss : ic_ul_rss )); is_rss=$(( is_dl_rss > is_ul_rss ? is_dl_rss : is_ul_rss ))
  for mode in $bulk_modes; do
    read -r n_dl n_ul nc_cpu nc_rss ns_cpu n_bytes < <(norvalin "$mode")
    serve_hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$serve_pid/status")
    n_gb=$(calc "$n_bytes / 1e9")
    n_c=$(calc "$nc_cpu / $n_gb"); n_s=$(calc "$ns_cpu / $n_gb")

    printf '\nrun %s of %s, NORVALIN_BULK=%s: unshaped veth pair, %s cores, load %s\n' "$r" "$runs" "$mode" "$(nproc)" "$(load3)"
    echo "| measure | norvalin | iperf3 -P 4 | ratio | goal | iperf3 -P 4 -Z |"
    echo "|---|---|---|---|---|---|"
    echo "| download Gbit/s (norvalin: figure / 1.04) | $(calc "$n_dl / 1.04" 2) | $(calc "$i_dl" 2) | $(calc "$n_dl / 1.04 / $i_dl" 2) | >= 1.0 | $(calc "$z_dl" 2) |"
    echo "| upload Gbit/s (norvalin: figure / 1.04) | $(calc "$n_ul / 1.04" 2) | $(calc "$i_ul" 2) | $(calc "$n_ul / 1.04 / $i_ul" 2) | >= 1.0 | $(calc "$z_ul" 2) |"
    echo "| client CPU s/GB (both directions) | $n_c | $i_c | $(calc "$n_c / $i_c" 2) | <= 1.0 | |"
    echo "| server CPU s/GB (both directions) | $n_s | $i_s | $(calc "$n_s / $i_s" 2) | <= 1.0 | |"
    echo "| client peak RSS MB | $(calc "$nc_rss / 1024" 1) | $(calc "$ic_rss / 1024" 1) | | < 50 | |"
    echo "| server peak RSS MB | $(calc "$serve_hwm / 1024" 1) | $(calc "$is_rss / 1024" 1) | | < 50 | |"
    echo "GB on the link: norvalin $n_gb (whole test), iperf3 $i_gb (both runs)"
  done
done
