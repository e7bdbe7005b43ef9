#!/usr/bin/env bash
# Headroom of the browser page as the LAN client over the unshaped veth pair: headless
# Chromium on lab host b opens http://SERVER:PORT/ of `norvalin serve` on host a and runs
# the page's test, beside iperf3 -P 4 (-R for download) in the same run. The same table as
# lan_headroom.sh: Gbit/s with their ratio to iperf3, CPU seconds per GB of client and
# server, peak memory; and, per phase, where the CPU went, so that a browser which is
# itself the limit (its renderer, or one of its threads, near a full core) says so.
#   sudo bench/web_headroom.sh [path/to/norvalin]   RUNS=1 IPERF_SECONDS=12
# Needs Chromium and playwright-core (scripts/setup-web) and iperf3 (scripts/setup).
#
# The download and upload figures are the page's own (what it shows at the end), divided
# by the engine's 1.04 overhead factor as for `norvalin test`. Bytes are lan0's counters on
# host b over the browser's whole lifetime. Chromium (every process it starts, not the node
# driver) runs in a cgroup of its own: its CPU is the cgroup's, cgroup v1
# cpuacct.usage or v2 cpu.stat (CGROUP_VERSION=v1|v2 picks one; without either it is the
# sum of the sampled processes, a lower bound). The server's CPU is /proc/PID/stat before
# and after, its peak memory VmHWM; the browser's peak memory is the largest sum of its
# processes' proportional set sizes (PSS, shared pages split between them), sampled every
# half second together with each process's and thread's CPU. A phase in which a single
# browser thread used at least BROWSER_LIMIT (0.9) of a core is reported as limited by the
# browser; one whose cores were all busy, as CPU-bound on this machine (then every figure
# is a floor: run it on a quiet machine).
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The ceiling of the page itself: no router hop to share the CPU with.
ROUTER="${ROUTER:-0}"
need_root
find_norvalin "${1:-}"
need_iperf3
runs="${RUNS:-1}"
iperf_seconds="${IPERF_SECONDS:-12}"
browser_limit="${BROWSER_LIMIT:-0.9}"
chromium="${NORVALIN_CHROMIUM:-/usr/bin/chromium}"
if ! missing=$(node --input-type=module -e "
    import { missingTools } from '$root/tests/web/lab.mjs';
    const m = missingTools(); if (m) { console.log(m); process.exit(1); }" 2>&1); then
  die "$missing"
fi

# The browser's cgroup: sets cg_dir and cg_kind (v1, v2, or empty when none can be made).
cg_dir="" cg_kind=""
cg_make() {
  local name="norvalin-webhead-$$" v2root
  v2root=$(awk '$3 == "cgroup2" { print $2; exit }' /proc/mounts)
  if [ "${CGROUP_VERSION:-v1}" = v1 ] && [ -e /sys/fs/cgroup/cpuacct/cpuacct.usage ] \
      && mkdir "/sys/fs/cgroup/cpuacct/$name" 2>/dev/null; then
    cg_dir="/sys/fs/cgroup/cpuacct/$name" cg_kind=v1
  elif [ "${CGROUP_VERSION:-v2}" = v2 ] && [ -n "$v2root" ] && mkdir "$v2root/$name" 2>/dev/null; then
    cg_dir="$v2root/$name" cg_kind=v2
    [ -e "$cg_dir/cpu.stat" ] || { rmdir "$cg_dir"; cg_dir="" cg_kind=""; }
  fi
  [ -n "$cg_kind" ] || echo "$me: no cgroup for the browser; its CPU is summed from samples (a lower bound)" >&2
}
cg_cpu() { # seconds of CPU the cgroup's processes have used, the ended ones too
  case "$cg_kind" in
    v1) awk '{ printf "%.3f\n", $1 / 1e9 }' "$cg_dir/cpuacct.usage" ;;
    v2) awk '$1 == "usage_usec" { printf "%.3f\n", $2 / 1e6 }' "$cg_dir/cpu.stat" ;;
  esac
}
cg_remove() { # kills what is left in it; a cgroup goes only a moment after its last process
  [ -n "$cg_dir" ] && [ -d "$cg_dir" ] || return 0
  local pid
  for _ in $(seq 50); do
    while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done <"$cg_dir/cgroup.procs"
    rmdir "$cg_dir" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "$me: could not remove the cgroup $cg_dir" >&2
}

sampler_pid=""
web_cleanup() {
  touch "$work/stop" 2>/dev/null || true
  if [ -n "$sampler_pid" ]; then kill "$sampler_pid" 2>/dev/null || true; fi
  cg_remove
  bench_cleanup
}
trap web_cleanup EXIT

cg_make
lab_up "nvwebh$$"
lab_serve
url="http://$srv:$port/"

