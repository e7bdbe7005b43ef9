#!/usr/bin/env bash
# Latency under load over a link shaped with a deep queue: GET api/empty probes (one
# kept-alive connection, one probe every 100 ms, each limited to 5 s) from lab host b to
# `norvalin serve` on host a, for 3 s before a `norvalin test` and all through it. The test's
# phases are located from its end (upload: the last 13.5 s, download: the 13.5 s before),
# the first and last 0.5 s of each are left out. Prints the commands and a table.
#   sudo bench/lan_loaded_latency.sh [path/to/norvalin]   RATE=200 QUEUE=200 (Mbit/s, ms)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$(realpath "${1:-$root/build/release/src/norvalin}")"
netlab="$root/scripts/netlab"
[ "$(id -u)" -eq 0 ] || { echo "lan_loaded_latency: needs root (network namespaces)" >&2; exit 2; }
[ -x "$bin" ] || { echo "build first: scripts/build release" >&2; exit 2; }
rate="${RATE:-200}"
queue="${QUEUE:-200}"
lab="nvload$$"
work="$(mktemp -d)"
cleanup() {
  for pid in ${probe_pid:-} ${serve_pid:-}; do kill "$pid" 2>/dev/null || true; done
  "$netlab" down "$lab" || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
run() { echo "+ $*" >&2; "$@"; }
srv=10.214.0.1

run "$netlab" up "$lab" --rate "$rate" --queue "$queue"
mkdir -p "$work/data" "$work/config"
echo "+ $netlab exec $lab a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent XDG_DATA_HOME=... XDG_CONFIG_HOME=... $bin serve --json" >&2
"$netlab" exec "$lab" a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$bin" serve --json \
  >"$work/serve.out" 2>"$work/serve.err" & serve_pid=$!
for _ in $(seq 100); do grep -q listening "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$work/serve.out" | head -1)
[ -n "$port" ] || { echo "norvalin serve did not start:" >&2; cat "$work/serve.err" >&2; exit 1; }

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
run "$netlab" exec "$lab" b env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  "$bin" test "$srv:$port" --json >"$work/test.json" 2>"$work/test.err" \
  || { echo "norvalin test failed:" >&2; cat "$work/test.err" >&2; exit 1; }
t1=$EPOCHREALTIME
kill "$probe_pid"; probe_pid=

printf '\n%s Mbit/s each way, tbf queue %s ms; %s cores, load %s\n' "$rate" "$queue" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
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
