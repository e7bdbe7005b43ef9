#!/usr/bin/env bash
# The long run of the LAN server and client: `norvalin serve` on lab host a, and on host b
# `norvalin test --json` over and over, every fourth run the browser page in headless
# Chromium instead (when Chromium and playwright-core are there; scripts/setup-web), and all
# the while a few connections that send half a request head and then say nothing.
#
#   sudo bench/soak.sh [NORVALIN_BINARY]     SOAK_MINUTES=60 (default) SOAK_SILENT=8 SOAK_RATE=0
#
# SOAK_RATE shapes the link to that many Mbit/s each way (0, the default: unshaped, so every
# test runs as fast as the two processes allow and keeps both cores busy).
#
# Every minute it records the server's resident memory and open descriptors, those of the
# client run in progress, and how many tests ended well, were refused as busy or failed.
# At the end both histories (`norvalin history --json` on each side) must hold every
# result that succeeded exactly once. Prints the table and a verdict; exits 1 on FAIL.
# Not part of CI. Everything it makes (namespaces, processes, files) goes at the end.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_root
find_norvalin "${1:-}"
minutes="${SOAK_MINUTES:-60}"
silent="${SOAK_SILENT:-8}"
rate="${SOAK_RATE:-0}"
[[ "$rate" =~ ^[0-9]+$ ]] || die "SOAK_RATE must be a whole number of Mbit/s"
{ [[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ]; } || die "SOAK_MINUTES must be a whole number of minutes"

shape=()
[ "$rate" -gt 0 ] && shape=(--rate "$rate")
ROUTER=0 lab_up "nvfltsoak$$" "${shape[@]}"
for side in server client; do mkdir -p "$work/$side/data" "$work/$side/config"; done
on() { # a|b SIDE CMD...: norvalin's environment for that side on that host
  local host=$1 side=$2; shift 2
  "$netlab" exec "$lab" "$host" env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
    XDG_DATA_HOME="$work/$side/data" XDG_CONFIG_HOME="$work/$side/config" "$@"
}
on b client "$bin" settings name "Soak client" >/dev/null

echo "+ norvalin serve --json --name 'Soak server' on $lab-a" >&2
# Not through `on`: a function in the background is a subshell, and serve_pid must be the
# server itself (netlab exec, ip netns exec and env all exec).
"$netlab" exec "$lab" a env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
  XDG_DATA_HOME="$work/server/data" XDG_CONFIG_HOME="$work/server/config" \
  "$bin" serve --json --name "Soak server" >"$work/serve.out" 2>"$work/serve.err" & serve_pid=$!
wait_listening
url="http://$srv:$port"

browser=""
if missing=$(node --input-type=module -e "
    import { missingTools } from '$root/tests/web/lab.mjs';
    const m = missingTools(); if (m) { console.log(m); process.exit(1); }" 2>&1); then
  browser=1
else
  echo "soak: no browser clients: $missing" >&2
fi

# One run of the browser page in Chromium on host b; prints ok, busy or failed.
browser_run() {
  "$netlab" exec "$lab" b node --input-type=module -e "
    import { launchChromium, runPage } from '$root/tests/web/lab.mjs';
    const browser = await launchChromium();
    try {
      const page = await browser.newPage();
      await page.goto('$url/', { timeout: 30000 });
      const r = await runPage(page, { deviceName: 'Soak browser', limitMs: 120000 });
      const said = JSON.stringify(r);
      console.log(r.state === 'done' ? 'ok' : /busy|409/i.test(said) ? 'busy' : 'failed ' + said);
    } finally { await browser.close(); }" 2>>"$work/browser.err" || echo failed
}

# The tests, one after another, until the stop file appears: "EPOCH KIND STATUS" lines.
tester() {
  local n=0 status
  while [ ! -e "$work/stop" ]; do
    n=$((n + 1))
    if [ -n "$browser" ] && [ $((n % 4)) = 0 ]; then
      status=$(browser_run | tail -1)
      echo "$(date +%s) browser ${status:-failed}" >>"$work/tests.log"
      continue
    fi
    if on b client "$bin" test "$srv:$port" --json >"$work/test.json" 2>"$work/test.err"; then
      status=ok
    elif grep -qiE 'busy|409' "$work/test.json" "$work/test.err"; then
      status=busy
    else
      status=failed
    fi
    [ "$status" = ok ] || { echo "--- run $n ($status):"; cat "$work/test.json" "$work/test.err"; } >>"$work/failures.log"
    echo "$(date +%s) app $status" >>"$work/tests.log"
  done
}

# Connections that open, send half a request head and go silent. One the server closes
# (it drops idle connections) is replaced at once, any other after two minutes, so the
# server nearly always has `silent` of them; how many the server closed goes to silent.log.
silent_peers() {
  "$netlab" exec "$lab" b python3 -c '
import os, select, socket, sys, time
host, port, count, stop, log = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
held, closed = {}, 0
while not os.path.exists(stop):
    now = time.time()
    readable = select.select(list(held), [], [], 0)[0] if held else []
    for s in list(held):
        if s in readable:
            try:
                gone = not s.recv(65536)
            except OSError:
                gone = True
            if gone:
                closed += 1
        elif now - held[s] < 120:
            continue
        s.close()
        del held[s]
    while len(held) < count:
        try:
            s = socket.create_connection((host, port), timeout=5)
            s.sendall(b"GET /api/info HTTP/1.1\r\nHost: " + host.encode() + b"\r\nUser-Agent: so")
            held[s] = time.time()
        except OSError as e:
            print("silent peer: " + str(e), file=sys.stderr, flush=True)
            break
    with open(log, "w") as f:
        f.write(str(closed))
    time.sleep(1)
' "$srv" "$port" "$silent" "$work/stop" "$work/silent.log" 2>>"$work/silent.err"
}

# On an early way out the loops stop, and their running child with them.
soak_cleanup() {
  touch "$work/stop" 2>/dev/null || true
  local pid
  for pid in ${test_pid:-} ${probe_pid:-}; do pkill -P "$pid" 2>/dev/null || true; done
  bench_cleanup
}
trap soak_cleanup EXIT

tester & test_pid=$!
silent_peers & probe_pid=$!

# "-" for a process that has ended (a client between two runs).
rss() { awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null || echo -; }
fds() { if [ -d "/proc/$1/fd" ]; then find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; else echo -; fi; }
count() { # KIND STATUS: runs logged so far
  [ -e "$work/tests.log" ] || { echo 0; return; }
  awk -v k="$1" -v s="$2" '$2 == k && $3 ~ "^" s { n++ } END { print n + 0 }' "$work/tests.log"
}
# The `norvalin test` running now on host b, if any (the newest).
client_pid() { pgrep -n -f "^$bin test $srv:$port" 2>/dev/null || true; }

table="$work/table"
echo "soak: $minutes minutes, link $( [ "$rate" -gt 0 ] && echo "shaped to $rate Mbit/s each way" || echo unshaped ), $(nproc) cores, load $(load3)"
printf '%6s  %10s  %10s  %10s  %10s  %8s  %8s  %8s  %8s\n' minute srv_rss_MB srv_fds cli_rss_MB cli_fds app_ok browser_ok busy failed | tee "$table"
start=$(date +%s)
for minute in $(seq 1 "$minutes"); do
  while [ $(( $(date +%s) - start )) -lt $((minute * 60)) ]; do
    kill -0 "$serve_pid" 2>/dev/null || break 2
    sleep 1
  done
  cpid=$(client_pid)
  printf '%6s  %10s  %10s  %10s  %10s  %8s  %8s  %8s  %8s\n' "$minute" "$(rss "$serve_pid")" "$(fds "$serve_pid")" \
    "$(rss "${cpid:-0}")" "$(fds "${cpid:-0}")" \
    "$(count app ok)" "$(count browser ok)" "$(( $(count app busy) + $(count browser busy) ))" \
    "$(( $(count app failed) + $(count browser failed) ))" | tee -a "$table"
done

touch "$work/stop"
echo "soak: waiting for the test in progress to end" >&2
wait "$test_pid" || true; test_pid=""
wait "$probe_pid" || true; probe_pid=""
sleep 2 # the server writes a posted result just after it answers the post
server_alive=1
kill -0 "$serve_pid" 2>/dev/null || server_alive=0
fds_idle=$(fds "$serve_pid")
kill "$serve_pid" 2>/dev/null || true
serve_status=0; wait "$serve_pid" || serve_status=$?; serve_pid=""

app_ok=$(count app ok); browser_ok=$(count browser ok)
busy=$(( $(count app busy) + $(count browser busy) )); failed=$(( $(count app failed) + $(count browser failed) ))
stored() { # a|b SIDE [PEER_KIND]: results the side's history holds
  on "$1" "$2" "$bin" history --json | python3 -c '
import json, sys
kind = sys.argv[1] if len(sys.argv) > 1 else None
peers = json.load(sys.stdin)["peers"]
print(sum(p["test_count"] for p in peers if kind is None or p["latest"].get("peer_kind") == kind))' ${3:+"$3"}
}
server_app=$(stored a server app); server_browser=$(stored a server browser); client_rows=$(stored b client)
posted=$(grep -c '"event":"result"' "$work/serve.out" || true)

first_rss=$(awk 'NR == 2 { print $2 }' "$table"); last_rss=$(awk 'END { print $2 }' "$table")
first_fds=$(awk 'NR == 2 { print $3 }' "$table")
echo
echo "tests: app ok $app_ok, browser ok $browser_ok, refused busy $busy, failed $failed"
echo "server: results announced $posted; stored from the app $server_app, from the browser $server_browser"
echo "client: stored $client_rows"
echo "server RSS first minute ${first_rss} MB, last ${last_rss} MB; descriptors first minute $first_fds, $fds_idle once the last test and the $silent silent peers had gone"
echo "silent peers: $(cat "$work/silent.log" 2>/dev/null || echo 0) of their connections closed by the server"
echo "server exit status on SIGTERM: $serve_status"
[ -s "$work/failures.log" ] && { echo "--- failures:"; cat "$work/failures.log"; }
[ -s "$work/silent.err" ] && { echo "--- silent peers:"; sort "$work/silent.err" | uniq -c | head; }

verdict=PASS
why=()
[ "$server_alive" = 1 ] || why+=("the server died")
[ "$serve_status" = 0 ] || why+=("the server exited $serve_status")
[ "$busy" = 0 ] || why+=("$busy tests refused as busy")
[ "$failed" = 0 ] || why+=("$failed tests failed")
[ "$server_app" = "$app_ok" ] || why+=("the server stored $server_app app results for $app_ok")
[ -z "$browser" ] || [ "$server_browser" = "$browser_ok" ] || why+=("the server stored $server_browser browser results for $browser_ok")
[ "$client_rows" = "$app_ok" ] || why+=("the client stored $client_rows results for $app_ok")
[ "$posted" = $((app_ok + browser_ok)) ] || why+=("the server announced $posted results for $((app_ok + browser_ok))")
# Memory may settle after the first minute; growth past half again and 32 MB is a leak.
if [[ "$first_rss" =~ ^[0-9]+$ && "$last_rss" =~ ^[0-9]+$ ]] && [ "$last_rss" -gt $((first_rss * 3 / 2 + 32)) ]; then
  why+=("server RSS grew from $first_rss to $last_rss MB")
fi
if [[ "$first_fds" =~ ^[0-9]+$ && "$fds_idle" =~ ^[0-9]+$ ]] && [ "$fds_idle" -gt $((first_fds + 8)) ]; then
  why+=("server descriptors grew from $first_fds to $fds_idle")
fi
if ((${#why[@]})); then verdict="FAIL: $(IFS=';'; echo "${why[*]}")"; fi
echo "verdict: $verdict"
[ "$verdict" = PASS ]
