#!/usr/bin/env bash
# Server throughput and memory over loopback, against iperf3 in the same run.
#   bench/server_loopback.sh [path/to/norvalin]   (default: build/release/src/norvalin)
# Prints every command it runs, then a table of figures and ratios.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
find_norvalin "${1:-}"
need_iperf3
port=47520
gb_total="${BENCH_GB:-10}"

gbps() { awk -v b="$1" 'BEGIN { printf "%.2f", b * 8 / 1e9 }'; }

# Reference: iperf3 over loopback.
iperf3 -s -1 -p 47600 >/dev/null 2>&1 & iperf_pid=$!; sleep 0.5
p1=$(run iperf3 -c 127.0.0.1 -p 47600 -t 5 -J | python3 -c 'import json,sys; print(json.load(sys.stdin)["end"]["sum_received"]["bits_per_second"])')
iperf3 -s -1 -p 47600 >/dev/null 2>&1 & iperf_pid=$!; sleep 0.5
p4=$(run iperf3 -c 127.0.0.1 -p 47600 -t 5 -P 4 -J | python3 -c 'import json,sys; print(json.load(sys.stdin)["end"]["sum_received"]["bits_per_second"])')

NORVALIN_SERVER_FIRST_PORT=$port "$bin" serve >/dev/null 2>"$work/serve.err" & serve_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/api/info" && break; sleep 0.1; done
url="http://127.0.0.1:$port/api/garbage?ckSize=1024"

rss() { awk '/VmRSS/ { print $2 }' "/proc/$serve_pid/status"; }
hwm() { awk '/VmHWM/ { print $2 }' "/proc/$serve_pid/status"; }

# One download stream (1 GiB).
echo "+ curl -s -o /dev/null -w '%{speed_download}' $url" >&2
one=$(curl -s -o /dev/null -w '%{speed_download}' "$url")
# Four parallel streams (1 GiB each); rate = total bytes / wall time.
echo "+ 4 x curl -s -o /dev/null $url (in parallel)" >&2
start=$(date +%s.%N)
pids=()
for _ in 1 2 3 4; do curl -s -o /dev/null "$url" & pids+=($!); done
wait "${pids[@]}"
end=$(date +%s.%N)
four=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", 4 * 1073741824 / (e - s) }')

# Memory through a long download and a long chunked upload.
rss_start=$(rss)
urls=(); for _ in $(seq "$gb_total"); do urls+=(-o /dev/null "$url"); done
echo "+ curl -s ${gb_total} x (-o /dev/null $url) (one connection)" >&2
curl -s "${urls[@]}"
rss_after_download=$(rss)
echo "+ head -c ${gb_total}G /dev/zero | curl -s -T - -X POST -H 'Transfer-Encoding: chunked' http://127.0.0.1:$port/api/empty" >&2
up=$(head -c "${gb_total}G" /dev/zero | curl -s -o /dev/null -w '%{speed_upload}' -T - -X POST \
      -H 'Transfer-Encoding: chunked' "http://127.0.0.1:$port/api/empty")
rss_after_upload=$(rss)
peak=$(hwm)

printf '\n%-42s %12s %10s\n' "measure" "value" "ratio"
printf '%-42s %12s %10s\n' "iperf3 -P 1 (Gbit/s)" "$(gbps "$(awk -v b="$p1" 'BEGIN{print b/8}')")" ""
printf '%-42s %12s %10s\n' "iperf3 -P 4 (Gbit/s)" "$(gbps "$(awk -v b="$p4" 'BEGIN{print b/8}')")" ""
printf '%-42s %12s %10s\n' "download, 1 stream (Gbit/s) vs iperf3 -P 1" "$(gbps "$one")" "$(awk -v a="$one" -v b="$p1" 'BEGIN{printf "%.2f", a*8/b}')"
printf '%-42s %12s %10s\n' "download, 4 streams (Gbit/s) vs iperf3 -P 4" "$(gbps "$four")" "$(awk -v a="$four" -v b="$p4" 'BEGIN{printf "%.2f", a*8/b}')"
printf '%-42s %12s %10s\n' "chunked upload, 1 stream (Gbit/s) vs -P 1" "$(gbps "$up")" "$(awk -v a="$up" -v b="$p1" 'BEGIN{printf "%.2f", a*8/b}')"
printf '%-42s %12s\n' "server RSS at start (MB)" "$(awk -v k="$rss_start" 'BEGIN{printf "%.1f", k/1024}')"
printf '%-42s %12s\n' "server RSS after ${gb_total} GB download (MB)" "$(awk -v k="$rss_after_download" 'BEGIN{printf "%.1f", k/1024}')"
printf '%-42s %12s\n' "server RSS after ${gb_total} GB upload (MB)" "$(awk -v k="$rss_after_upload" 'BEGIN{printf "%.1f", k/1024}')"
printf '%-42s %12s\n' "server peak RSS (MB)" "$(awk -v k="$peak" 'BEGIN{printf "%.1f", k/1024}')"