# What playwright launches: Chromium on host b, in its cgroup before it starts anything.
# The driver stays on this side, where the cgroup file system is (`ip netns exec` mounts
# a /sys of the namespace's own).
{
  echo '#!/bin/sh'
  if [ -n "$cg_dir" ]; then echo "echo \$\$ >'$cg_dir/cgroup.procs' || exit 1"; fi
  echo "exec '$netlab' exec '$lab' b '$chromium' \"\$@\""
} >"$work/chromium"
chmod 755 "$work/chromium"

# Drives the page: prints what runPage gives, writes "EPOCH PHASE" lines to the
# file named by its last argument as the page's phase changes.
cat >"$work/drive.mjs" <<'EOF'
import { writeFileSync } from "node:fs";
const [labModule, url, executable, phaseLog] = process.argv.slice(2);
const { launchChromium, runPage } = await import(labModule);
const browser = await launchChromium(executable);
try {
  const page = await browser.newPage();
  await page.goto(url, { timeout: 30000 });
  const phases = [];
  let polling = true;
  const poll = (async () => {
    let last = "";
    while (polling) {
      const now = Date.now() / 1000;
      const phase = await page.evaluate(() => document.getElementById("phase").textContent).catch(() => last);
      if (phase !== last) { phases.push(`${now.toFixed(3)} ${phase}`); last = phase; }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  const shown = await runPage(page, { deviceName: "Headroom browser", limitMs: 180000 }).finally(() => { polling = false; });
  await poll;
  phases.push(`${(Date.now() / 1000).toFixed(3)} end`);
  writeFileSync(phaseLog, phases.join("\n") + "\n");
  console.log(JSON.stringify(shown));
  if (shown.state !== "done") process.exitCode = 1;
} finally {
  await browser.close();
}
EOF

# `sample CGROUP_PROCS|- NETNS SERVER_PID STOP OUT OWNER` writes a JSON line every half
# second: the machine's CPU, the server's, and each browser process's CPU, threads and PSS;
# it stops at the stop file, or when OWNER (this script) has gone.
# `report SAMPLES PHASES NPROC LIMIT` prints the phase table and the verdicts.
cat >"$work/cpu.py" <<'EOF'
import json, os, sys, time

HZ = os.sysconf("SC_CLK_TCK")

def ticks(path):
    with open(path) as f:
        s = f.read()
    fields = s[s.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])

def kind(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            # Processes forked from the zygote rewrite their title: one line of words.
            args = f.read().decode(errors="replace").replace("\0", " ").split()
    except OSError:
        return None
    opts = dict(a[2:].split("=", 1) for a in args if a.startswith("--") and "=" in a)
    t = opts.get("type")
    if t is None:
        return "browser"
    if t == "utility":
        sub = opts.get("utility-sub-type", "utility")
        return {"network.mojom.NetworkService": "network", "storage.mojom.StorageService": "storage"}.get(sub, sub.split(".")[-1])
    return {"gpu-process": "gpu"}.get(t, t)

def browser_pids(procs, netns):
    if procs != "-":
        with open(procs) as f:
            return [int(p) for p in f.read().split()]
    # No cgroup: the Chromium processes in the client's namespace.
    want = os.stat(f"/run/netns/{netns}").st_ino
    pids = []
    for p in os.listdir("/proc"):
        try:
            if p.isdigit() and os.stat(f"/proc/{p}/ns/net").st_ino == want \
                    and os.path.basename(os.readlink(f"/proc/{p}/exe")).startswith("chrom"):
                pids.append(int(p))
        except OSError:
            pass
    return pids

def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False

def sample(procs, netns, server, stop, out, owner):
    deadline = time.time() + 900
    with open(out, "w") as o:
        while not os.path.exists(stop) and alive(owner) and time.time() < deadline:
            with open("/proc/stat") as f:
                cpu = [int(x) for x in f.readline().split()[1:]]
            s = {"t": time.time(), "total": sum(cpu[:8]), "idle": cpu[3] + cpu[4], "procs": {}}
            try:
                s["server"] = ticks(f"/proc/{server}/stat")
            except OSError:
                pass
            for pid in browser_pids(procs, netns):
                try:
                    k = kind(pid)
                    threads = {}
                    for tid in os.listdir(f"/proc/{pid}/task"):
                        try:
                            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                                threads[tid] = [f.read().strip(), ticks(f"/proc/{pid}/task/{tid}/stat")]
                        except OSError:
                            pass
                    pss = 0
                    with open(f"/proc/{pid}/smaps_rollup") as f:
                        for line in f:
                            if line.startswith("Pss:"):
                                pss = int(line.split()[1])
                    s["procs"][str(pid)] = {"kind": k, "ticks": ticks(f"/proc/{pid}/stat"), "pss": pss, "threads": threads}
                except OSError:
                    pass
            s["self"] = time.process_time()
            o.write(json.dumps(s) + "\n")
            o.flush()
            time.sleep(0.5)

def report(samples_file, phases_file, nproc, limit):
    with open(samples_file) as f:
        samples = [json.loads(line) for line in f if line.strip()]
    with open(phases_file) as f:
        marks = [(float(t), p) for t, p in (line.rstrip("\n").split(" ", 1) for line in f if line.strip())]
    if not samples:
        print("no CPU samples of the browser were taken")
        return
    last = {}
    for s in samples:
        for pid, p in s["procs"].items():
            last[pid] = p["ticks"]
    print(f"browser peak PSS MB (all processes, sampled): {max(sum(p['pss'] for p in s['procs'].values()) for s in samples) / 1024:.1f}")
    print(f"browser CPU s summed from the samples: {sum(last.values()) / HZ:.3f}")
    print(f"sampler CPU s: {samples[-1].get('self', 0):.2f} CPU s over {samples[-1]['t'] - samples[0]['t']:.0f} s")
    print()
    print(f"| phase | seconds | machine cores busy (of {nproc}) | server cores | browser cores (all) | renderer cores | busiest browser process | busiest browser thread |")
    print("|---|---|---|---|---|---|---|---|")
    verdicts = []
    for (start, phase), (end, _) in zip(marks, marks[1:]):
        if phase not in ("Download", "Upload"):
            continue
        inside = [s for s in samples if start <= s["t"] <= end]
        if len(inside) < 2:
            print(f"| {phase} | {end - start:.1f} | too short to sample | | | | | |")
            continue
        a, b = inside[0], inside[-1]
        dt = b["t"] - a["t"]
        cores = lambda t0, t1: (t1 - t0) / HZ / dt
        machine = (1 - (b["idle"] - a["idle"]) / max(b["total"] - a["total"], 1)) * nproc
        server = cores(a.get("server", 0), b.get("server", 0)) if "server" in a and "server" in b else float("nan")
        by_proc, by_thread = [], []
        for pid, p in b["procs"].items():
            before = a["procs"].get(pid)
            by_proc.append((cores(before["ticks"] if before else 0, p["ticks"]), p["kind"]))
            for tid, (comm, t) in p["threads"].items():
                t0 = before["threads"].get(tid, [comm, 0])[1] if before else 0
                by_thread.append((cores(t0, t), f"{p['kind']} {'main' if tid == pid else comm}"))
        top_p = max(by_proc, default=(0.0, "-"))
        top_t = max(by_thread, default=(0.0, "-"))
        total = sum(c for c, _ in by_proc)
        renderer = sum(c for c, k in by_proc if k == "renderer")
        print(f"| {phase} | {dt:.1f} | {machine:.2f} | {server:.2f} | {total:.2f} | {renderer:.2f} | {top_p[1]} {top_p[0]:.2f} | {top_t[1]} {top_t[0]:.2f} |")
        if top_t[0] >= limit:
            verdicts.append(f"{phase}: the browser is the limit: its {top_t[1]} thread used {top_t[0]:.2f} of a core")
        elif top_p[0] >= limit:
            verdicts.append(f"{phase}: the browser's {top_p[1]} process used {top_p[0]:.2f} cores, no one of its threads a full core")
        else:
            verdicts.append(f"{phase}: no browser process or thread near a full core (busiest thread {top_t[1]} at {top_t[0]:.2f})")
        if machine >= nproc * 0.95:
            verdicts.append(f"{phase}: the machine's cores were all busy ({machine:.2f} of {nproc}): CPU-bound here, the figures are a floor")
    print()
    for v in verdicts:
        print(v)

if sys.argv[1] == "sample":
    sample(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], int(sys.argv[7]))
else:
    report(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
EOF

# One run of the page. Sets w_dl and w_ul (Gbit/s as the page shows them), wc_cpu and
# ws_cpu (browser and server CPU seconds) and w_bytes; leaves the page's figures in
# $work/page.json and the phase report in $work/phases.txt.
page_run() {
  local c0 c1 s0 s1 b0 b1 dl ul procs=-
  [ -n "$cg_dir" ] && procs="$cg_dir/cgroup.procs"
  rm -f "$work/stop" "$work/samples" "$work/phases"
  c0=$(cg_cpu); s0=$(proc_cpu "$serve_pid"); b0=$(link_bytes)
  python3 "$work/cpu.py" sample "$procs" "$lab-b" "$serve_pid" "$work/stop" "$work/samples" $$ & sampler_pid=$!
  echo "+ node drive.mjs $url   (playwright-core: $netlab exec $lab b $chromium --headless${cg_dir:+, in the cgroup $cg_dir})" >&2
  # In the background, so that a signal to this script is handled at once.
  node "$work/drive.mjs" "$root/tests/web/lab.mjs" "$url" "$work/chromium" \
    "$work/phases" >"$work/page.json" 2>"$work/page.err" & test_pid=$!
  wait "$test_pid" || { echo "the browser page failed:" >&2; cat "$work/page.json" "$work/page.err" >&2; exit 1; }
  test_pid=""
  touch "$work/stop"; wait "$sampler_pid" || true; sampler_pid=""
  c1=$(cg_cpu); s1=$(proc_cpu "$serve_pid"); b1=$(link_bytes)
  python3 "$work/cpu.py" report "$work/samples" "$work/phases" "$(nproc)" "$browser_limit" >"$work/phases.txt"
  if [ -n "$cg_kind" ]; then wc_cpu=$(calc "$c1 - $c0")
  else wc_cpu=$(awk '/summed from the samples/ { print $NF }' "$work/phases.txt"); fi
  read -r dl ul < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))
print(float(r["dl"]), float(r["ul"]))' "$work/page.json")
  w_dl=$(calc "$dl / 1000" 6); w_ul=$(calc "$ul / 1000" 6)
  ws_cpu=$(calc "($s1 - $s0) / $hz"); w_bytes=$((b1 - b0))
}

for r in $(seq "$runs"); do
  read -r i_dl ic_dl_cpu ic_dl_rss is_dl_cpu is_dl_rss i_dl_bytes < <(lab_iperf -R)
  read -r i_ul ic_ul_cpu ic_ul_rss is_ul_cpu is_ul_rss i_ul_bytes < <(lab_iperf)
  page_run
  serve_hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$serve_pid/status")
  browser_pss=$(awk '/peak PSS/ { print $NF }' "$work/phases.txt")
  i_gb=$(calc "($i_dl_bytes + $i_ul_bytes) / 1e9"); w_gb=$(calc "$w_bytes / 1e9")
  i_c=$(calc "($ic_dl_cpu + $ic_ul_cpu) / $i_gb"); i_s=$(calc "($is_dl_cpu + $is_ul_cpu) / $i_gb")
  w_c=$(calc "$wc_cpu / $w_gb"); w_s=$(calc "$ws_cpu / $w_gb")
  ic_rss=$(( ic_dl_rss > ic_ul_rss ? ic_dl_rss : ic_ul_rss )); is_rss=$(( is_dl_rss > is_ul_rss ? is_dl_rss : is_ul_rss ))

  printf '\nrun %s of %s: unshaped veth pair, browser page in headless Chromium, %s cores, load %s\n' \
    "$r" "$runs" "$(nproc)" "$(load3)"
  echo "| measure | browser page | iperf3 -P 4 | ratio | norvalin test's goal |"
  echo "|---|---|---|---|---|"
  echo "| download Gbit/s (page: figure / 1.04) | $(calc "$w_dl / 1.04" 2) | $(calc "$i_dl" 2) | $(calc "$w_dl / 1.04 / $i_dl" 2) | >= 0.8 |"
  echo "| upload Gbit/s (page: figure / 1.04) | $(calc "$w_ul / 1.04" 2) | $(calc "$i_ul" 2) | $(calc "$w_ul / 1.04 / $i_ul" 2) | >= 0.8 |"
  echo "| client CPU s/GB (both directions; browser: all its processes) | $w_c | $i_c | $(calc "$w_c / $i_c" 2) | <= 1.5 |"
  echo "| server CPU s/GB (both directions) | $w_s | $i_s | $(calc "$w_s / $i_s" 2) | <= 1.5 |"
  echo "| client peak memory MB (browser: summed PSS; iperf3: RSS) | $browser_pss | $(calc "$ic_rss / 1024" 1) | | |"
  echo "| server peak RSS MB | $(calc "$serve_hwm / 1024" 1) | $(calc "$is_rss / 1024" 1) | | < 50 |"
  echo "GB on the link: browser $w_gb (its whole lifetime), iperf3 $i_gb (both runs);" \
    "browser CPU from $(if [ -n "$cg_kind" ]; then echo "cgroup $cg_kind"; else echo "the samples (a lower bound)"; fi)"
  echo
  echo "Where the CPU went while the page ran (cores, from /proc/PID/stat every 0.5 s):"
  echo "(the sampler itself used $(sed -n 's/^sampler CPU s: //p' "$work/phases.txt"))"
  grep -v '^browser \(peak PSS\|CPU s summed\)\|^sampler CPU' "$work/phases.txt" | sed '/./,$!d'
done
