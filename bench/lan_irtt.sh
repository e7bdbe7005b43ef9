#!/usr/bin/env bash
# Latency under load against an outside instrument: `norvalin test --json` from lab host b to
# `norvalin serve` on host a, with irtt (Debian's isochronous UDP round-trip tester, one packet
# every 10 ms) running between the same hosts through the whole test. For each load phase the
# round trips of both are taken over the same stretch of time (the phase's probes' first to
# last, 0.5 s left out at each end) and compared: median, p95 and max. The test's own series
# is checked for gaps between ticks. Prints the commands and a table.
#   sudo bench/lan_irtt.sh [path/to/norvalin]
#   RUNS=3 SHAPES="none 1000:5 10000:5 200:10 200:1000" CC=cubic
# A shape is RATE:QUEUE (Mbit/s and ms, shaped on the lab's router namespace, as a home
# router does) or "none" (the unshaped veth, no router). Senders use CC (cubic by default, so
# that a queue fills). irtt comes from Debian's package; the bench installs it when missing.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
runs="${RUNS:-1}"
shapes="${SHAPES:-none 1000:5 10000:5 200:10}"
cc="${CC:-cubic}"
if ! command -v irtt >/dev/null; then
  run apt-get install -y -q irtt >/dev/null || die "irtt could not be installed (apt-get install irtt)"
fi

# Compares the two instruments over each load phase; prints one table row per phase.
cat >"$work/compare.py" <<'EOF'
import json, statistics, sys
test = json.load(open(sys.argv[1]))
irtt = json.load(open(sys.argv[2]))
started = float(sys.argv[3])   # wall clock (s) just before the test was started
label = sys.argv[4]
def q(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(round(p * (len(xs) - 1))))]
probes = test["samples"]["latency"]   # [at ms since the run's start, phase, ms]
trips = []
for rt in irtt.get("round_trips", []):
    if rt.get("lost") not in (False, "false"):
        continue
    sent = rt["timestamps"]["client"]["send"]["wall"] / 1e9
    trips.append((sent - started, rt["delay"]["rtt"] / 1e6))
def gaps(series):
    pts = [p[0] for p in series.get("points", [])] if isinstance(series, dict) else []
    return max((b - a for a, b in zip(pts, pts[1:])), default=0)
for phase in ("download", "upload"):
    ours = [(at / 1000.0, ms) for at, ph, ms in probes if ph == phase]
    if len(ours) < 3:
        print(f"| {label} | {phase} | too few probes ({len(ours)}) | | | | | | |")
        continue
    lo, hi = ours[0][0] + 0.5, ours[-1][0] - 0.5
    n = [ms for t, ms in ours if lo <= t <= hi]
    i = [ms for t, ms in trips if lo <= t <= hi]
    if not n or not i:
        print(f"| {label} | {phase} | no overlap | | | | | | |")
        continue
    nm, np95, im, ip95 = statistics.median(n), q(n, 0.95), statistics.median(i), q(i, 0.95)
    rate = test[phase + "_mbps"]
    print(f"| {label} | {phase} | {rate:.0f} | {len(n)}: {nm:.2f} / {np95:.2f} / {max(n):.2f} "
          f"| {len(i)}: {im:.2f} / {ip95:.2f} / {max(i):.2f} | {nm - im:+.2f} | {np95 - ip95:+.2f} "
          f"| {gaps(test['samples'][phase])} |")
EOF

rows=()
for shape in $shapes; do
  if [ "$shape" = none ]; then
    ROUTER=0 lab_up "nvirtt$$"
  else
    lab_up "nvirtt$$" --rate "${shape%%:*}" --queue "${shape##*:}"
  fi
  use_congestion "$cc"
  lab_serve
  "$netlab" exec "$lab" a irtt server -b "$srv:2112" >"$work/irtt-server.log" 2>&1 & irtt_server=$!
  for _ in $(seq 50); do grep -q ListenerStart "$work/irtt-server.log" 2>/dev/null && break; sleep 0.1; done
  for r in $(seq "$runs"); do
    echo "+ $netlab exec $lab b irtt client -i 10ms -d 45s -Q -o $work/irtt.json $srv" >&2
    "$netlab" exec "$lab" b irtt client -i 10ms -d 45s -Q -o "$work/irtt.json" "$srv" \
      >"$work/irtt-client.log" 2>&1 & probe_pid=$!
    sleep 1
    started=$(date +%s.%N)
    lab_test
    kill -INT "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    probe_pid=""
    [ -s "$work/irtt.json" ] || { echo "irtt wrote nothing:" >&2; cat "$work/irtt-client.log" >&2; exit 1; }
    while read -r row; do rows+=("$row"); echo "$row" >&2; done \
      < <(python3 "$work/compare.py" "$work/test.json" "$work/irtt.json" "$started" "$shape #$r")
  done
  kill "$irtt_server" 2>/dev/null || true
  kill "$serve_pid" 2>/dev/null || true
  wait "$serve_pid" 2>/dev/null || true
  serve_pid=""
  "$netlab" down "$lab"
  lab=""
done

printf '\n%s cores; norvalin %s; senders %s\n' "$(nproc)" "$bin" "$cc"
echo "| shape | phase | Mbit/s | norvalin probes: n: median / p95 / max ms | irtt: n: median / p95 / max ms | median diff | p95 diff | largest tick gap ms |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "goal: medians within 1 ms and p95 within 5 ms of irtt's on the unshaped veth; shaped: within 1 ms"
echo "(shallow queue) or 10 % (deep queue) of irtt's median; no gap over 150 ms between ticks."
