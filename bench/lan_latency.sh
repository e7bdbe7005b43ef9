#!/usr/bin/env bash
# Idle latency of the LAN test over the unshaped veth pair: the ping figure of `norvalin test
# --json` (smallest of 10 GET api/empty after a warm-up probe on one kept-alive connection)
# beside the same requests made by curl's command line (the URL given 11 times, so the
# connection is kept alive; `-w '%{time_total}'`, the first sample dropped, the smallest
# of the other 10 taken), alternating, in the same run. Prints the commands and a table.
#   sudo bench/lan_latency.sh [path/to/norvalin]   RUNS=5 (pairs of measurements)
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
runs="${RUNS:-5}"

lab_up "nvlat$$"
lab_serve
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
  lab_test
  calc "$(test_fields ping_ms)"
}

rows=()
for r in $(seq "$runs"); do
  c=$(curl_ping)
  n=$(norvalin_ping)
  limit=$(awk -v c="$c" 'BEGIN { l = c * 0.2; if (l < 0.05) l = 0.05; printf "%.3f", l }')
  verdict=$(awk -v n="$n" -v c="$c" -v l="$limit" 'BEGIN { d = n - c; if (d < 0) d = -d; print (d <= l ? "met" : "missed") }')
  rows+=("| $r | $n | $c | $(calc "$n - $c") | $limit | $verdict | $(load1) |")
  echo "${rows[-1]}" >&2
done

printf '\nunshaped veth pair between two namespaces; %s cores; norvalin %s\n' "$(nproc)" "$bin"
echo "| run | norvalin ping ms | curl ms (min of 10, kept alive) | difference ms | allowed ms | goal | load 1 min |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "goal: |norvalin - curl| <= max(20 % of curl, 0.05 ms)"
