#!/usr/bin/env bash
# Latency under load over a link shaped with a deep queue: GET api/empty probes (one
# kept-alive connection, one probe every 100 ms, each limited to 5 s) from lab host b to
# `norvalin serve` on host a, for 3 s before a `norvalin test` and all through it. The test's
# phases are located from its end (upload: the last 13.5 s, download: the 13.5 s before),
# the first and last 0.5 s of each are left out. Prints the commands and a table.
#   sudo bench/lan_loaded_latency.sh [path/to/norvalin]   RATE=200 QUEUE=200 (Mbit/s, ms)
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
rate="${RATE:-200}"
queue="${QUEUE:-200}"

lab_up "nvload$$" --rate "$rate" --queue "$queue"
lab_serve

cat >"$work/probe.py" <<'EOF'
import http.client, sys, time
host, port = sys.argv[1], int(sys.argv[2])
conn = None
while True:
    start = time.time()
    try:
        if conn is None:
            conn = http.client.HTTPConnection(host, port, timeout=5)
        conn.request("GET", "/api/empty")
        conn.getresponse().read()
        print("%.6f %.3f" % (start, (time.time() - start) * 1000), flush=True)
    except Exception as e:
        print("%.6f lost %s" % (start, type(e).__name__), flush=True)
        conn = None
    time.sleep(max(0.0, 0.1 - (time.time() - start)))
EOF
echo "+ $netlab exec $lab b python3 probe.py $srv $port   (GET /api/empty every 100 ms, kept alive)" >&2
"$netlab" exec "$lab" b python3 "$work/probe.py" "$srv" "$port" >"$work/probes.txt" & probe_pid=$!
sleep 3
t0=$EPOCHREALTIME
lab_test
t1=$EPOCHREALTIME
kill "$probe_pid"; probe_pid=

printf '\n%s Mbit/s each way, tbf queue %s ms; %s cores, load %s\n' "$rate" "$queue" "$(nproc)" "$(load3)"
python3 - "$work/probes.txt" "$t0" "$t1" "$work/test.json" <<'EOF'
import json, statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
t0, t1 = float(sys.argv[2]), float(sys.argv[3])
test = json.load(open(sys.argv[4]))
spans = [("idle, before the test", t0 - 3, t0),
         ("download", t1 - 27 + 0.5, t1 - 13.5 - 0.5),
         ("upload", t1 - 13.5 + 0.5, t1 - 0.5)]
print("| period | probes | lost | min ms | median ms | p90 ms | max ms |")
print("|---|---|---|---|---|---|---|")
for name, a, b in spans:
    got = [r for r in rows if a <= float(r[0]) < b]
    ms = sorted(float(r[1]) for r in got if r[1] != "lost")
    lost = sum(1 for r in got if r[1] == "lost")
    if not ms:
        print(f"| {name} | {len(got)} | {lost} | - | - | - | - |"); continue
    p90 = ms[min(len(ms) - 1, int(0.9 * len(ms)))]
    print(f"| {name} | {len(got)} | {lost} | {ms[0]:.2f} | {statistics.median(ms):.2f} | {p90:.2f} | {ms[-1]:.2f} |")
print(f"norvalin test: down {test['download_mbps']:.1f} Mbit/s, up {test['upload_mbps']:.1f} Mbit/s, "
      f"ping {test['ping_ms']:.3f} ms, jitter {test['jitter_ms']:.3f} ms")
EOF
