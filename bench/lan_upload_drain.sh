#!/usr/bin/env bash
# What is still queued behind the upload's deadline over a shaped link: `ss -tinm` sampled
# every 50 ms on lab host b all through one `norvalin test`, then, for the upload's
# connections, the bytes queued at the deadline (in the socket, not yet sent, and in flight:
# sent, not yet acknowledged, so in tbf's queue), each socket's send buffer, and how long
# after the deadline the last of them was acknowledged. Prints the commands and a table.
#   sudo bench/lan_upload_drain.sh [path/to/norvalin]   RATE=50 QUEUES="10 200"
#   KEEP=DIR        keeps the samples there (ss-RATE-QUEUE.txt, strace-RATE-QUEUE.txt)
#   NOTSENT_LOWAT=N sets host b's net.ipv4.tcp_notsent_lowat for the run, to compare
#
# The phase's own times come from the client's system calls (strace, connect and close
# only): the deadline is the upload's first connect plus the phase's 13.5 s (1.5 s grace and
# 12 s window), the phase ends when the last upload connection is closed. The time the last
# byte is handed to a socket (the sample after which no upload connection's written count,
# bytes_acked + Send-Q, grows) is shown beside them.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
command -v strace >/dev/null || die "strace is missing (apt-get install strace)"
rate="${RATE:-50}"
queues="${QUEUES:-10 200}"

lab_up "nvdrain$$"
if [ -n "${NOTSENT_LOWAT:-}" ]; then
  run "$netlab" exec "$lab" b sysctl -q -w net.ipv4.tcp_notsent_lowat="$NOTSENT_LOWAT"
fi
lab_serve

rows=()
for q in $queues; do
  run "$netlab" shape "$lab" --rate "$rate" --queue "$q"
  echo "+ $netlab exec $lab b ss -tinmH state established dst $srv   (every 50 ms)" >&2
  "$netlab" exec "$lab" b bash -c 'while :; do echo "T $EPOCHREALTIME"; ss -tinmH state established dst "$1"; sleep 0.05; done' \
    _ "$srv" >"$work/ss.txt" & probe_pid=$!
  lab_test strace -f --seccomp-bpf -ttt -e trace=connect,close -o "$work/strace.txt"
  kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true; probe_pid=
  read -r n_ul < <(test_fields upload_mbps)
  if [ -n "${KEEP:-}" ]; then cp "$work/ss.txt" "$KEEP/ss-$rate-$q.txt"; cp "$work/strace.txt" "$KEEP/strace-$rate-$q.txt"; fi
  rows+=("$(python3 - "$work/ss.txt" "$port" "$rate" "$q" "$n_ul" "$work/strace.txt" <<'EOF'
import re, sys
path, port, rate, queue, figure, trace = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], float(sys.argv[5]), sys.argv[6]
# connect and close of the client's sockets to the server: (time, fd) of each connect,
# the time of each fd's close after it.
connects, closes, open_fds = [], {}, {}
for line in open(trace):
    m = re.match(r"\d+\s+([\d.]+) connect\((\d+), .*htons\(%s\)" % port, line)
    if m:
        t, fd = float(m.group(1)), int(m.group(2))
        connects.append((t, fd)); open_fds[fd] = len(connects) - 1
        continue
    m = re.match(r"\d+\s+([\d.]+) close\((\d+)\)", line)
    if m and int(m.group(2)) in open_fds:
        closes[open_fds.pop(int(m.group(2)))] = float(m.group(1))
# The upload's connections: the last run of connects within 1 s of each other that holds
# more than one (the result is posted on a connection of its own afterwards).
runs_, cur_run = [], []
for i, (t, fd) in enumerate(connects):
    if cur_run and t - connects[cur_run[-1]][0] > 1.0:
        runs_.append(cur_run); cur_run = []
    cur_run.append(i)
runs_.append(cur_run)
upload = [r for r in runs_ if len(r) > 1][-1]
deadline = connects[upload[0]][0] + 13.5
phase_end = max(closes.get(i, 0) for i in upload)
samples = []  # (time, {local: {...}})
cur = last = None
head = re.compile(r"^(\d+)\s+(\d+)\s+(\S+)\s+(\S+)")  # Recv-Q Send-Q local peer
for line in open(path):
    if line.startswith("T "):
        cur = (float(line[2:]), {})
        samples.append(cur)
        continue
    m = head.match(line)
    if m and cur is not None:
        if not m.group(4).endswith(":" + port):
            last = None
            continue
        last = {"sendq": int(m.group(2))}
        cur[1][m.group(3)] = last
        rest = line[m.end():]
    elif cur is not None and last is not None:
        rest = line
    else:
        continue
    for key, pat in (("acked", r"bytes_acked:(\d+)"), ("notsent", r"notsent:(\d+)"), ("tb", r"skmem:\(r\d+,rb\d+,t\d+,tb(\d+)")):
        v = re.search(pat, rest)
        if v:
            last[key] = int(v.group(1))
# Upload connections: ones that ever held more than 64 KiB unacknowledged.
ups = {c for t, conns in samples for c, s in conns.items() if s["sendq"] > 65536}
def written(s): return s.get("acked", 0) + s["sendq"]
# Last growth of the written count, summed over the upload connections.
last_grow, prev = deadline, -1
for t, conns in samples:
    w = sum(written(s) for c, s in conns.items() if c in ups)
    if w > prev:
        last_grow, prev = t, w
at = min((x for x in samples if x[0] >= deadline), key=lambda x: x[0])
queued = sum(s["sendq"] for c, s in at[1].items() if c in ups)
notsent = sum(s.get("notsent", 0) for c, s in at[1].items() if c in ups)
tb = sorted(s.get("tb", 0) for c, s in at[1].items() if c in ups)
# Handed over before the deadline, still in the process then: written to a socket later.
final = {}
for t, conns in samples:
    for c, s in conns.items():
        if c in ups:
            final[c] = max(final.get(c, 0), written(s))
late = sum(final[c] - written(s) for c, s in at[1].items() if c in ups)
busy = [t for t, conns in samples if any(s["sendq"] > 0 for c, s in conns.items() if c in ups)]
drained = max(busy) if busy else deadline
drain = drained - deadline
expected = 0.994 * 12 / (12 + phase_end - deadline)
print("| %s | %s | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f | %s | %.2f | %.2f | %.3f | %.3f |" % (
    int(rate), queue, figure / rate, (last_grow - deadline), late / 1e6, queued / 1e6, notsent / 1e6, (queued - notsent) / 1e6,
    "/".join("%.1f" % (x / 2**20) for x in tb), drain, (phase_end - deadline), expected,
    figure / rate * (12 + phase_end - deadline) / 12))
EOF
)")
  echo "${rows[-1]}" >&2
done

printf '\n%s Mbit/s each way; %s cores, load %s; norvalin %s\n' "$rate" "$(nproc)" "$(load3)" "$bin"
echo "| rate Mbit/s | queue ms | upload figure / rate | last hand-over - deadline s | written after the deadline MB | socket queues at deadline MB | of it not sent MB | of it in flight MB | send buffers MiB | drain s | phase end - deadline s | 0.994 x 12 / (12 + phase end - deadline) | figure x (12 + phase end - deadline) / 12 |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "socket queues: Send-Q summed over the upload's connections in the first sample after the deadline;"
echo "written after the deadline: what the process still held then (curl's upload buffers);"
echo "drain: from the deadline to the last sample with anything unacknowledged."
