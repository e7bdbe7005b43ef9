#!/usr/bin/env bash
# Headroom of the LAN test over the unshaped veth pair: `norvalin test` against `norvalin
# serve` beside iperf3 -P 4 (-R for download) and its zero-copy sender (-Z) in the same run;
# CPU seconds per GB of client and server each way, and resident memory of both. Prints the
# commands, a table per run and the spread of each ratio over the runs.
#   sudo bench/lan_headroom.sh [path/to/norvalin]   RUNS=1 IPERF_SECONDS=12 BULK_MODES=1
# BULK_MODES lists the NORVALIN_BULK values the client test runs with in each run, one after
# the other ("1 0": the bulk transfers, then the HTTP client for the same bytes).
#
# Bytes are lan0's own counters on the client host (rx + tx, frames included) over each
# process's lifetime, so every program is charged for what crossed the link while it ran.
# CPU is user + system from /usr/bin/time -v (clients, iperf3 server) or from
# /proc/PID/stat before and after (norvalin serve, which stays up); peak resident memory is
# /usr/bin/time's maximum resident set size or the server's VmHWM. Each way's figure for
# norvalin comes from 100 ms samples of both processes and the link (bench/lib.sh watch_test):
# an interval is the download's or the upload's by the direction that moved the bytes in it;
# iperf3 runs one way at a time. Everything it starts inherits this script's CPU affinity
# (`taskset -c 0,1 bench/lan_headroom.sh` pins client, server, iperf3 and the veth softirqs
# they raise); only the samplers run on cores 2-7.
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

norvalin() { # MODE: prints "dl_gbps ul_gbps client_cpu client_rss server_cpu bytes" and then
  # split_test's fields for this test
  local c0 c1 b0 b1 watch
  c0=$(proc_cpu "$serve_pid"); b0=$(link_bytes)
  watch_test "$serve_pid" "$work/watch" & watch=$!
  lab_test timed "$work/nc.time" env NORVALIN_BULK="$1"
  wait "$watch"
  c1=$(proc_cpu "$serve_pid"); b1=$(link_bytes)
  read -r dl ul < <(test_fields download_mbps upload_mbps)
  echo -n "$(calc "$dl / 1000" 6) $(calc "$ul / 1000" 6) "
  echo "$(time_fields "$work/nc.time") $(calc "($c1 - $c0) / $hz") $((b1 - b0)) $(split_test "$work/watch")"
}

# Each ratio's spread over the runs, per mode, from $work/ratios (one line per run and mode).
spread() {
  python3 - "$work/ratios" <<'PY'
import sys, statistics
names = ["download rate", "upload rate", "client CPU/GB download", "client CPU/GB upload",
         "server CPU/GB download", "server CPU/GB upload"]
by = {}
for line in open(sys.argv[1]):
    f = line.split(); by.setdefault(f[0], []).append(list(map(float, f[1:])))
for mode, rows in by.items():
    print(f"\nspread over {len(rows)} runs, NORVALIN_BULK={mode} (ratio to iperf3 -P 4: min / median / max)")
    print("| ratio | min | median | max |\n|---|---|---|---|")
    for i, n in enumerate(names):
        v = [r[i] for r in rows]
        print(f"| {n} | {min(v):.2f} | {statistics.median(v):.2f} | {max(v):.2f} |")
PY
}

