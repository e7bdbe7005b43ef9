// Helpers shared by the browser page test and the shaped-link benchmark: a `norvalin serve`
// child process, a headless Chromium, and one run of the page from "Start Test" to its end.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

export const here = dirname(fileURLToPath(import.meta.url));
export const chromiumPath = process.env.NORVALIN_CHROMIUM || "/usr/bin/chromium";

// Flags for a machine without outside network: nothing that phones home, no QUIC, a fresh
// profile (playwright makes one per launch).
export const chromiumArgs = [
  "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--disable-default-apps", "--disable-extensions", "--metrics-recording-only", "--mute-audio",
];

// What is missing to drive the page, or null when everything is there.
export function missingTools() {
  if (!existsSync(chromiumPath)) return `${chromiumPath} not found (scripts/setup-web installs Debian's chromium)`;
  try {
    createRequire(join(here, "package.json")).resolve("playwright-core");
  } catch {
    return "playwright-core is not in tests/web/node_modules (run scripts/setup-web)";
  }
  return null;
}

export async function launchChromium(executablePath = chromiumPath) {
  const require = createRequire(join(here, "package.json"));
  const { chromium } = require("playwright-core");
  return chromium.launch({ executablePath, headless: true, args: chromiumArgs, timeout: 60000 });
}

// Starts `norvalin serve --json` (optionally inside a network namespace) and waits for its
// "listening" event. Each accepted result arrives in `results` and wakes `nextResult`.
export async function startServe(binary, { name = "Lab server", firstPort, netns, env = {} } = {}) {
  const home = mkdtempSync(join(tmpdir(), "norvalin-web-"));
  const args = ["serve", "--json", "--name", name];
  const command = netns ? "ip" : binary;
  const argv = netns ? ["netns", "exec", netns, binary, ...args] : args;
  const child = spawn(command, argv, {
    // No system bus: the server cannot reach an mDNS daemon, so nothing is announced on the
    // machine's real interfaces.
    env: { ...process.env, XDG_DATA_HOME: join(home, "data"), XDG_CONFIG_HOME: join(home, "config"),
           DBUS_SYSTEM_BUS_ADDRESS: `unix:path=${join(home, "no-system-bus")}`,
           ...(firstPort ? { NORVALIN_SERVER_FIRST_PORT: String(firstPort) } : {}), ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const serve = { child, results: [], stderr: "", listening: null, exited: null, waiters: [] };
  child.stderr.on("data", (d) => { serve.stderr = (serve.stderr + d).slice(-20000); });
  const wake = () => { for (const w of serve.waiters.splice(0)) w(); };
  createInterface({ input: child.stdout }).on("line", (line) => {
    let event;
    try { event = JSON.parse(line); } catch { return; }
    if (event.event === "listening") serve.listening = event;
    if (event.event === "result") serve.results.push(event);
    wake();
  });
  child.on("exit", (code, signal) => { serve.exited = { code, signal }; wake(); rmSync(home, { recursive: true, force: true }); });

  serve.until = async (predicate, limitMs, what) => {
    const deadline = Date.now() + limitMs;
    while (!predicate()) {
      if (serve.exited) throw new Error(`norvalin serve exited (${JSON.stringify(serve.exited)}) while waiting for ${what}\n${serve.stderr}`);
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`timed out waiting for ${what}\n${serve.stderr}`);
      await new Promise((resolve) => { serve.waiters.push(resolve); setTimeout(resolve, Math.min(left, 250)); });
    }
  };
  serve.nextResult = async (count, limitMs = 10000) => {
    await serve.until(() => serve.results.length >= count, limitMs, `result #${count}`);
    return serve.results[count - 1];
  };
  serve.stop = async () => {
    if (serve.exited) return serve.exited;
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
    await serve.until(() => serve.exited, 15000, "norvalin serve to stop").finally(() => clearTimeout(timer));
    return serve.exited;
  };
  try {
    await serve.until(() => serve.listening, 30000, "the listening event");
  } catch (e) {
    child.kill("SIGKILL");
    throw e;
  }
  serve.port = serve.listening.port;
  return serve;
}

// Clicks "Start Test" with the given device name and waits for the page to leave its running
// state. Gives the final state and the figures the page shows.
export async function runPage(page, { deviceName, limitMs = 120000 } = {}) {
  if (deviceName !== undefined) await page.fill("#device-name", deviceName);
  await page.click("#start");
  await page.waitForFunction(() => document.body.dataset.state !== "running", null, { timeout: limitMs, polling: 200 });
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    phase: document.getElementById("phase").textContent,
    dl: document.getElementById("dl").textContent,
    ul: document.getElementById("ul").textContent,
    ping: document.getElementById("ping").textContent,
    jitter: document.getElementById("jitter").textContent,
    verdict: document.getElementById("verdict").hidden ? null : document.getElementById("verdict").textContent,
    notice: document.getElementById("notice").hidden ? null : {
      title: document.getElementById("notice-title").textContent,
      text: document.getElementById("notice-text").textContent,
      detail: document.getElementById("notice-detail").textContent,
    },
  }));
}
