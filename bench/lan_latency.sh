#!/usr/bin/env bash
# Idle latency of the LAN test over the unshaped veth pair: the ping figure of `norvalin test
# --json` (the smallest of 10 GET api/empty after a warm-up probe on one kept-alive
# connection) beside the same statistic of the same requests made by curl's command line
# (the URL given 11 times, so the connection is kept alive; `-w '%{time_total}'`, the first
# sample dropped, the smallest of the other 10 taken). The pairs are interleaved, each
# pair in the other order than the one before, in the same run. Prints the commands, a row
# per pair and the medians; the goal is judged on the median difference.
#   sudo bench/lan_latency.sh [path/to/norvalin]   RUNS=20 (pairs of measurements)
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
runs="${RUNS:-20}"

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

allowed() { awk -v c="$1" 'BEGIN { l = c * 0.2; if (l < 0.05) l = 0.05; printf "%.3f", l }'; }
verdict() { awk -v d="$1" -v l="$2" 'BEGIN { if (d < 0) d = -d; print (d <= l ? "met" : "missed") }'; }

rows=()
: >"$work/pairs.txt"
for r in $(seq "$runs"); do
  if [ $((r % 2)) -eq 1 ]; then c=$(curl_ping); n=$(norvalin_ping); else n=$(norvalin_ping); c=$(curl_ping); fi
  limit=$(allowed "$c")
  rows+=("| $r | $n | $c | $(calc "$n - $c") | $limit | $(verdict "$(calc "$n - $c")" "$limit") | $(load1) |")
  echo "$n $c" >>"$work/pairs.txt"
  echo "${rows[-1]}" >&2
done
read -r med_n med_c med_d met < <(python3 -c '
import statistics, sys
pairs = [tuple(map(float, l.split())) for l in open(sys.argv[1])]
d = [n - c for n, c in pairs]
met = sum(abs(x) <= max(0.2 * c, 0.05) for x, (n, c) in zip(d, pairs))
print("%.3f %.3f %.3f %d" % (statistics.median(n for n, c in pairs), statistics.median(c for n, c in pairs), statistics.median(d), met))
' "$work/pairs.txt")
limit=$(allowed "$med_c")

printf '\nunshaped veth pair between two namespaces; %s cores, load %s; norvalin %s\n' "$(nproc)" "$(load3)" "$bin"
echo "| pair | norvalin ping ms | curl ms (min of 10, kept alive) | difference ms | allowed ms | goal | load 1 min |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "| median of $runs | $med_n | $med_c | $med_d | $limit | $(verdict "$med_d" "$limit") | |"
echo "pairs within the allowance: $met of $runs"
echo "goal: |median of (norvalin - curl)| <= max(20 % of curl's median, 0.05 ms)"
