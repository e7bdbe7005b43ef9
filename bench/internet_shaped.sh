#!/usr/bin/env bash
# The internet test over a shaped link: the private speed service on lab host a, `norvalin
# internet --json` on host b, the link shaped on the lab's router between them (as a home
# router queues), beside iperf3 -P 4 and the LAN test on the same link in the same run.
# For each rate and queue depth it runs the service's sockets with cubic and with bbr (the
# hosts' default congestion control is set alike), since bbr keeps a queue short and hides
# the bloat that a loss-based sender meets at a full router buffer.
#   sudo bench/internet_shaped.sh [path/to/norvalin]
#   RATES="100 500" QUEUES="10 1000" CCS="cubic bbr" sudo bench/internet_shaped.sh
# Needs the release build of the program and of the service:
#   scripts/build release --target norvalin fake_speed_service
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
need_iperf3
service_bin="${FAKE_SERVICE_BIN:-$(dirname "$bin")/../tests/support/fake_speed_service}"
[ -x "$service_bin" ] || die "no fake_speed_service at $service_bin: scripts/build release --target fake_speed_service"
rates="${RATES:-100 500}"
queues="${QUEUES:-10 1000}"
ccs="${CCS:-cubic bbr}"
iperf_seconds="${IPERF_SECONDS:-10}"
service_port=8443

lab_up "nvinet$$"
bash "$root/tests/support/make-test-certs" "$work/tls" "$srv" >/dev/null
lab_serve
"$netlab" exec "$lab" a iperf3 -s -D -p 5201 --logfile "$work/iperf-server.log"
sleep 0.3

# A namespace may only default to an algorithm of the machine's allowed list; cubic is added
# to it for the run and the list is put back afterwards.
allowed_before=$(sysctl -n net.ipv4.tcp_allowed_congestion_control)
restore_allowed() { sysctl -qw net.ipv4.tcp_allowed_congestion_control="$allowed_before" || true; bench_cleanup; }
trap restore_allowed EXIT
sysctl -qw net.ipv4.tcp_allowed_congestion_control="$(echo "$allowed_before $ccs" | tr ' ' '\n' | sort -u | tr '\n' ' ')"

set_cc() { # NAME: both hosts' default, so the client's upload sockets use it too
  "$netlab" exec "$lab" a sysctl -qw net.ipv4.tcp_congestion_control="$1"
  "$netlab" exec "$lab" b sysctl -qw net.ipv4.tcp_congestion_control="$1"
}

start_service() { # CC
  [ -n "${service_pid:-}" ] && { kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; }
  "$netlab" exec "$lab" a "$service_bin" --listen "$srv:$service_port" --cert "$work/tls/server.pem" \
    --key "$work/tls/server.key" --congestion "$1" >"$work/service.out" 2>"$work/service.err" &
  service_pid=$!
  probe_pid=$service_pid # killed by the clean-up
  for _ in $(seq 50); do [ -s "$work/service.out" ] && break; sleep 0.1; done
  [ -s "$work/service.out" ] || { echo "the service did not start:" >&2; cat "$work/service.err" >&2; exit 1; }
}

internet() { # -> $work/internet.json
  local cmd=("$netlab" exec "$lab" b env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
             "$bin" internet --agree --json --service "https://$srv:$service_port" --ca-file "$work/tls/ca.pem")
  echo "+ ${cmd[*]}" >&2
  "${cmd[@]}" >"$work/internet.json" 2>"$work/internet.err" \
    || { echo "norvalin internet failed:" >&2; cat "$work/internet.err" "$work/internet.json" >&2; return 1; }
}

internet_fields() {
  python3 - "$work/internet.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
l = j["latency_under_load"]
f = lambda v, p=1: "-" if v is None else f"{v:.{p}f}"
print(j["download_mbps"], j["upload_mbps"], f(l["idle_ms"]), f(l["download_ms"]), f(l["upload_ms"]),
      f(j["bloat_ms"]), j["grade"] or "-", j["responsiveness_rpm"] or "-")
PY
}

iperf() {
  run "$netlab" exec "$lab" b iperf3 -c "$srv" -P 4 -t "$iperf_seconds" -O 1 -J "$@" >"$work/iperf.json"
  iperf_bps "$work/iperf.json"
}

rows=()
for rate in $rates; do
  for q in $queues; do
    run "$netlab" shape "$lab" --rate "$rate" --queue "$q"
    for cc in $ccs; do
      set_cc "$cc"
      start_service "$cc"
      watch_queue
      internet
      stop_queue
      q_dl=$(queue_ms wan0 "$rate"); q_ul=$(queue_ms lan0 "$rate")
      read -r dl ul idle ldl lul bloat grade rpm < <(internet_fields)
      i_dl=$(calc "$(iperf -R) / 1e6" 1)
      i_ul=$(calc "$(iperf) / 1e6" 1)
      lab_test
      read -r n_dl n_ul < <(test_fields download_mbps upload_mbps)
      rows+=("$(printf '| %s | %s | %s | %s (%s) | %s (%s) | %s | %s | %s | %s / %s | %s | %s | %s | %s (%s) | %s (%s) | %s |' \
        "$rate" "$q" "$cc" \
        "$(calc "$dl" 1)" "$(calc "$dl / $rate")" "$(calc "$ul" 1)" "$(calc "$ul / $rate")" \
        "$idle" "$ldl" "$lul" "$q_dl" "$q_ul" "$bloat" "$grade" "$rpm" \
        "$(calc "$n_dl" 1)" "$(calc "$n_dl / $rate")" "$i_dl / $i_ul" "$(calc "$i_dl / $rate")" "$(load1)")")
      echo "${rows[-1]}" >&2
    done
  done
done
set_cc bbr

printf '\nrouter namespace between two hosts, tbf on its egress each way; %s cores; norvalin %s\n' "$(nproc)" "$bin"
echo "| rate Mbit/s | queue ms | service cc | internet down | internet up | idle ms | under download ms | under upload ms | router queue down / up ms | bloat ms | grade | RPM | LAN down | iperf3 -P 4 down / up (down ratio) | load 1 min |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "Rates in Mbit/s, ratio to the configured rate in brackets. The engines' figures are line rate"
echo "(payload x 1.04), iperf3's is goodput. Goals: internet down and up within 0.97..1.03 of the rate;"
echo "with the deep queue the loaded latency grows by about what the router's queue holds (its median"
echo "depth while busy, as time at the rate) and the grade falls; with the shallow queue it stays A."
