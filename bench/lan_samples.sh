#!/usr/bin/env bash
# How a LAN test went, checked against the lab's router. `norvalin test --json` runs from host
# b to `norvalin serve` on host a through the router, which shapes each way with tbf. Both hosts
# send with cubic (CC=...): this kernel's default, bbr, keeps even a deep queue nearly empty.
#  1. For each queue depth: the grade and loaded medians of the test's own probes beside the
#     router's queue (its tbf backlog every 200 ms, as time at the rate), and the rate series
#     integrated over each counted window beside the bytes the headline figure stands for.
#  2. A step: 5 s into the download one `tc qdisc change` halves the router's rate a -> b. A
#     watcher in the router's namespace, up before the test starts, reads its byte counter
#     every 2 ms, finds the download's first burst (the series' first byte), and times the
#     change command itself; the series must show the step there.
#  3. The probes' cost: PAIRS interleaved pairs of tests at PROBE_RATE with the probes under
#     load and without them (NORVALIN_LOADED_PROBES=0), the order swapped every other pair.
#   sudo bench/lan_samples.sh [path/to/norvalin]
#     RATE=100 QUEUES="10 200" PROBE_RATE=200 PAIRS=5 CC=cubic RUNS="queues step probes"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
rate="${RATE:-100}"
queues="${QUEUES:-10 200}"
probe_rate="${PROBE_RATE:-200}"
pairs="${PAIRS:-5}"
runs=" ${RUNS:-queues step probes} "

lab_up "nvsamp$$" --rate "$rate" --queue 10
use_congestion "${CC:-cubic}"
lab_serve
started_at=$(date -u '+%Y-%m-%d %H:%M:%S UTC')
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

# How far a loaded median is from the router's queue: in ms, and in per cent of the queue.
off_by() { # MEDIAN QUEUE
  python3 -c 'import sys
m, q = sys.argv[1:]
if m == "-": print("-"); raise SystemExit
d = float(m) - float(q)
print(f"{d:+.1f} ms" + (f", {100 * d / float(q):+.0f} %" if float(q) else ""))' "$1" "$2"
}

rows=()
[[ $runs == *" queues "* ]] || queues=""
for q in $queues; do
  run "$netlab" shape "$lab" --rate "$rate" --queue "$q"
  watch_queue
  lab_test
  stop_queue
  cp "$work/test.json" "$work/test-q$q.json"
  read -r grade idle ldl lul down_int down_all up_int up_all < <(series_fields "$work/test.json")
  q_dl=$(queue_ms wan0 "$rate"); q_ul=$(queue_ms lan0 "$rate")
  rows+=("| $rate | $q | $grade | $idle | $ldl / $q_dl ($(off_by "$ldl" "$q_dl")) | $lul / $q_ul ($(off_by "$lul" "$q_ul")) | $down_int / $up_int | $down_all / $up_all | $(load1) |")
  echo "${rows[-1]}" >&2
done

