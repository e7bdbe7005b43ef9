#!/usr/bin/env bash
# The LAN test client over loopback: `norvalin test` against `norvalin serve`, beside
# iperf3 -P 4 on the same path in the same run. Prints every command it runs, then the
# download and upload rates, the client's CPU seconds per GB in each direction, and
# the ratios to iperf3.
#   bench/lan_loopback.sh [path/to/norvalin]   (default: build/release/src/norvalin)
#   RUNS=3 bench/lan_loopback.sh               (repeat the pair of measurements)
#
# CPU of `norvalin test` is sampled from /proc every 50 ms; the 12 s measuring window of
# each phase is located from the end of the run (the upload window ends when the run
# does, the download window 13.5 s earlier), so it is exact to about one sample. Bytes
# in a window are the reported rate without its 1.04 overhead factor times 12 s.
# iperf3's client CPU comes from its own report (cpu_utilization_percent.host_total).
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
find_norvalin "${1:-}"
need_iperf3
calc_places=2
runs="${RUNS:-1}"
serve_port=47720
iperf_port=47800

# iperf3 -P 4 for 12 s; prints "bits_per_second client_cpu_seconds bytes".
iperf() {
  iperf3 -s -1 -p "$iperf_port" >/dev/null 2>&1 & iperf_pid=$!
  sleep 0.5
  run iperf3 -c 127.0.0.1 -p "$iperf_port" -P 4 -t 12 -J "$@" >"$work/iperf.json"
  wait "$iperf_pid" 2>/dev/null || true
  python3 - "$work/iperf.json" <<'EOF'
import json, sys
end = json.load(open(sys.argv[1]))["end"]
got = end["sum_received"]
cpu = end["cpu_utilization_percent"]["host_total"] / 100 * got["seconds"]
print(got["bits_per_second"], cpu, got["bytes"])
EOF
}

NORVALIN_SERVER_FIRST_PORT=$serve_port "$bin" serve --json >"$work/serve.out" 2>"$work/serve.err" & serve_pid=$!
wait_listening
echo "+ NORVALIN_SERVER_FIRST_PORT=$serve_port $bin serve --json   (listening on $port)" >&2

# One `norvalin test` with CPU samples; prints "dl_mbps ul_mbps cpu_dl_s cpu_ul_s cpu_total_s".
lan_test() {
  echo "+ $bin test 127.0.0.1:$port --json   (CPU sampled from /proc/PID/stat)" >&2
  "$bin" test "127.0.0.1:$port" --json >"$work/test.json" 2>"$work/test.err" & test_pid=$!
  : >"$work/cpu.txt"
  local stat
  while { read -r stat <"/proc/$test_pid/stat"; } 2>/dev/null; do
    set -- ${stat##*) }   # fields after "(comm)": state is $1, utime $12, stime $13
    echo "$EPOCHREALTIME $(( ${12} + ${13} ))" >>"$work/cpu.txt"
    [ "$1" = Z ] && break
    sleep 0.05
  done
  wait "$test_pid" || { echo "norvalin test failed:" >&2; cat "$work/test.err" >&2; exit 1; }
  test_pid=
  local dl ul
  read -r dl ul < <(test_fields download_mbps upload_mbps)
  awk -v dl="$dl" -v ul="$ul" -v hz="$(getconf CLK_TCK)" '
    { t[NR] = $1; c[NR] = $2 }
    function at(x,   i) { for (i = NR; i > 1 && t[i] > x; i--); return c[i] }
    END {
      e = t[NR]
      up = (at(e) - at(e - 12)) / hz
      down = (at(e - 13.5) - at(e - 25.5)) / hz
      printf "%s %s %.3f %.3f %.3f\n", dl, ul, down, up, c[NR] / hz
    }' "$work/cpu.txt"
}

for r in $(seq "$runs"); do
  read -r i_dl_bps i_dl_cpu i_dl_bytes < <(iperf -R)
  read -r i_ul_bps i_ul_cpu i_ul_bytes < <(iperf)
  read -r n_dl n_ul n_dl_cpu n_ul_cpu n_cpu < <(lan_test)

  i_dl=$(calc "$i_dl_bps / 1e9"); i_ul=$(calc "$i_ul_bps / 1e9")
  n_dl_payload=$(calc "$n_dl / 1.04 / 1000"); n_ul_payload=$(calc "$n_ul / 1.04 / 1000")
  n_dl_gb=$(calc "$n_dl / 1.04 * 1e6 / 8 * 12 / 1e9" 3); n_ul_gb=$(calc "$n_ul / 1.04 * 1e6 / 8 * 12 / 1e9" 3)
  i_dl_cpg=$(calc "$i_dl_cpu / ($i_dl_bytes / 1e9)" 3); i_ul_cpg=$(calc "$i_ul_cpu / ($i_ul_bytes / 1e9)" 3)
  n_dl_cpg=$(calc "$n_dl_cpu / $n_dl_gb" 3); n_ul_cpg=$(calc "$n_ul_cpu / $n_ul_gb" 3)

  printf '\nrun %s of %s (%s cores, load %s)\n' "$r" "$runs" "$(nproc)" "$(load3)"
  printf '%-48s %10s %12s\n' "measure" "value" "vs iperf3"
  printf '%-48s %10s\n' "iperf3 -P 4 -R, download (Gbit/s)" "$i_dl"
  printf '%-48s %10s\n' "iperf3 -P 4, upload (Gbit/s)" "$i_ul"
  printf '%-48s %10s\n' "norvalin test, download figure (Gbit/s)" "$(calc "$n_dl / 1000")"
  printf '%-48s %10s\n' "norvalin test, upload figure (Gbit/s)" "$(calc "$n_ul / 1000")"
  printf '%-48s %10s %12s\n' "norvalin download payload (figure / 1.04)" "$n_dl_payload" "$(calc "$n_dl_payload / $i_dl")"
  printf '%-48s %10s %12s\n' "norvalin upload payload (figure / 1.04)" "$n_ul_payload" "$(calc "$n_ul_payload / $i_ul")"
  printf '%-48s %10s\n' "iperf3 client CPU s/GB, download" "$i_dl_cpg"
  printf '%-48s %10s\n' "iperf3 client CPU s/GB, upload" "$i_ul_cpg"
  printf '%-48s %10s %12s\n' "norvalin client CPU s/GB, download" "$n_dl_cpg" "$(calc "$n_dl_cpg / $i_dl_cpg")"
  printf '%-48s %10s %12s\n' "norvalin client CPU s/GB, upload" "$n_ul_cpg" "$(calc "$n_ul_cpg / $i_ul_cpg")"
  printf '%-48s %10s\n' "norvalin test, CPU of the whole run (s)" "$n_cpu"
  printf 'goal: rate ratios >= 0.50, CPU ratios <= 2.00\n'
done