echo "CPUs of this script (inherited by all it starts but the samplers): $(taskset -pc $$ | sed 's/.*: //'), of the server: $(taskset -pc "$serve_pid" | sed 's/.*: //')"
for r in $(seq "$runs"); do
  snap0=$(cpu_snap)
  read -r i_dl ic_dl_cpu ic_dl_rss is_dl_cpu is_dl_rss i_dl_bytes < <(lab_iperf -R)
  read -r i_ul ic_ul_cpu ic_ul_rss is_ul_cpu is_ul_rss i_ul_bytes < <(lab_iperf)
  read -r z_dl _ _ _ _ _ < <(lab_iperf -R -Z)
  read -r z_ul _ _ _ _ _ < <(lab_iperf -Z)
  i_gb=$(calc "($i_dl_bytes + $i_ul_bytes) / 1e9")
  i_c=$(calc "($ic_dl_cpu + $ic_ul_cpu) / $i_gb"); i_s=$(calc "($is_dl_cpu + $is_ul_cpu) / $i_gb")
  i_cd=$(calc "$ic_dl_cpu / ($i_dl_bytes / 1e9)"); i_cu=$(calc "$ic_ul_cpu / ($i_ul_bytes / 1e9)")
  i_sd=$(calc "$is_dl_cpu / ($i_dl_bytes / 1e9)"); i_su=$(calc "$is_ul_cpu / ($i_ul_bytes / 1e9)")
  ic_rss=$(( ic_dl_rss > ic_ul_rss ? ic_dl_rss : ic_ul_rss )); is_rss=$(( is_dl_rss > is_ul_rss ? is_dl_rss : is_ul_rss ))
  for mode in $bulk_modes; do
    read -r n_dl n_ul nc_cpu nc_rss ns_cpu n_bytes \
      d_c d_s d_bytes u_c u_s u_bytes o_c o_s w_crss w_smin w_smax < <(norvalin "$mode")
    serve_hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$serve_pid/status")
    serve_rss=$(awk '/VmRSS/ { print $2 }' "/proc/$serve_pid/status")
    n_gb=$(calc "$n_bytes / 1e9")
    n_c=$(calc "$nc_cpu / $n_gb"); n_s=$(calc "$ns_cpu / $n_gb")
    n_cd=$(calc "$d_c / ($d_bytes / 1e9)"); n_cu=$(calc "$u_c / ($u_bytes / 1e9)")
    n_sd=$(calc "$d_s / ($d_bytes / 1e9)"); n_su=$(calc "$u_s / ($u_bytes / 1e9)")
    r_dl=$(calc "$n_dl / 1.04 / $i_dl" 2); r_ul=$(calc "$n_ul / 1.04 / $i_ul" 2)
    r_cd=$(calc "$n_cd / $i_cd" 2); r_cu=$(calc "$n_cu / $i_cu" 2)
    r_sd=$(calc "$n_sd / $i_sd" 2); r_su=$(calc "$n_su / $i_su" 2)
    echo "$mode $r_dl $r_ul $r_cd $r_cu $r_sd $r_su" >>"$work/ratios"
    snap1=$(cpu_snap)
    read -r busy01 busy27 < <(cpu_busy "$snap0" "$snap1")

    printf '\nrun %s of %s, NORVALIN_BULK=%s: unshaped veth pair, %s cores, load %s' "$r" "$runs" "$mode" "$(nproc)" "$(load3)"
    printf '; since the run began cores 0-1 %s%% busy, cores 2-7 %s%% busy\n' "$busy01" "$busy27"
    echo "| measure | norvalin | iperf3 -P 4 | ratio | goal | iperf3 -P 4 -Z |"
    echo "|---|---|---|---|---|---|"
    echo "| download Gbit/s (norvalin: figure / 1.04) | $(calc "$n_dl / 1.04" 2) | $(calc "$i_dl" 2) | $r_dl | >= 1.0 | $(calc "$z_dl" 2) |"
    echo "| upload Gbit/s (norvalin: figure / 1.04) | $(calc "$n_ul / 1.04" 2) | $(calc "$i_ul" 2) | $r_ul | >= 1.0 | $(calc "$z_ul" 2) |"
    echo "| client CPU s/GB, download | $n_cd | $i_cd | $r_cd | <= 1.0 | |"
    echo "| client CPU s/GB, upload | $n_cu | $i_cu | $r_cu | <= 1.0 | |"
    echo "| server CPU s/GB, download | $n_sd | $i_sd | $r_sd | <= 1.0 | |"
    echo "| server CPU s/GB, upload | $n_su | $i_su | $r_su | <= 1.0 | |"
    echo "| client CPU s/GB, whole test (both directions) | $n_c | $i_c | $(calc "$n_c / $i_c" 2) | | |"
    echo "| server CPU s/GB, whole test (both directions) | $n_s | $i_s | $(calc "$n_s / $i_s" 2) | | |"
    echo "| client peak RSS MB | $(calc "$nc_rss / 1024" 1) | $(calc "$ic_rss / 1024" 1) | | < 50 | |"
    echo "| server peak RSS MB (VmHWM since it started) | $(calc "$serve_hwm / 1024" 1) | $(calc "$is_rss / 1024" 1) | | < 50 | |"
    echo "resident MB over this test (100 ms samples): client peak $(calc "$w_crss / 1024" 1), server $(calc "$w_smin / 1024" 1)-$(calc "$w_smax / 1024" 1), server after it $(calc "$serve_rss / 1024" 1)"
    echo "GB on the link: norvalin $n_gb (whole test; download $(calc "$d_bytes / 1e9"), upload $(calc "$u_bytes / 1e9")), iperf3 $i_gb (both runs)"
    echo "CPUs of the client test: $(cat "$work/watch.cpus")"
    echo "norvalin CPU s outside both transfers (connect, info, latency, result): client $o_c, server $o_s"
  done
done
spread
