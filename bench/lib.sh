# shellcheck shell=bash
# Sourced by the benchmark scripts in this folder: the checks they start with, a work
# folder and a clean-up on every way out, and the helpers they share. The lab helpers run
# `norvalin serve` on host a and `norvalin test` on host b of a scripts/netlab lab.
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   need_root; need_iperf3; find_norvalin "${1:-}"
#   lab_up nvname$$ [SHAPE...]; lab_serve; lab_test; test_fields download_mbps ...
#   use_congestion cubic    (both hosts' default TCP congestion control for the run)
#   lab_iperf [-R]; link_bytes; proc_cpu PID; timed FILE CMD...; time_fields FILE
#   watch_queue; stop_queue; queue_ms DEV RATE   (the lab router's queue, see below)
#
# The clean-up kills the processes named by serve_pid, probe_pid, iperf_pid and test_pid
# (a script clears one when it has waited for it), takes the lab down and removes $work.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
netlab="$root/scripts/netlab"
me="$(basename "$0" .sh)"
srv=10.214.0.1          # lab host a, where the server runs
calc_places=3           # decimals calc prints unless told
lab=""
work="$(mktemp -d)"

die() { echo "$me: $*" >&2; exit 2; }
run() { echo "+ $*" >&2; "$@"; }
calc() { awk "BEGIN { printf \"%.${2:-$calc_places}f\", $1 }"; }
load1() { cut -d' ' -f1 /proc/loadavg; }
load3() { cut -d' ' -f1-3 /proc/loadavg; }

# User + system CPU ticks of a process so far (fields 14 and 15 of /proc/PID/stat).
# shellcheck disable=SC2086 # the fields after the name are split on purpose
proc_cpu() { local s; read -r s <"/proc/$1/stat"; set -- ${s##*) }; echo $(( ${12} + ${13} )); }

need_root() { [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces)"; }
need_iperf3() { command -v iperf3 >/dev/null || die "iperf3 is missing (scripts/setup installs it)"; }

# Sets bin to the norvalin binary: the path given, else $NORVALIN_BIN, else the release
# build of this checkout.
find_norvalin() { # [PATH]
  bin="${1:-${NORVALIN_BIN:-$root/build/release/src/norvalin}}"
  [ -x "$bin" ] || die "no norvalin at $bin: build first with scripts/build release"
  bin="$(realpath "$bin")"
}

bench_cleanup() {
  local pid status
  for pid in ${probe_pid:-} ${iperf_pid:-} ${test_pid:-}; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${serve_pid:-}" ] && ! kill "$serve_pid" 2>/dev/null; then
    status=0; wait "$serve_pid" 2>/dev/null || status=$?
    echo "norvalin serve had ended early (status $status):" >&2
    tail -20 "$work/serve.err" >&2 2>/dev/null || true
  fi
  if [ -n "$lab" ]; then "$netlab" down "$lab" || true; fi
  rm -rf "$work"
}
trap bench_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits for `serve --json` to say it listens; sets port.
wait_listening() {
  for _ in $(seq 100); do grep -q listening "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$work/serve.out" | head -1)
  [ -n "$port" ] || { echo "norvalin serve did not start:" >&2; cat "$work/serve.err" >&2; exit 1; }
}

# Receiver's bits per second from an iperf3 -J report.
iperf_bps() { # FILE
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["end"]["sum_received"]["bits_per_second"])' "$1"
}

# The named fields of `norvalin test --json`'s report, on one line.
test_fields() { # KEY...
  python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); print(*(j[k] for k in sys.argv[2:]))' \
    "$work/test.json" "$@"
}

