#!/usr/bin/env bash
# How fast the private speed-test service moves data over loopback TLS, beside curl against
# `openssl s_server` on the same certificate in the same run.
#   bench/fake_speed_service.sh [path/to/fake_speed_service]
#   (default: build/release/tests/support/fake_speed_service; BENCH_MB sets the transfer size)
# Prints every command it runs, then the rates in Gbit/s.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
svc="$(realpath "${1:-$root/build/release/tests/support/fake_speed_service}")"
[ -x "$svc" ] || die "no fake_speed_service at $svc: build it first (scripts/build release --target fake_speed_service)"
tls="$(dirname "$svc")/tls"
mb="${BENCH_MB:-1000}"
bytes=$((mb * 1000000))
head -c "$bytes" /dev/zero >"$work/big.bin"
head -c "$((bytes / 4))" /dev/zero >"$work/quarter.bin"

gbps() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.2f", b * 8 / s / 1e9 }'; }
now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { print e - s }'; }
ca=(--cacert "$tls/ca.pem")

echo "+ $svc --listen 127.0.0.1:47700 --cert $tls/server.pem --key $tls/server.key &" >&2
"$svc" --listen 127.0.0.1:47700 --cert "$tls/server.pem" --key "$tls/server.key" >"$work/svc.out" 2>"$work/serve.err" & serve_pid=$!
for _ in $(seq 50); do [ -s "$work/svc.out" ] && break; sleep 0.1; done
base="$(head -1 "$work/svc.out")"
[ -n "$base" ] || { cat "$work/serve.err" >&2; exit 1; }

t=$(now); run curl -sS "${ca[@]}" -o /dev/null "$base/__down?bytes=$bytes"; down1=$(gbps "$bytes" "$(since "$t")")
echo "+ 4 x curl ... $base/__down?bytes=$((bytes / 4)) (in parallel)" >&2
t=$(now); pids=()
for _ in 1 2 3 4; do curl -sS "${ca[@]}" -o /dev/null "$base/__down?bytes=$((bytes / 4))" & pids+=($!); done
wait "${pids[@]}"; down4=$(gbps "$bytes" "$(since "$t")")
t=$(now); run curl -sS "${ca[@]}" -o /dev/null -T "$work/big.bin" "$base/__up"; up1=$(gbps "$bytes" "$(since "$t")")
echo "+ curl -sS ${ca[*]} -o /dev/null -T - $base/__up <$work/big.bin   (chunked)" >&2
t=$(now); curl -sS "${ca[@]}" -o /dev/null -T - "$base/__up" <"$work/big.bin"; upc=$(gbps "$bytes" "$(since "$t")")
echo "+ 4 x curl ... -T $work/quarter.bin $base/__up (in parallel)" >&2
t=$(now); pids=()
for _ in 1 2 3 4; do curl -sS "${ca[@]}" -o /dev/null -T "$work/quarter.bin" "$base/__up" & pids+=($!); done
wait "${pids[@]}"; up4=$(gbps "$bytes" "$(since "$t")")
kill "$serve_pid"; wait "$serve_pid" 2>/dev/null || true; serve_pid=""

# Reference: openssl s_server serving the same file, and taking an upload into dd.
(cd "$work" && exec openssl s_server -quiet -accept 127.0.0.1:47701 -cert "$tls/server.pem" -key "$tls/server.key" -WWW) >/dev/null 2>&1 & probe_pid=$!
sleep 0.5
t=$(now); run curl -sS "${ca[@]}" -o /dev/null https://127.0.0.1:47701/big.bin; refdown=$(gbps "$bytes" "$(since "$t")")
kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true
# s_server ends a session when its standard input ends, so it gets one that stays open;
# what it receives goes through a fifo into dd, which times it.
mkfifo "$work/stdin" "$work/data"
sleep 600 >"$work/stdin" & iperf_pid=$!
dd if="$work/data" of=/dev/null bs=1M iflag=fullblock count="$((bytes / 1048576))" 2>"$work/dd.err" & dd_pid=$!
openssl s_server -quiet -naccept 1 -accept 127.0.0.1:47702 -cert "$tls/server.pem" -key "$tls/server.key" \
  <"$work/stdin" >"$work/data" 2>/dev/null & probe_pid=$!
sleep 0.5
echo "+ curl ... -T $work/big.bin https://127.0.0.1:47702/ (into openssl s_server | dd)" >&2
curl -sS "${ca[@]}" -o /dev/null -T "$work/big.bin" https://127.0.0.1:47702/ 2>/dev/null & test_pid=$!
wait "$dd_pid" || true
for pid in "$test_pid" "$probe_pid" "$iperf_pid"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
test_pid=""; probe_pid=""; iperf_pid=""
refup=$(awk '/copied/ { for (i = 1; i <= NF; i++) if ($i == "s,") { printf "%.2f", $1 * 8 / $(i - 1) / 1e9 } }' "$work/dd.err")

echo "load average: $(load3)"
printf '| one download | four downloads | one upload | one chunked upload | four uploads | s_server download | s_server upload |\n'
printf '|---|---|---|---|---|---|---|\n'
printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$down1" "$down4" "$up1" "$upc" "$up4" "$refdown" "$refup"
