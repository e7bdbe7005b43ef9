#!/usr/bin/env bash
# How a LAN test went, checked against the lab's router. `norvalin test --json` runs from host
# b to `norvalin serve` on host a through the router, which shapes each way with tbf.
#  1. For each queue depth: the grade and loaded medians of the test's own probes beside the
#     router's queue (its tbf backlog every 200 ms, as time at the rate), and the rate series
#     integrated over each counted window beside the bytes the headline figure stands for.
#  2. A step: halfway through the download the router's rate a -> b is halved; the series
#     must show the step where it happened (the router's byte counter times the phase's start).
#   sudo bench/lan_samples.sh [path/to/norvalin]     RATE=100 QUEUES="10 200"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
rate="${RATE:-100}"
queues="${QUEUES:-10 200}"

lab_up "nvsamp$$" --rate "$rate" --queue 10
lab_serve

# Figures of one test's JSON: grade, idle / download / upload medians, and for each direction
# the series integrated over its counted window against the headline rate times that window,
# and the whole series against the bytes the phase moved.
series_fields() { # FILE
  python3 - "$1" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
l, s = j["latency_under_load"], j["samples"]
f = lambda v, p=1: "-" if v is None else f"{v:.{p}f}"
out = [j["grade"] or "-", f(l["idle_ms"]), f(l["download_ms"]), f(l["upload_ms"])]
for d, key in (("download", "download_mbps"), ("upload", "upload_mbps")):
    r = s[d]
    pts, before, whole, counted = r["points"], r["start_ms"], 0.0, 0.0
    for at, mbps in pts:
        b = mbps * (at - before) * 1000 / 8 / 1.04
        whole += b
        if r["measured_from_ms"] is not None and before >= r["measured_from_ms"]:
            counted += b
        before = at
    window = (pts[-1][0] - r["measured_from_ms"]) / 1000 if pts and r["measured_from_ms"] is not None else 0
    headline = j[key] * 1e6 / 8 / 1.04 * window
    out += [f(counted / headline, 4) if headline else "-", f(whole / r["bytes"], 4) if r["bytes"] else "-"]
print(*out)
PY
}

rows=()
for q in $queues; do
  run "$netlab" shape "$lab" --rate "$rate" --queue "$q"
  watch_queue
  lab_test
  stop_queue
  cp "$work/test.json" "$work/test-q$q.json"
  read -r grade idle ldl lul down_int down_all up_int up_all < <(series_fields "$work/test.json")
  q_dl=$(queue_ms wan0 "$rate"); q_ul=$(queue_ms lan0 "$rate")
  rows+=("| $rate | $q | $grade | $idle | $ldl / $q_dl | $lul / $q_ul | $down_int / $up_int | $down_all / $up_all | $(load1) |")
  echo "${rows[-1]}" >&2
done

# The step: the router's wan0 (a -> b, the download) is watched for the burst that starts the
# download; 5 s later its rate is halved.
run "$netlab" shape "$lab" --rate "$rate" --queue 10
sent() { tc -n "$lab-r" -s qdisc show dev wan0 | awk '/Sent/ { print $2; exit }'; }
lab_test & test_pid=$!
s0=$(sent)
while :; do
  s1=$(sent); now=$EPOCHREALTIME
  [ $((s1 - s0)) -gt 1000000 ] && break
  s0=$s1; sleep 0.02
done
t_dl=$now
sleep 5
t_change=$EPOCHREALTIME
run "$netlab" shape "$lab" --a-rate "$((rate / 2))" --b-rate "$rate" --queue 10
wait "$test_pid"; test_pid=
step=$(python3 - "$work/test.json" "$t_dl" "$t_change" <<'PY'
import json, statistics, sys
j = json.load(open(sys.argv[1]))
r = j["samples"]["download"]
expected = r["start_ms"] + (float(sys.argv[3]) - float(sys.argv[2])) * 1000
pts = r["points"]
hi = statistics.median(m for at, m in pts if r["measured_from_ms"] <= at < expected - 1000)
lo = statistics.median(m for at, m in pts if expected + 1000 < at)
mid = (hi + lo) / 2
seen = next(at for i, (at, m) in enumerate(pts)
            if at > r["measured_from_ms"] and all(p[1] < mid for p in pts[i:i + 5]))
# A point stands for the step that ends at its time: the change lies within its 100 ms.
print(f"{hi:.1f} {lo:.1f} {expected:.0f} {seen - 50:.0f} {seen - 50 - expected:+.0f}")
PY
)
read -r hi lo expected seen off <<<"$step"

printf '\nrouter namespace between two hosts, tbf each way at %s Mbit/s; %s cores, load %s; norvalin %s\n' \
  "$rate" "$(nproc)" "$(load3)" "$bin"
echo "| rate Mbit/s | queue ms | grade | idle ms | under download ms / router queue a->b ms | under upload ms / router queue b->a ms | counted window integrated / headline, down / up | series / bytes moved, down / up | load 1 min |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Step: a -> b halved 5 s into the download: rate $hi -> $lo Mbit/s; expected at $expected ms of the run,"
echo "seen at $seen ms ($off ms)."
