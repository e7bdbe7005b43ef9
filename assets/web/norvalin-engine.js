// Norvalin browser speed test: the measuring engine.
//
// Measures the server that served this page, the way the application's own client does:
// latency and jitter from GET api/empty probes over one kept-alive connection (the first
// probe only opens it), then download with parallel GET api/garbage streams and upload with
// parallel POST api/empty streams. Each throughput phase has a ramp-up whose bytes are not
// counted, and its rate is counted bytes over elapsed time, times 1.04 for protocol overhead.
//
// Nothing here touches the page: the page script (index.html) drives NorvalinEngine and
// draws what it reports. The pure helpers are also loadable from Node for tests.
"use strict";

(function (root) {
  const MiB = 1048576;

  const DEFAULTS = Object.freeze({
    streams: 4,
    graceMs: 1500,
    windowMs: 12000,
    pingCount: 10,
    stallTimeoutMs: 5000,
    // ckSize of one download request. A browser pays far more per request than the app's
    // client (each one crosses several processes), so it asks for longer bodies; one that
    // outlasts the phase is simply cut at its end.
    downloadChunkMiB: 32,
    uploadMinBytes: 1 * MiB,     // first upload body of each stream
    uploadMaxBytes: 16 * MiB,    // upload bodies grow up to this while requests end quickly
    uploadTargetMs: 400,         // an upload body that ends sooner than this is doubled
    tickMs: 100,
    retryPauseMs: 50,
  });

  // Latency arithmetic: ping is the smallest sample, jitter the mean absolute difference of
  // consecutive samples in the order measured.
  class PingStats {
    constructor() { this.samples = []; }
    add(ms) { this.samples.push(ms); }
    get pingMs() { return this.samples.length ? Math.min.apply(null, this.samples) : 0; }
    get jitterMs() {
      const s = this.samples;
      if (s.length < 2) return 0;
      let sum = 0;
      for (let i = 1; i < s.length; i++) sum += Math.abs(s[i] - s[i - 1]);
      return sum / (s.length - 1);
    }
  }

  // Bytes that arrive within `graceMs` of the first byte are not counted; the first call
  // after that starts the measuring clock and counts its own bytes.
  class ThroughputMeter {
    constructor(graceMs, clock) {
      this.graceMs = graceMs;
      this.clock = clock || (() => performance.now());
      this.firstByteAt = null;
      this.measureStart = null;
      this.countedBytes = 0;
    }
    addBytes(n) {
      const now = this.clock();
      if (this.firstByteAt === null) this.firstByteAt = now;
      if (now - this.firstByteAt >= this.graceMs) {
        if (this.measureStart === null) this.measureStart = now;
        this.countedBytes += n;
      }
    }
    get mbps() {
      if (this.measureStart === null) return 0;
      const elapsedUs = Math.round((this.clock() - this.measureStart) * 1000);
      return elapsedUs > 0 ? (this.countedBytes * 8) / elapsedUs * 1.04 : 0;
    }
  }

  // A failure of the run. `kind` tells the page which sentence to show; `detail` is the
  // technical text in the application's wording ("Exception: ping returned HTTP 503").
  class EngineError extends Error {
    constructor(kind, detail, extra) {
      super(detail);
      this.name = "EngineError";
      this.kind = kind;          // busy | http | timeout | network | stalled | upload | result
      this.detail = detail;
      this.status = extra && extra.status;
      this.phase = extra && extra.phase;
    }
  }

  const isAbort = (e) => e && (e.name === "AbortError" || e.name === "TimeoutError" || e.kind === "abort");
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  function describe(e) {
    if (e instanceof EngineError) return e.detail;
    if (e && e.name === "TypeError") return "ClientException: " + (e.message || "connection failed");
    return "Exception: " + (e && e.message ? e.message : String(e));
  }

  function asEngineError(e) {
    if (e instanceof EngineError) return e;
    if (e && e.name === "TypeError") return new EngineError("network", describe(e));
    return new EngineError("http", describe(e));
  }

  // fetch() with a time limit on the reply head; the signal stays usable for the body.
  async function fetchWithin(url, init, limitMs, what) {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), limitMs);
    try {
      return { response: await fetch(url, Object.assign({ cache: "no-store", signal: controller.signal }, init)),
               controller, timer };
    } catch (e) {
      clearTimeout(timer);
      if (isAbort(e)) throw new EngineError("timeout", `TimeoutException: ${what} got no reply within ${limitMs / 1000} s`);
      throw asEngineError(e);
    }
  }

  // Reads a small reply to its end within the time limit already running on `got`.
  async function readSmall(got) {
    try {
      return await got.response.text();
    } catch (e) {
      if (isAbort(e)) throw new EngineError("timeout", "TimeoutException: the reply did not complete in time");
      throw asEngineError(e);
    } finally {
      clearTimeout(got.timer);
    }
  }

  // The time of one probe as the browser's network stack saw it (request sent to reply
  // received), from Resource Timing when the entry is there, else the script's own clock.
  function probeDuration(url, scriptMs) {
    if (typeof performance === "undefined" || !performance.getEntriesByName) return scriptMs;
    const entries = performance.getEntriesByName(url);
    const entry = entries[entries.length - 1];
    performance.clearResourceTimings();
    if (!entry || !(entry.requestStart > 0) || !(entry.responseEnd > entry.requestStart)) return scriptMs;
    return entry.responseEnd - entry.requestStart;
  }

  // One upload body source for the whole run: 1 MiB of random bytes, filled in 64 KiB
  // pieces, held once by a Blob; the long body is a Blob that repeats that Blob (parts
  // that are Blobs are referenced, not copied). Every upload request sends a slice of it,
  // so nothing is generated or copied per request.
  function makeUploadBlob(maxBytes) {
    const buffer = new Uint8Array(MiB);
    for (let p = 0; p < buffer.length; p += 65536) crypto.getRandomValues(buffer.subarray(p, p + 65536));
    const piece = new Blob([buffer]);
    const parts = [];
    for (let n = 0; n < maxBytes; n += MiB) parts.push(piece);
    return new Blob(parts, { type: "application/octet-stream" });
  }

  // Reads a response body piece by piece into one reused buffer where the browser offers
  // byte readers, so a fast download leaves no garbage behind; else with a plain reader.
  // A read takes the buffer over and gives it back with the piece; a read that is cut off
  // keeps it, and the next body starts with a fresh one.
  function bodyReader(response, scratch) {
    let reader;
    try {
      reader = response.body.getReader({ mode: "byob" });
    } catch (e) {
      reader = response.body.getReader();
      return { async read() { const piece = await reader.read(); return piece.done ? -1 : piece.value.byteLength; } };
    }
    return {
      async read() {
        if (!scratch.buffer || scratch.buffer.byteLength === 0) scratch.buffer = new ArrayBuffer(256 * 1024);
        const piece = await reader.read(new Uint8Array(scratch.buffer));
        if (piece.value) scratch.buffer = piece.value.buffer;
        return piece.done ? -1 : piece.value.byteLength;
      },
    };
  }

  class NorvalinEngine {
    constructor(baseUrl, settings) {
      this.baseUrl = (baseUrl || "").replace(/\/+$/, "");
      this.settings = Object.assign({}, DEFAULTS, settings || {});
      this.cancelled = false;
      this.stats = new PingStats();
      this.downloadMbps = 0;
      this.uploadMbps = 0;
      this._phase = null;
      this._uploadBlob = null;
    }

    url(path) { return `${this.baseUrl}/${path}`; }

    cancel() {
      this.cancelled = true;
      if (this._phase) this._phase.stop();
    }

    // GET api/info: who the server is. Limited to the stall time-out.
    async info() {
      const got = await fetchWithin(this.url("api/info"), {}, this.settings.stallTimeoutMs, "api/info");
      const text = await readSmall(got);
      if (got.response.status !== 200) {
        throw new EngineError("http", `Exception: info returned HTTP ${got.response.status}`, { status: got.response.status });
      }
      try {
        const value = JSON.parse(text);
        if (value && typeof value === "object" && !Array.isArray(value)) return value;
      } catch (e) { /* falls through */ }
      throw new EngineError("http", "Exception: the server's info reply is not a JSON object");
    }

    // Runs latency, download and upload. `onProgress` gets {phase, downloadMbps, uploadMbps,
    // pingMs, jitterMs, fraction}. Resolves with the final figures, or null when cancelled;
    // rejects with an EngineError whose `phase` names the phase that failed.
    async run(onProgress) {
      const report = (phase, fraction) => onProgress && onProgress({
        phase, fraction, downloadMbps: this.downloadMbps, uploadMbps: this.uploadMbps,
        pingMs: this.stats.pingMs, jitterMs: this.stats.jitterMs,
      });
      let phase = "ping";
      try {
        await this._latency(report);
        if (this.cancelled) return null;
        phase = "download";
        this.downloadMbps = await this._throughput(true, (mbps, f) => {
          this.downloadMbps = mbps;
          report("download", 0.1 + 0.45 * f);
        });
        if (this.cancelled) return null;
        phase = "upload";
        this.uploadMbps = await this._throughput(false, (mbps, f) => {
          this.uploadMbps = mbps;
          report("upload", 0.55 + 0.45 * f);
        });
        if (this.cancelled) return null;
      } catch (e) {
        const failure = asEngineError(e);
        failure.phase = phase;
        throw failure;
      }
      report("done", 1);
      return { downloadMbps: this.downloadMbps, uploadMbps: this.uploadMbps,
               pingMs: this.stats.pingMs, jitterMs: this.stats.jitterMs };
    }

    async _latency(report) {
      const s = this.settings;
      if (typeof performance !== "undefined" && performance.setResourceTimingBufferSize) {
        performance.setResourceTimingBufferSize(1000);
        performance.clearResourceTimings();
      }
      for (let i = 0; i <= s.pingCount && !this.cancelled; i++) {
        const url = this.url(`api/empty?probe=${i}&t=${Date.now()}`);
        const started = performance.now();
        const got = await fetchWithin(url, {}, s.stallTimeoutMs, "latency probe");
        await readSmall(got);
        const scriptMs = performance.now() - started;
        if (got.response.status !== 200) {
          throw new EngineError(got.response.status === 409 ? "busy" : "http",
                                `Exception: ping returned HTTP ${got.response.status}`, { status: got.response.status });
        }
        const ms = probeDuration(got.response.url || url, scriptMs);
        if (i === 0) continue; // the first probe opens the connection the others reuse
        this.stats.add(ms);
        report("ping", 0.1 * i / s.pingCount);
      }
    }

    // One throughput phase; resolves with its rate once every stream has ended.
    _throughput(isDownload, onRate) {
      const s = this.settings;
      const state = new PhaseState(this, isDownload);
      this._phase = state;
      if (!isDownload && !this._uploadBlob) this._uploadBlob = makeUploadBlob(s.uploadMaxBytes);
      return new Promise((resolve, reject) => {
        const workers = [];
        for (let i = 0; i < s.streams; i++) {
          workers.push((isDownload ? state.downloadWorker() : state.uploadWorker(this._uploadBlob)).catch(() => {}));
        }
        state.phaseStart = performance.now();
        const total = s.graceMs + s.windowMs;
        const fraction = () => total <= 0 ? 1 : Math.min(1, Math.max(0, Math.floor(performance.now() - state.phaseStart) / total));
        const tick = setInterval(() => {
          if (state.failure) return;
          const now = performance.now();
          if (this.cancelled) { state.stop(); clearInterval(tick); return; }
          if (now >= state.deadline) { state.cutAtDeadline(); return; } // streams end; the last report follows
          if (now - state.lastProgress > s.stallTimeoutMs) {
            const lost = state.lastError && state.lastError.kind === "network";
            state.fail(lost ? new EngineError("network", state.lastError.detail)
                            : new EngineError("stalled", "TimeoutException: stalled"));
            return;
          }
          onRate(state.meter.mbps, fraction());
        }, s.tickMs);
        Promise.all(workers).then(() => {
          clearInterval(tick);
          this._phase = null;
          if (state.failure) return reject(state.failure);
          if (!isDownload && state.completed === 0 && state.lastError && !state.stopped && !this.cancelled
              && (state.sawNon200 || !state.longBody)) {
            return reject(new EngineError("upload", `Exception: upload failed: ${state.lastError.detail}`));
          }
          const mbps = state.meter.mbps;
          onRate(mbps, 1);
          resolve(mbps);
        });
      });
    }
  }

  // State shared by the streams of one throughput phase.
  class PhaseState {
    constructor(engine, isDownload) {
      const s = engine.settings;
      this.engine = engine;
      this.settings = s;
      this.isDownload = isDownload;
      this.meter = new ThroughputMeter(s.graceMs);
      const now = performance.now();
      this.deadline = now + s.graceMs + s.windowMs;
      this.lastProgress = now;
      this.stopped = false;    // ended early: cancel or failure
      this.cut = false;        // the deadline passed and the requests in flight were cut
      this.failure = null;
      this.completed = 0;
      this.sawNon200 = false;
      this.longBody = false;
      this.lastError = null;
      this.inFlight = new Set(); // abort functions of the requests now running
    }

    over() { return this.stopped || this.cut || this.engine.cancelled || performance.now() >= this.deadline; }

    abortInFlight() {
      for (const abort of Array.from(this.inFlight)) abort();
    }

    stop() {
      this.stopped = true;
      this.abortInFlight();
    }

    cutAtDeadline() {
      this.cut = true;
      this.abortInFlight();
    }

    fail(error) {
      if (!this.failure) this.failure = error;
      this.stop();
    }

    recordError(e) {
      const error = asEngineError(e);
      if (error.kind === "busy") this.fail(error);
      this.lastError = error;
    }

    progress(n) {
      this.meter.addBytes(n);
      this.lastProgress = performance.now();
    }

    async downloadWorker() {
      const s = this.settings;
      const url = this.engine.url(`api/garbage?ckSize=${s.downloadChunkMiB}`);
      const scratch = {}; // this stream's read buffer, handed from request to request
      while (!this.over()) {
        const controller = new AbortController();
        let timer = null;
        const arm = () => { clearTimeout(timer); timer = setTimeout(() => controller.abort(), s.stallTimeoutMs); };
        const abort = () => controller.abort();
        this.inFlight.add(abort);
        try {
          arm();
          let response;
          try {
            response = await fetch(url, { cache: "no-store", signal: controller.signal });
          } catch (e) {
            if (isAbort(e) && !this.over()) throw new EngineError("timeout", `TimeoutException: download got no reply within ${s.stallTimeoutMs / 1000} s`);
            throw e;
          }
          if (response.status !== 200) {
            await response.arrayBuffer().catch(() => {});
            throw new EngineError(response.status === 409 ? "busy" : "http",
                                  `Exception: download returned HTTP ${response.status}`, { status: response.status });
          }
          const reader = bodyReader(response, scratch);
          for (;;) {
            arm();
            const n = await reader.read();
            if (n < 0) break;
            this.progress(n);
            if (this.over()) { controller.abort(); break; } // abandon the rest of the body
          }
          this.completed++;
        } catch (e) {
          if (this.over() && isAbort(e)) break; // cut at the deadline or on cancel
          this.recordError(isAbort(e) ? new EngineError("timeout", "TimeoutException: download stopped sending") : e);
          await sleep(s.retryPauseMs);
        } finally {
          clearTimeout(timer);
          this.inFlight.delete(abort);
        }
      }
    }

    async uploadWorker(blob) {
      const s = this.settings;
      const url = this.engine.url("api/empty");
      const halfPhase = (s.graceMs + s.windowMs) / 2;
      let size = Math.min(s.uploadMinBytes, blob.size);
      while (!this.over()) {
        const started = performance.now();
        let outcome;
        try {
          outcome = await this.postOnce(url, blob.slice(0, size));
        } catch (e) {
          this.recordError(e);
          await sleep(s.retryPauseMs);
          continue;
        }
        if (outcome.cut) {
          if (performance.now() - started >= halfPhase) this.longBody = true;
          break;
        }
        if (outcome.status !== 200) {
          this.sawNon200 = true;
          this.recordError(new EngineError(outcome.status === 409 ? "busy" : "http",
                                           `Exception: upload returned HTTP ${outcome.status}`, { status: outcome.status }));
          await sleep(s.retryPauseMs);
          continue;
        }
        this.completed++;
        if (performance.now() - started < s.uploadTargetMs) size = Math.min(size * 2, blob.size);
      }
    }

    // One POST of a sized body. Bytes are counted as the browser hands them to the
    // connection (upload progress), so a body cut at the deadline still counts what it sent.
    postOnce(url, body) {
      const s = this.settings;
      return new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        let sent = 0;
        let settled = false;
        let cut = false;
        const finish = (fn, value) => {
          if (settled) return;
          settled = true;
          clearTimeout(safety);
          this.inFlight.delete(abort);
          fn(value);
        };
        const abort = () => { cut = true; xhr.abort(); };
        const count = (loaded) => {
          if (loaded > sent) { this.progress(loaded - sent); sent = loaded; }
        };
        // Bounds a request that neither progresses nor ends: the rest of the phase plus the stall time.
        const safety = setTimeout(() => { finish(reject, new EngineError("timeout", "TimeoutException: upload got no reply in time")); xhr.abort(); },
                                  Math.max(0, this.deadline - performance.now()) + s.stallTimeoutMs);
        this.inFlight.add(abort);
        xhr.upload.onprogress = (e) => count(e.loaded);
        xhr.upload.onload = (e) => count(e.loaded || body.size);
        xhr.onload = () => { count(body.size); finish(resolve, { status: xhr.status, cut: false }); };
        xhr.onerror = () => finish(reject, new EngineError("network", "ClientException: Connection closed while sending the upload"));
        xhr.onabort = () => (cut ? finish(resolve, { status: 0, cut: true })
                                 : finish(reject, new EngineError("network", "ClientException: upload aborted")));
        xhr.open("POST", url);
        xhr.send(body);
      });
    }
  }

  // The application's verdict for a download figure (same-host tests get their own line).
  function verdict(downloadMbps, sameHost) {
    if (sameHost) return "Both ends of this test were this device";
    if (downloadMbps >= 400) return "Great for heavy multi-device use";
    if (downloadMbps >= 100) return "Fast file copies and 4K on several screens";
    if (downloadMbps >= 25) return "Solid 4K streaming between these devices";
    if (downloadMbps >= 10) return "Fine for HD streaming and browsing";
    return "May struggle with video — check signal or move closer";
  }

  // A default device name from what the browser says about itself, e.g. "Firefox on Android".
  function defaultDeviceName(nav) {
    const ua = (nav && nav.userAgent) || "";
    const touch = nav && nav.maxTouchPoints > 1;
    let platform = "";
    if (/iPhone/.test(ua)) platform = "iPhone";
    else if (/iPad/.test(ua) || (/Macintosh/.test(ua) && touch)) platform = "iPad";
    else if (/Android/.test(ua)) platform = "Android";
    else if (/CrOS/.test(ua)) platform = "ChromeOS";
    else if (/Windows/.test(ua)) platform = "Windows";
    else if (/Macintosh|Mac OS X/.test(ua)) platform = "Mac";
    else if (/Linux/.test(ua)) platform = "Linux";
    else if (nav && nav.platform) platform = String(nav.platform).split(" ")[0];
    let browser = "Browser";
    if (/Edg(e|A|iOS)?\//.test(ua)) browser = "Edge";
    else if (/OPR\/|Opera/.test(ua)) browser = "Opera";
    else if (/Firefox\/|FxiOS\//.test(ua)) browser = "Firefox";
    else if (/SamsungBrowser\//.test(ua)) browser = "Samsung Internet";
    else if (/Chromium\//.test(ua)) browser = "Chromium";
    else if (/Chrome\/|CriOS\//.test(ua)) browser = "Chrome";
    else if (/Safari\//.test(ua)) browser = "Safari";
    return (platform ? `${browser} on ${platform}` : browser).slice(0, 64);
  }

  // Device names are 1 to 64 characters (UTF-16 code units, as the server counts) after trimming.
  function normalizeDeviceName(text) {
    const name = String(text == null ? "" : text).trim();
    return name.length >= 1 && name.length <= 64 ? name : null;
  }

  // The result object in the key order of the wire format.
  function resultBody(deviceName, figures) {
    return JSON.stringify({
      device_name: deviceName,
      dl_mbps: figures.downloadMbps,
      ul_mbps: figures.uploadMbps,
      ping_ms: figures.pingMs,
      jitter_ms: figures.jitterMs,
      client_kind: "browser",
    });
  }

  // POST api/result; resolves when the server accepted it, else rejects with an EngineError.
  async function postResult(baseUrl, deviceName, figures, limitMs) {
    const url = `${baseUrl.replace(/\/+$/, "")}/api/result`;
    const got = await fetchWithin(url, { method: "POST", headers: { "content-type": "application/json" },
                                         body: resultBody(deviceName, figures) }, limitMs || DEFAULTS.stallTimeoutMs, "api/result");
    const text = await readSmall(got);
    if (got.response.status === 200) return;
    let reason = `HTTP ${got.response.status}`;
    try { const value = JSON.parse(text); if (value && typeof value.error === "string") reason = value.error; } catch (e) { /* keep the status */ }
    throw new EngineError("result", `Exception: result refused: ${reason}`, { status: got.response.status });
  }

  const api = { DEFAULTS, PingStats, ThroughputMeter, EngineError, NorvalinEngine, verdict,
                defaultDeviceName, normalizeDeviceName, resultBody, postResult };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.Norvalin = api;
})(typeof globalThis !== "undefined" ? globalThis : this);