# The step, timed in the router's namespace (its own counters, so no polling from outside):
# prints "download start, change begun, change done" as wall-clock seconds, and the router's
# own view of the step (the first 50 ms in which wan0 sent below the mid rate, for 250 ms).
# It says "ready" in READY_FILE once it reads the counter, and the test starts only then: a
# watcher that came up after the download began would take a later burst for its start and
# shift every time it gives. A download already under way at its first reading fails it.
step_watch() { # RATE HALF BURST READY_FILE
  ip netns exec "$lab-r" python3 - "$@" <<'PY'
import bisect, subprocess, sys, time
rate, half, burst, ready = float(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
def sent():
    with open("/sys/class/net/wan0/statistics/tx_bytes") as f:
        return int(f.read())
log = [(time.time(), sent())]
time.sleep(0.05)
log.append((time.time(), sent()))
if log[1][1] - log[0][1] > 20000:
    sys.exit("the download was already under way when the watcher began")
open(ready, "w").write("ready\n")
start = None
while start is None and time.time() < log[0][0] + 60:
    time.sleep(0.002)
    log.append((time.time(), sent()))
    # The download's first burst: 40 kB within 20 ms (16 Mbit/s); its start is the first
    # poll of those 20 ms that saw data packets (over 3 kB).
    recent = [p for p in log if p[0] >= log[-1][0] - 0.02]
    if log[-1][1] - recent[0][1] > 40000:
        k = max(len(log) - len(recent), 1)
        start = next(t for (t, b), (_, b0) in zip(log[k:], log[k - 1:]) if b - b0 > 3000)
if start is None:
    sys.exit("no download seen on wan0")
while time.time() < start + 5:
    time.sleep(0.002)
    log.append((time.time(), sent()))
before = time.time()
subprocess.run(["tc", "qdisc", "change", "dev", "wan0", "root", "handle", "10:", "tbf", "rate", f"{half}mbit",
                "burst", burst, "latency", "10ms"], check=True)
after = time.time()
until = after + 3
while time.time() < until:
    time.sleep(0.002)
    log.append((time.time(), sent()))
# The router's rate over 50 ms windows after the change began.
mid = (rate + float(half)) / 2 * 1e6 / 8
times = [p[0] for p in log]
def rate_at(t):
    a = log[max(bisect.bisect_right(times, t - 0.05) - 1, 0)]
    b = log[max(bisect.bisect_right(times, t) - 1, 0)]
    return (b[1] - a[1]) / (b[0] - a[0]) if b[0] > a[0] else 0
t, seen = before - 0.5, None
while t < until - 0.3 and seen is None:
    if all(rate_at(t + k * 0.05) < mid for k in range(5)):
        seen = t - 0.05
    t += 0.002
print(f"{start:.4f} {before:.4f} {after:.4f} {seen if seen else 0:.4f}")
PY
}

step_line=""
if [[ $runs == *" step "* ]]; then
  run "$netlab" shape "$lab" --rate "$rate" --queue 10
  burst=$(awk -v r="$rate" 'BEGIN { b = r * 1e6 / 8 * 0.004; if (b < 65536) b = 65536; printf "%d", b }')
  echo "+ (router) tc qdisc change dev wan0 root handle 10: tbf rate $((rate / 2))mbit burst $burst latency 10ms, 5 s into the download" >&2
  rm -f "$work/step.ready"
  step_watch "$rate" "$((rate / 2))" "$burst" "$work/step.ready" >"$work/step.out" & probe_pid=$!
  for _ in $(seq 200); do [ -e "$work/step.ready" ] && break; sleep 0.05; done
  [ -e "$work/step.ready" ] || { echo "the step's watcher did not start" >&2; exit 1; }
  lab_test
  wait "$probe_pid"; probe_pid=
  read -r t_dl t_before t_after t_router <"$work/step.out"
  step=$(python3 - "$work/test.json" "$t_dl" "$t_before" "$t_after" "$t_router" <<'PY'
import json, statistics, sys
j = json.load(open(sys.argv[1]))
t_dl, t_before, t_after, t_router = map(float, sys.argv[2:])
r = j["samples"]["download"]
pts = r["points"]
hi = statistics.median(m for t, m in pts if r["measured_from_ms"] <= t < pts[0][0] + 4000)
# The run's times of the change: the router saw the download's first burst when its first
# byte arrived, which the first point places within its step (a point at half the rate moved
# bytes for the second half of its step only).
first_byte = pts[0][0] - (pts[0][0] - r["start_ms"]) * min(pts[0][1] / hi, 1.0)
at = lambda t: first_byte + (t - t_dl) * 1000
before, after = at(t_before), at(t_after)
lo = statistics.median(m for t, m in pts if after + 1000 < t)
mid = (hi + lo) / 2
seen = next(t for i, (t, m) in enumerate(pts)
            if t > r["measured_from_ms"] and all(p[1] < mid for p in pts[i:i + 5]))
# A point stands for the 100 ms that end at its time: the step lies within it.
seen -= 50
off = 0 if before <= seen <= after else (seen - before if seen < before else seen - after)
router = f"{at(t_router):.0f}" if t_router else "-"
print(f"{hi:.1f} {lo:.1f} {before:.0f} {after:.0f} {seen:.0f} {off:+.0f} {router}")
PY
)
  read -r hi lo c_before c_after seen off router <<<"$step"
  step_line="Step: a -> b halved 5 s into the download by one \`tc qdisc change\`: rate $hi -> $lo Mbit/s; the command ran
from $c_before to $c_after ms of the run; the series steps at $seen ms ($off ms from the command); the router's
own counter fell at $router ms."
fi

# The probes' cost: the same link with the probes under load and without them.
probe_rows=()
if [[ $runs == *" probes "* ]]; then
  run "$netlab" shape "$lab" --rate "$probe_rate" --queue 10
  for i in $(seq "$pairs"); do
    order="on off"
    [ $((i % 2)) -eq 0 ] && order="off on"
    for mode in $order; do
      if [ "$mode" = off ]; then lab_test env NORVALIN_LOADED_PROBES=0; else lab_test; fi
      read -r dl ul < <(test_fields download_mbps upload_mbps)
      probe_rows+=("$i $mode $dl $ul $(python3 -c 'import json,sys; print(sum(1 for s in json.load(open(sys.argv[1]))["samples"]["latency"] if s[1] != "idle"))' "$work/test.json") $(load1)")
      echo "${probe_rows[-1]}" >&2
    done
  done
fi

printf '\nrouter namespace between two hosts, tbf each way; %s cores, load %s; %s; norvalin %s; from %s to %s\n' \
  "$(nproc)" "$(load3)" "${CC:-cubic}" "$bin" "$started_at" "$(date -u '+%H:%M:%S UTC')"
if [ ${#rows[@]} -gt 0 ]; then
  echo "| rate Mbit/s | queue ms | grade | idle ms | under download ms / router queue a->b ms (median - queue) | under upload ms / router queue b->a ms (median - queue) | counted window integrated / headline, down / up | series / bytes moved, down / up | load 1 min |"
  echo "|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
fi
[ -n "$step_line" ] && printf '\n%s\n' "$step_line"
if [ ${#probe_rows[@]} -gt 0 ]; then
  echo
  echo "Probes under load on and off, $probe_rate Mbit/s each way, $pairs pairs:"
  echo "| pair | probes | download Mbit/s | upload Mbit/s | loaded probes | load 1 min |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${probe_rows[@]}" | awk '{ printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6 }'
  printf '%s\n' "${probe_rows[@]}" | python3 -c '
import statistics, sys
rows = [l.split() for l in sys.stdin if l.strip()]
for col, name in ((2, "download"), (3, "upload")):
    on = {r[0]: float(r[col]) for r in rows if r[1] == "on"}
    off = {r[0]: float(r[col]) for r in rows if r[1] == "off"}
    diff = [100 * (on[p] - off[p]) / off[p] for p in on if p in off]
    sd = lambda v: statistics.stdev(v) if len(v) > 1 else 0.0
    print(f"{name}: on {statistics.mean(on.values()):.2f} ± {sd(list(on.values())):.2f}, off {statistics.mean(off.values()):.2f} ± {sd(list(off.values())):.2f} Mbit/s;"
          f" on - off per pair {statistics.mean(diff):+.3f} % (sd {sd(diff):.3f} %, range {min(diff):+.3f} to {max(diff):+.3f} %)")
'
fi
