#!/usr/bin/env node
// The browser test page over a shaped link between two network namespaces.
//
//   sudo node bench/browser_page.mjs [--rate MBIT] [--runs N] [--iperf-seconds S]
//
// --rate 0 leaves the link unshaped; the figures are then compared with iperf3's.
//
// Builds two namespaces joined by a veth pair (lan0 on each side, 10.213.0.1 for the server,
// 10.213.0.2 for the client), shapes each direction with tbf to the rate (100 Mbit/s by
// default), and measures the same link three ways: iperf3 -P 4 (the reference),
// `norvalin test` (the application's client) and the browser page in headless Chromium,
// both against `norvalin serve`. Prints every command it runs and the figures as ratios
// of the shaped rate. Everything it creates is removed at the end, also on failure.
//
// Binaries: NORVALIN_BINARY (default build/release, else build/asan) serves; the client
// command comes from NORVALIN_TEST_BINARY when set, else the same binary.
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumPath, launchChromium, missingTools, runPage, startServe } from "../tests/web/lab.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? Number(process.argv[i + 1]) : fallback;
};
const rateMbit = option("--rate", 100);
const runs = option("--runs", 1);
const iperfSeconds = option("--iperf-seconds", 10);

const pick = (...paths) => paths.find((p) => p && existsSync(p));
const binary = pick(process.env.NORVALIN_BINARY, join(root, "build/release/src/norvalin"), join(root, "build/asan/src/norvalin"));
const testBinary = process.env.NORVALIN_TEST_BINARY || binary;
if (process.getuid() !== 0) { console.error("browser_page bench: needs root for ip netns and tc"); process.exit(2); }
if (!binary) { console.error("browser_page bench: no norvalin binary (build first or set NORVALIN_BINARY)"); process.exit(2); }
const missing = missingTools();
if (missing) { console.error(`browser_page bench: ${missing}`); process.exit(2); }

const tag = String(process.pid % 100000);
const srv = `nvb-srv-${tag}`, cli = `nvb-cli-${tag}`;
const srvIp = "10.213.0.1", cliIp = "10.213.0.2";
const scratch = mkdtempSync(join(tmpdir(), "norvalin-bench-"));
const children = [];

function run(cmd, args, opts = {}) {
  console.log(`$ ${[cmd, ...args].join(" ")}`);
  return execFileSync(cmd, args, { encoding: "utf8", stdio: ["ignore", "pipe", opts.quiet ? "ignore" : "inherit"], ...opts });
}
const inNs = (ns, cmd, args, opts) => run("ip", ["netns", "exec", ns, cmd, ...args], opts);

function cleanUp() {
  for (const c of children) { try { c.kill("SIGKILL"); } catch { /* gone */ } }
  for (const ns of [srv, cli]) { try { execFileSync("ip", ["netns", "del", ns], { stdio: "ignore" }); } catch { /* not there */ } }
  rmSync(scratch, { recursive: true, force: true });
}
process.on("exit", cleanUp);
for (const sig of ["SIGINT", "SIGTERM"]) process.on(sig, () => process.exit(130));

function makeLink() {
  run("ip", ["netns", "add", srv]);
  run("ip", ["netns", "add", cli]);
  run("ip", ["-n", srv, "link", "add", "lan0", "type", "veth", "peer", "name", "lan0", "netns", cli]);
  for (const [ns, ip] of [[srv, srvIp], [cli, cliIp]]) {
    run("ip", ["-n", ns, "addr", "add", `${ip}/24`, "dev", "lan0"]);
    run("ip", ["-n", ns, "link", "set", "lo", "up"]);
    run("ip", ["-n", ns, "link", "set", "lan0", "up"]);
    // Each side shapes what it sends, so both directions run at the rate.
    if (rateMbit > 0) run("tc", ["-n", ns, "qdisc", "add", "dev", "lan0", "root", "tbf", "rate", `${rateMbit}mbit`, "burst", "64kb", "latency", "20ms"]);
  }
}

function iperf(reverse) {
  const args = ["-c", srvIp, "-P", "4", "-t", String(iperfSeconds), "-O", "1", "-J"];
  if (reverse) args.push("-R");
  const report = JSON.parse(inNs(cli, "iperf3", args, { quiet: true }));
  return report.end.sum_received.bits_per_second / 1e6;
}

function appTest(port) {
  try {
    const out = inNs(cli, testBinary, ["test", `${srvIp}:${port}`, "--json"], { quiet: true, timeout: 120000 });
    const r = JSON.parse(out.trim().split("\n").pop());
    return r.error ? { pending: `norvalin test failed: ${r.error}` } : r;
  } catch (e) {
    return { pending: `norvalin test is not available in ${testBinary} (${String(e.stderr || e.message).trim().split("\n").pop()})` };
  }
}

