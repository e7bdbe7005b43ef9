#!/usr/bin/env bash
# Where the LAN test's time goes over the unshaped veth pair: one `norvalin test` against
# `norvalin serve`, with perf sampling both processes for a few seconds in the middle of the
# download phase and again in the middle of the upload phase. A phase is found from the
# client's own lan0 counters (the direction moving more than 100 MB/s), not from timing.
# Prints, per phase and process: its share of a core, system calls per second and the top
# of its profile (self time by library and symbol, as a share of that process's samples).
#   sudo bench/lan_profile.sh [path/to/norvalin]     SECONDS_PER_PHASE=5 TOP=14
# NORVALIN_BULK=0 in the environment profiles the client's HTTP-client path instead of its
# bulk transfers (both processes inherit it).
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ROUTER=0
need_root
find_norvalin "${1:-}"
command -v perf >/dev/null || die "perf is missing (linux-perf)"
window="${SECONDS_PER_PHASE:-5}"
top="${TOP:-14}"
hz=$(getconf CLK_TCK)

lab_up "nvprof$$"
lab_serve

counter() { "$netlab" exec "$lab" b cat "/sys/class/net/lan0/statistics/$1"; }
# Waits until the client's lan0 moves more than 100 MB/s in the given direction.
wait_for() { # rx_bytes|tx_bytes
  local a b
  for _ in $(seq 300); do
    a=$(counter "$1"); sleep 0.2; b=$(counter "$1")
    [ $(( (b - a) * 5 )) -gt 100000000 ] && return 0
    kill -0 "$test_pid" 2>/dev/null || die "the test ended before its $1 phase"
  done
  die "no phase moving $1 within a minute"
}

echo "+ $netlab exec $lab b env ... $bin test $srv:$port --json" >&2
"$netlab" exec "$lab" b env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  "$bin" test "$srv:$port" --json >"$work/test.json" 2>"$work/test.err" & test_pid=$!

profile() { # NAME COUNTER
  wait_for "$2"
  sleep 1
  local s0 c0 s1 c1 jobs=()
  s0=$(proc_cpu "$serve_pid"); c0=$(proc_cpu "$client_pid")
  perf record -q -F 999 -g -p "$serve_pid,$client_pid" -o "$work/$1.data" -- sleep "$window" 2>/dev/null & jobs+=($!)
  for who in server client; do
    local pid=$serve_pid; [ "$who" = client ] && pid=$client_pid
    perf stat -x, -e raw_syscalls:sys_enter -p "$pid" -o "$work/$1.$who.stat" -- sleep "$window" 2>/dev/null & jobs+=($!)
  done
  wait "${jobs[@]}"
  s1=$(proc_cpu "$serve_pid"); c1=$(proc_cpu "$client_pid")
  calc "($s1 - $s0) / $hz / $window" 2 >"$work/$1.server.share"
  calc "($c1 - $c0) / $hz / $window" 2 >"$work/$1.client.share"
}
client_pid=$test_pid
profile download rx_bytes
profile upload tx_bytes
wait "$test_pid" || { cat "$work/test.err" >&2; die "norvalin test failed"; }
test_pid=""
read -r dl ul < <(test_fields download_mbps upload_mbps)

echo
echo "unshaped veth pair, $(nproc) cores, load $(load3), NORVALIN_BULK=${NORVALIN_BULK:-1}; this test: download $(calc "$dl" 0), upload $(calc "$ul" 0) Mbit/s"
for phase in download upload; do
  for who in server client; do
    pid=$serve_pid; [ "$who" = client ] && pid=$client_pid
    calls=$(awk -F, -v w="$window" '/sys_enter/ { printf "%.0f", $1 / w }' "$work/$phase.$who.stat")
    echo
    echo "### $phase, $who: $(cat "$work/$phase.$who.share") of a core, $calls system calls a second"
    perf report -q -i "$work/$phase.data" --pid "$pid" --percentage relative --no-children -g none \
      --percent-limit 0.5 --sort dso,symbol --stdio 2>/dev/null \
      | sed -e 's/[[:space:]-]*$//' -e 's/  */ /g' | grep -v '^$' | head -"$top"
  done
done
