// The page engine's arithmetic and input handling, run in Node without a browser.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";

const require = createRequire(import.meta.url);
const N = require("../../assets/web/norvalin-engine.js");

test("ping is the smallest sample and jitter the mean absolute successive difference", () => {
  const cases = [
    { samples: [], ping: 0, jitter: 0 },
    { samples: [3.5], ping: 3.5, jitter: 0 },
    { samples: [5, 7, 4], ping: 4, jitter: 2.5 },
    { samples: [1, 1, 1, 1], ping: 1, jitter: 0 },
    { samples: [2, 10, 2, 10], ping: 2, jitter: 8 },
  ];
  for (const c of cases) {
    const stats = new N.PingStats();
    c.samples.forEach((s) => stats.add(s));
    assert.equal(stats.pingMs, c.ping, `ping of ${c.samples}`);
    assert.equal(stats.jitterMs, c.jitter, `jitter of ${c.samples}`);
  }
});

test("the meter skips the ramp-up, counts the first byte after it, and adds 4 % overhead", () => {
  let now = 1000;
  const meter = new N.ThroughputMeter(1500, () => now);
  meter.addBytes(5_000_000);            // first byte: starts the ramp-up, not counted
  now += 1499;
  meter.addBytes(5_000_000);            // still inside the ramp-up
  assert.equal(meter.mbps, 0);
  now += 1;
  meter.addBytes(2_500_000);            // first call past the ramp-up counts its own bytes
  now += 10_000;
  meter.addBytes(10_000_000);
  assert.equal(meter.countedBytes, 12_500_000);
  assert.ok(Math.abs(meter.mbps - 10.4) < 1e-9, `mbps = ${meter.mbps}`);

  const idle = new N.ThroughputMeter(0, () => now);
  assert.equal(idle.mbps, 0);
  idle.addBytes(100);                   // zero elapsed time gives 0, never Infinity
  assert.equal(idle.mbps, 0);
});

test("device names are trimmed and take 1 to 64 UTF-16 code units", () => {
  assert.equal(N.normalizeDeviceName("  Kitchen tablet "), "Kitchen tablet");
  assert.equal(N.normalizeDeviceName("x".repeat(64)), "x".repeat(64));
  for (const bad of ["", "   ", "x".repeat(65), null, undefined, "😀".repeat(33)]) {
    assert.equal(N.normalizeDeviceName(bad), null, `refuses ${JSON.stringify(bad)}`);
  }
});

test("the default device name comes from the browser and its platform", () => {
  const cases = [
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/156.0.0.0 Safari/537.36", 0, "Chrome on Linux"],
    ["Mozilla/5.0 (Android 14; Mobile; rv:128.0) Gecko/128.0 Firefox/128.0", 5, "Firefox on Android"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1", 5, "Safari on iPhone"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15", 5, "Safari on iPad"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Safari/537.36 Edg/126.0.0.0", 0, "Edge on Windows"],
    ["Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) SamsungBrowser/25.0 Chrome/121.0.0.0 Mobile Safari/537.36", 5, "Samsung Internet on Android"],
    ["", 0, "Browser"],
  ];
  for (const [userAgent, maxTouchPoints, expected] of cases) {
    const name = N.defaultDeviceName({ userAgent, maxTouchPoints });
    assert.equal(name, expected, userAgent);
    assert.equal(N.normalizeDeviceName(name), name);
  }
});

test("the result body carries the wire keys in order, with kind browser", () => {
  const body = N.resultBody("Phone", { downloadMbps: 94.25, uploadMbps: 0, pingMs: 1.5, jitterMs: 0.25 });
  assert.equal(body, '{"device_name":"Phone","dl_mbps":94.25,"ul_mbps":0,"ping_ms":1.5,"jitter_ms":0.25,"client_kind":"browser"}');
});