// Proportional set size of every process in the client namespace (Chromium's browser,
// renderer, network and helper processes), in MiB.
function chromiumPssMiB() {
  let kib = 0;
  const pids = execFileSync("ip", ["netns", "pids", cli], { encoding: "utf8" }).split(/\s+/).filter(Boolean);
  for (const pid of pids) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (m) kib += Number(m[1]);
    } catch { /* exited */ }
  }
  return kib / 1024;
}

async function pageTest(serve, browser, n) {
  const context = await browser.newContext({ viewport: { width: 440, height: 1000 } });
  const page = await context.newPage();
  await page.goto(`http://${srvIp}:${serve.port}/`);
  const before = chromiumPssMiB();
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, chromiumPssMiB()); }, 250);
  const shown = await runPage(page, { deviceName: `Bench browser ${n}`, limitMs: 120000 }).finally(() => clearInterval(sampler));
  await context.close();
  if (shown.state !== "done") throw new Error(`page ended in ${shown.state}: ${JSON.stringify(shown.notice)}`);
  return { ...(await serve.nextResult(n)), before, peak };
}

let goal = { dl: rateMbit, ul: rateMbit };
const pct = (v, of) => `${((v / of) * 100).toFixed(1)} %`;
const row = (label, dl, ul, extra = "") =>
  console.log(`${label.padEnd(22)} ${dl.toFixed(1).padStart(8)} ${pct(dl, goal.dl).padStart(8)} ${ul.toFixed(1).padStart(8)} ${pct(ul, goal.ul).padStart(8)}  ${extra}`);

makeLink();
const iperfSrv = spawn("ip", ["netns", "exec", srv, "iperf3", "-s", "-p", "5201"], { stdio: "ignore" });
children.push(iperfSrv);
console.log(`$ ip netns exec ${srv} iperf3 -s -p 5201 &`);
await new Promise((r) => setTimeout(r, 500));
const reference = { dl: iperf(true), ul: iperf(false) };
if (!(rateMbit > 0)) goal = reference;
iperfSrv.kill("SIGTERM");

console.log(`$ ip netns exec ${srv} ${binary} serve --json --name "Bench server" &`);
const serve = await startServe(binary, { name: "Bench server", netns: srv });
children.push(serve.child);

const apps = [];
for (let n = 0; n < runs; n++) apps.push(appTest(serve.port));

// Chromium runs in the client namespace; playwright drives it over its inherited pipe.
const wrapper = join(scratch, "chromium-in-netns");
writeFileSync(wrapper, `#!/bin/sh\nexec ip netns exec ${cli} ${chromiumPath} "$@"\n`);
chmodSync(wrapper, 0o755);
console.log(`$ ip netns exec ${cli} ${chromiumPath} --headless ... http://${srvIp}:${serve.port}/  (playwright-core)`);
const browser = await launchChromium(wrapper);
const pages = [];
for (let n = 1; n <= runs; n++) pages.push(await pageTest(serve, browser, n));
await browser.close();
await serve.stop();

const shaping = rateMbit > 0 ? `tbf ${rateMbit} Mbit/s each way` : "unshaped (ratios of iperf3)";
console.log(`\nLink: veth pair in two namespaces, ${shaping}; ${runs} run(s) each; server ${binary}`);
const of = rateMbit > 0 ? "of rate" : "of ipf3";
console.log(`${"".padEnd(22)} ${"down".padStart(8)} ${of.padStart(8)} ${"up".padStart(8)} ${of.padStart(8)}  (Mbit/s)`);
row(`iperf3 -P 4 (${iperfSeconds} s)`, reference.dl, reference.ul);
apps.forEach((a, i) => {
  if (a.pending) console.log(`${`norvalin test #${i + 1}`.padEnd(22)} comparison pending: ${a.pending}`);
  else row(`norvalin test #${i + 1}`, a.download_mbps, a.upload_mbps, `ping ${a.ping_ms.toFixed(2)} ms, jitter ${a.jitter_ms.toFixed(2)} ms`);
});
pages.forEach((p, i) => row(`browser page #${i + 1}`, p.dl_mbps, p.ul_mbps,
  `ping ${p.ping_ms.toFixed(2)} ms, jitter ${p.jitter_ms.toFixed(2)} ms, Chromium PSS ${p.before.toFixed(0)} -> peak ${p.peak.toFixed(0)} MiB`));
const worst = Math.max(...pages.flatMap((p) => [Math.abs(p.dl_mbps / goal.dl - 1), Math.abs(p.ul_mbps / goal.ul - 1)]));
console.log(`\nbrowser page: largest deviation from ${rateMbit > 0 ? "the shaped rate" : "iperf3"} ${(worst * 100).toFixed(1)} % (goal: within 10 %)`);
process.exitCode = worst <= 0.1 ? 0 : 1;