# The lab shapes on a router between the hosts (see scripts/netlab); ROUTER=0 shapes on
# each sender's own interface instead. Host b's address follows the choice.
lab_up() { # NAME [SHAPE...]
  lab=$1; shift
  local hop=(--router)
  [ "${ROUTER:-1}" = 0 ] && hop=()
  run "$netlab" up "$lab" "${hop[@]}" "$@"
  client=10.214.0.2
  [ ${#hop[@]} -gt 0 ] && client=10.214.1.2
  mkdir -p "$work/data" "$work/config"
}

# `norvalin serve --json` on host a, with its own data and config folders; sets serve_pid
# (the server's own: `ip netns exec` execs) and port.
lab_serve() {
  echo "+ $netlab exec $lab a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent XDG_DATA_HOME=... XDG_CONFIG_HOME=... $bin serve --json" >&2
  "$netlab" exec "$lab" a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$bin" serve --json \
    >"$work/serve.out" 2>"$work/serve.err" & serve_pid=$!
  wait_listening
}

# One whole `norvalin test --json` from host b into $work/test.json. Words given before it
# wrap the command (a timer, say).
lab_test() { # [WRAPPER...]
  local cmd=("$@" "$netlab" exec "$lab" b env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
             "$bin" test "$srv:$port" --json)
  echo "+ ${cmd[*]}" >&2
  "${cmd[@]}" >"$work/test.json" 2>"$work/test.err" \
    || { echo "norvalin test failed:" >&2; cat "$work/test.err" >&2; return 1; }
}

# Sets both lab hosts' default TCP congestion control (the server's download sockets and the
# client's upload sockets follow it). A namespace may only take an algorithm of the machine's
# allowed list: the algorithm is added to it and the list is put back on the way out.
use_congestion() { # NAME
  allowed_before=$(sysctl -n net.ipv4.tcp_allowed_congestion_control)
  trap 'sysctl -qw net.ipv4.tcp_allowed_congestion_control="$allowed_before" || true; bench_cleanup' EXIT
  sysctl -qw net.ipv4.tcp_allowed_congestion_control="$(echo "$allowed_before $1" | tr ' ' '\n' | sort -u | tr '\n' ' ')"
  run "$netlab" exec "$lab" a sysctl -qw net.ipv4.tcp_congestion_control="$1"
  run "$netlab" exec "$lab" b sysctl -qw net.ipv4.tcp_congestion_control="$1"
}

# The accounting of the headroom benchmarks: CPU, memory and bytes on the link.
hz=$(getconf CLK_TCK)

link_bytes() { # rx + tx on the client's lan0
  "$netlab" exec "$lab" b cat /sys/class/net/lan0/statistics/rx_bytes /sys/class/net/lan0/statistics/tx_bytes \
    | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
timed() { # FILE CMD...: run CMD under /usr/bin/time -v, its report into FILE
  local f=$1; shift
  /usr/bin/time -v -o "$f" "$@"
}
time_fields() { # FILE: "cpu_s max_rss_kb" from a /usr/bin/time -v report
  awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
    END { printf "%.3f %d\n", u + s, m }' "$1"
}

# Busy share of cores 0-1 and of cores 2-7 between two snapshots of /proc/stat.
cpu_snap() { grep '^cpu[0-9]' /proc/stat; }
cpu_busy() { # BEFORE AFTER: "busy0-1% busy2-7%"
  python3 - "$1" "$2" <<'PY'
import sys
def read(text):
    d = {}
    for line in text.splitlines():
        f = line.split(); v = list(map(int, f[1:]))
        d[int(f[0][3:])] = (sum(v[:8]), v[3] + v[4])  # total and idle + iowait
    return d
a, b = read(sys.argv[1]), read(sys.argv[2])
def busy(cores):
    t = sum(b[c][0] - a[c][0] for c in cores if c in a); i = sum(b[c][1] - a[c][1] for c in cores if c in a)
    return 100 * (t - i) / t if t else 0
print(f"{busy([0, 1]):.0f} {busy([c for c in a if c >= 2]):.0f}")
PY
}

# Samples a running `$bin test` every 100 ms until it ends: its and the server's CPU ticks and
# resident memory, and its lan0 counters (read through /proc/PID/net/dev, so nothing is
# started in the lab's namespace while it runs). Run it in the background beside the test;
# it runs itself on cores 2-7, away from the measured ones.
watch_test() { # SERVE_PID OUT
  taskset -c 2-7 python3 - "$bin" "$1" "$2" <<'PY'
import os, sys, time
exe, spid, out = sys.argv[1], sys.argv[2], sys.argv[3]
def client():
    for p in os.listdir("/proc"):
        if not p.isdigit(): continue
        try: argv = open(f"/proc/{p}/cmdline", "rb").read().split(b"\0")
        except OSError: continue
        if len(argv) > 1 and argv[0] == exe.encode() and argv[1] == b"test": return p
def ticks(p):
    s = open(f"/proc/{p}/stat").read(); f = s[s.rindex(")") + 2:].split()
    return int(f[11]) + int(f[12])
def rss(p):
    for line in open(f"/proc/{p}/status"):
        if line.startswith("VmRSS:"): return int(line.split()[1])
def lan0(p):
    for line in open(f"/proc/{p}/net/dev"):
        name, _, rest = line.partition(":")
        if name.strip() == "lan0": f = rest.split(); return int(f[0]), int(f[8])
c, end = None, time.monotonic() + 20
while c is None and time.monotonic() < end:
    c = client(); time.sleep(0.02)
if c is not None:
    with open(out + ".cpus", "w") as o:
        o.write(next(l.split()[1] for l in open(f"/proc/{c}/status") if l.startswith("Cpus_allowed_list")) + "\n")
with open(out, "w") as o:
    while c is not None:
        try:
            rx, tx = lan0(c)
            fields = [ticks(c), ticks(spid), rx, tx, rss(c), rss(spid)]
        except (OSError, TypeError):
            break
        if None in fields:  # an exited client keeps its entry until reaped, without memory
            break
        line = f"{time.monotonic():.3f} " + " ".join(map(str, fields))
        o.write(line + "\n"); o.flush()
        time.sleep(0.1)
PY
}

# Splits a watch_test record by direction: each interval whose busier direction moved more
# than 50 MB/s goes to the download (client receives) or the upload (client sends), the rest
# (connect, info, latency probes, the result post) to neither.
# Prints "dl_client_s dl_server_s dl_bytes ul_client_s ul_server_s ul_bytes other_client_s
# other_server_s client_rss_max_kb server_rss_min_kb server_rss_max_kb".
split_test() { # FILE
  python3 - "$1" "$hz" <<'PY'
import sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
hz = float(sys.argv[2])
acc = {"dl": [0, 0, 0], "ul": [0, 0, 0], "other": [0, 0, 0]}
for a, b in zip(rows, rows[1:]):
    dt = b[0] - a[0]; drx = b[3] - a[3]; dtx = b[4] - a[4]
    way = "other" if max(drx, dtx) / dt < 50e6 else ("dl" if drx > dtx else "ul")
    acc[way][0] += b[1] - a[1]; acc[way][1] += b[2] - a[2]; acc[way][2] += drx + dtx
d, u, x = acc["dl"], acc["ul"], acc["other"]
print(f"{d[0]/hz:.3f} {d[1]/hz:.3f} {d[2]:.0f} {u[0]/hz:.3f} {u[1]/hz:.3f} {u[2]:.0f} {x[0]/hz:.3f} {x[1]/hz:.3f}",
      f"{max(r[5] for r in rows):.0f} {min(r[6] for r in rows):.0f} {max(r[6] for r in rows):.0f}")
PY
}

# iperf3 -P 4 for $iperf_seconds (default 12) from host b to a, one way (-R: a to b);
# prints "gbps client_cpu client_rss server_cpu server_rss bytes".
lab_iperf() { # [IPERF3 OPTION...]
  local is b0 b1 gbps secs=${iperf_seconds:-12}
  timed "$work/is.time" "$netlab" exec "$lab" a iperf3 -s -1 -p 5201 >/dev/null 2>&1 & is=$!
  sleep 0.4
  b0=$(link_bytes)
  echo "+ $netlab exec $lab b iperf3 -c $srv -P 4 -t $secs -J $*   (under /usr/bin/time -v)" >&2
  timed "$work/ic.time" "$netlab" exec "$lab" b iperf3 -c "$srv" -P 4 -t "$secs" -J "$@" >"$work/iperf.json"
  wait "$is" || true
  b1=$(link_bytes)
  gbps=$(calc "$(iperf_bps "$work/iperf.json") / 1e9" 6)
  echo "$gbps $(time_fields "$work/ic.time") $(time_fields "$work/is.time") $((b1 - b0))"
}

# The router's queue while the test runs: its tbf backlog on each egress every 200 ms.
watch_queue() { # -> $work/queue-wan0, $work/queue-lan0 (a -> b is wan0, b -> a is lan0)
  local dev
  for dev in wan0 lan0; do
    (while :; do tc -n "$lab-r" -s qdisc show dev "$dev" | awk '/backlog/ { print $2; exit }'; sleep 0.2; done) \
      >"$work/queue-$dev" & queue_pids+=($!)
  done
}
stop_queue() { kill "${queue_pids[@]}" 2>/dev/null || true; wait "${queue_pids[@]}" 2>/dev/null || true; queue_pids=(); }
queue_pids=()

# The queue's median depth while it was in use (samples above a tenth of its peak), as
# milliseconds at the shaped rate.
queue_ms() { # DEV RATE
  python3 - "$work/queue-$1" "$2" <<'PY'
import sys, statistics
units = {"b": 1, "Kb": 1024, "Mb": 1024 * 1024}
vals = []
for line in open(sys.argv[1]):
    t = line.strip()
    for u in ("Mb", "Kb", "b"):
        if t.endswith(u) and t[:-len(u)].isdigit():
            vals.append(int(t[:-len(u)]) * units[u]); break
peak = max(vals, default=0)
busy = [v for v in vals if v > peak / 10] or [0]
print(f"{statistics.median(busy) * 8 / (float(sys.argv[2]) * 1e6) * 1000:.0f}")
PY
}
