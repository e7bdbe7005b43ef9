#!/usr/bin/env bash
# Device scanner and ping monitor on a /24 of namespaces (root; not run in CI).
#
# 20 live hosts: 14 listen on some of the five checked ports, 3 refuse everything, 3 drop
# every TCP packet (only the neighbour table can find those). The scanner also remembers 3
# devices that have gone (stale neighbour entries): they must not be listed. Reports what `norvalin scan`
# found and how long it took, beside a plain Python TCP connect sweep of the same five ports
# with the same 500 ms time-out and 64 attempts in flight, and beside the ground truth of the
# hosts this script made. Then `norvalin ping` round trips beside a Python connect timer on
# the same host.
#
#   bench/scan_lab.sh [BUILD_DIR]     (default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
export NORVALIN_BINARY=$PWD/$build/src/norvalin
lab=nvtoolsbench
subnet=10.216.0
lab_script=tests/cli/tools_lab.sh
home=$(mktemp -d)
trap 'bash $lab_script down $lab; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data

ports=("80" "443" "22" "445" "52520" "80,443" "22,445" "80,22" "443,52520" "80,443,22,445,52520")
hosts=(2:scan)
truth=()
for i in $(seq 0 13); do
  octet=$((10 + i)); hosts+=("$octet:listen:${ports[$((i % ${#ports[@]}))]}"); truth+=("$subnet.$octet")
done
for octet in 24 25 26; do hosts+=("$octet:refuse"); truth+=("$subnet.$octet"); done
for octet in 27 28 29; do hosts+=("$octet:silent"); truth+=("$subnet.$octet"); done

echo "# bash $lab_script up $lab $subnet ${hosts[*]}"
bash "$lab_script" up "$lab" "$subnet" "${hosts[@]}"
scanner=$lab-h2
run() { bash "$lab_script" exec "$scanner" "$@"; }
for octet in 30 31 32; do
  run ip neigh replace "$subnet.$octet" lladdr "02:00:00:00:00:$octet" nud stale dev lan0
done

echo "# $lab_script exec $scanner norvalin scan --json"
start=$(date +%s.%N)
run "$NORVALIN_BINARY" scan --json > "$home/scan.json" 2> "$home/scan.err"
norvalin_s=$(echo "$(date +%s.%N) - $start" | bc)

echo "# $lab_script exec $scanner python3 (connect sweep: 5 ports, 500 ms, 64 in flight)"
start=$(date +%s.%N)
run python3 - "$subnet" > "$home/reference.txt" <<'PY'
import socket, sys
from concurrent.futures import ThreadPoolExecutor
subnet = sys.argv[1]
targets = [(f"{subnet}.{i}", p) for p in (80, 443, 22, 445, 52520) for i in range(1, 255) if i != 2]
def attempt(t):
    s = socket.socket(); s.settimeout(0.5)
    try:
        s.connect(t); return t[0]
    except ConnectionRefusedError:
        return t[0]
    except OSError:
        return None
    finally:
        s.close()
with ThreadPoolExecutor(64) as pool:
    found = {ip for ip in pool.map(attempt, targets) if ip}
print("\n".join(sorted(found, key=lambda a: int(a.split(".")[3]))))
PY
reference_s=$(echo "$(date +%s.%N) - $start" | bc)

python3 - "$home/scan.json" "$home/reference.txt" "$norvalin_s" "$reference_s" "${truth[@]}" <<'PY'
import json, sys
scan = json.load(open(sys.argv[1]))
reference = set(open(sys.argv[2]).read().split())
norvalin_s, reference_s = float(sys.argv[3]), float(sys.argv[4])
truth = set(sys.argv[5:])
found = {d["ip"] for d in scan["devices"] if not d["this_device"]}
silent = {d["ip"] for d in scan["devices"] if not d["this_device"] and not d["open_ports"]}
print()
print("| sweep | hosts found (of %d) | not real | seconds |" % len(truth))
print("|---|---|---|---|")
print("| norvalin scan | %d | %d | %.1f |" % (len(found & truth), len(found - truth), norvalin_s))
print("| python connect sweep | %d | %d | %.1f |" % (len(reference & truth), len(reference - truth), reference_s))
print()
print("norvalin missed:", sorted(truth - found) or "none", "| reference missed:", sorted(truth - reference) or "none")
print("devices without an open port in the norvalin list:", len(silent))
PY

target=$subnet.10
echo
echo "# $lab_script exec $scanner norvalin ping $target:80 --count 10 --json"
run "$NORVALIN_BINARY" ping "$target:80" --count 10 --json > "$home/ping.json"
echo "# $lab_script exec $scanner python3 (10 TCP connects to $target:80, 1 s apart)"
run python3 - "$target" > "$home/pyping.txt" <<'PY'
import socket, sys, time
rtts = []
for i in range(10):
    t0 = time.perf_counter()
    s = socket.create_connection((sys.argv[1], 80), 2)
    rtts.append((time.perf_counter() - t0) * 1000)
    s.close()
    time.sleep(1)
print(min(rtts), sum(rtts) / len(rtts), max(rtts))
PY
python3 - "$home/ping.json" "$home/pyping.txt" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
summary = lines[-1]["window"]
pmin, pmean, pmax = map(float, open(sys.argv[2]).read().split())
print()
print("| connect timer | min ms | mean ms | max ms |")
print("|---|---|---|---|")
print("| norvalin ping | %.3f | %.3f | %.3f |" % (summary["min_ms"], summary["mean_ms"], summary["max_ms"]))
print("| python connect | %.3f | %.3f | %.3f |" % (pmin, pmean, pmax))
PY
