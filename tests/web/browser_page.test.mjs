// Drives the browser test page in headless Chromium against a real `norvalin serve` over
// loopback. Exits 77 (skipped) when Chromium or playwright-core are missing, except in CI,
// where scripts/setup installs both and their absence is a failure.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launchChromium, missingTools, runPage, startServe } from "./lab.mjs";

const binary = process.env.NORVALIN_BINARY;
const missing = !binary ? "NORVALIN_BINARY is not set (run this through ctest)" : missingTools();
if (missing) {
  if (process.env.CI === "true") {
    console.error(`browser page test cannot run in CI: ${missing}`);
    process.exit(1);
  }
  console.log(`SKIP: browser page test: ${missing}`);
  process.exit(77);
}

const shots = process.env.NORVALIN_SCREENSHOT_DIR || join(process.cwd(), "screenshots");
mkdirSync(shots, { recursive: true });
// Below the ephemeral range, clear of the ranges the C++ tests use, and different per run.
const portBase = 28500 + (process.pid % 200) * 20;
const FULL_RUN_MS = 150000; // 28 s of measuring, with room for a sanitizer build of the server

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { await browser?.close(); });

// The server must end cleanly: exit code 0 and no sanitizer report (CI runs a sanitizer build).
async function stopClean(serve) {
  const exit = await serve.stop();
  assert.equal(exit.code, 0, `norvalin serve exited with ${JSON.stringify(exit)}\n${serve.stderr}`);
  assert.doesNotMatch(serve.stderr, /Sanitizer|runtime error:/);
}

async function openPage(serve, viewport = { width: 440, height: 1000 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  // The browser logs every non-2xx reply itself (the busy test provokes 409s); anything else counts.
  page.on("console", (m) => {
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) problems.push(`console: ${m.text()}`);
  });
  await page.goto(`http://127.0.0.1:${serve.port}/`);
  await page.waitForFunction(() => !document.getElementById("peer").textContent.startsWith("Looking"));
  return { context, page, problems };
}

describe("browser test page", () => {
  test("a full run posts one browser result and shows the same figures", { timeout: FULL_RUN_MS + 60000 }, async () => {
    const serve = await startServe(binary, { name: "Lab server", firstPort: portBase });
    const { context, page, problems } = await openPage(serve);
    try {
      assert.match(await page.textContent("#peer"), /Testing against Lab server \(linux\)/);
      const suggested = await page.inputValue("#device-name");
      assert.equal(suggested, "Chrome on Linux");

      // A blank name is refused on the page and nothing is measured.
      await page.fill("#device-name", "   ");
      await page.click("#start");
      assert.equal(await page.isVisible("#name-error"), true);
      assert.equal(await page.getAttribute("body", "data-state"), "idle");

      const shown = await runPage(page, { deviceName: "  Lab browser  ", limitMs: FULL_RUN_MS });
      assert.equal(shown.state, "done", JSON.stringify(shown));
      assert.equal(shown.notice?.text, "Result saved on Lab server.");
      assert.equal(shown.verdict, "Both ends of this test were this device");

      const result = await serve.nextResult(1);
      assert.equal(result.client_kind, "browser");
      assert.equal(result.device_name, "Lab browser");
      assert.equal(result.peer_address, "127.0.0.1");
      for (const key of ["dl_mbps", "ul_mbps", "ping_ms"]) assert.ok(result[key] > 0, `${key} = ${result[key]}`);
      assert.ok(result.jitter_ms >= 0 && Number.isFinite(result.jitter_ms), `jitter_ms = ${result.jitter_ms}`);
      assert.ok(result.ping_ms < 1000, `ping_ms = ${result.ping_ms} over loopback`);

      // The page shows what it posted.
      const ms = (v) => (v < 10 ? v.toFixed(2) : v.toFixed(1));
      assert.deepEqual([shown.dl, shown.ul, shown.ping, shown.jitter],
                       [result.dl_mbps.toFixed(1), result.ul_mbps.toFixed(1), ms(result.ping_ms), ms(result.jitter_ms)]);
      assert.deepEqual(problems, []);

      // The gauge settles on the download figure once its animation ends.
      await page.waitForFunction(() => document.getElementById("figure-value").textContent
                                       === document.getElementById("dl").textContent, null, { timeout: 5000 });
      await page.screenshot({ path: join(shots, "page-done.png"), fullPage: true });
      await page.setViewportSize({ width: 390, height: 844 });
      await page.screenshot({ path: join(shots, "page-done-phone.png"), fullPage: true });

      // The name is remembered across visits.
      await page.reload();
      assert.equal(await page.inputValue("#device-name"), "Lab browser");
      assert.equal(serve.results.length, 1);
      await stopClean(serve);
    } finally {
      await context.close();
      await serve.stop();
    }
  });

  test("a busy server gives a sentence and a way to try again", { timeout: 90000 }, async () => {
    const serve = await startServe(binary, { firstPort: portBase + 6 });
    // Another client (another loopback address) holds the one-client guard with a slow download.
    const other = spawn("curl", ["-s", "-o", "/dev/null", "--interface", "127.0.0.2", "--limit-rate", "2M",
                                 `http://127.0.0.1:${serve.port}/api/garbage?ckSize=1024`], { stdio: "ignore" });
    const { context, page, problems } = await openPage(serve);
    try {
      await new Promise((resolve) => setTimeout(resolve, 500));
      const shown = await runPage(page, { limitMs: 30000 });
      assert.equal(shown.state, "busy", JSON.stringify(shown));
      assert.equal(shown.notice.title, "Server busy");
      assert.match(shown.notice.text, /busy with another test.*try again/);
      assert.equal(await page.textContent("#start"), "Try Again");
      assert.equal(await page.isVisible("#start"), true);
      await page.screenshot({ path: join(shots, "page-busy.png"), fullPage: true });

      // Trying again runs a new attempt, which meets the same busy server.
      const again = await runPage(page, { limitMs: 30000 });
      assert.equal(again.state, "busy");
      assert.deepEqual(problems, []);
      assert.equal(serve.results.length, 0);
      other.kill("SIGKILL");
      await stopClean(serve);
    } finally {
      other.kill("SIGKILL");
      await context.close();
      await serve.stop();
    }
  });

  test("a server that goes away mid-test ends in a sentence, not a silent stop", { timeout: 90000 }, async () => {
    const serve = await startServe(binary, { firstPort: portBase + 12 });
    const { context, page } = await openPage(serve);
    try {
      await page.click("#start");
      await page.waitForFunction(() => document.getElementById("phase").textContent === "Download"
                                       && parseFloat(document.getElementById("figure-value").textContent) > 0,
                                 null, { timeout: 60000 });
      await stopClean(serve);
      await page.waitForFunction(() => document.body.dataset.state !== "running", null, { timeout: 30000 });
      assert.equal(await page.getAttribute("body", "data-state"), "failed");
      assert.equal(await page.textContent("#notice-title"), "Test failed");
      assert.match(await page.textContent("#notice-text"), /connection|stopped/i);
      assert.match(await page.textContent("#notice-detail"), /^Failed during: download\. /);
      assert.equal(await page.textContent("#start"), "Try Again");
      await page.screenshot({ path: join(shots, "page-failed.png"), fullPage: true });
    } finally {
      await context.close();
      await serve.stop();
    }
  });
});
