// The web edition in a real browser: Debian's chromium, headless, driven by
// puppeteer-core (which downloads no browser). Serves the built site from
// localhost and checks
//   - the show page: start pressed, the first scene on the canvas (not black,
//     the opening scene's colours), the audio context running, show time
//     advancing, Escape ending the show with "ZAP!", no console error;
//     the page's frame gaps and sound underruns are reported;
//   - the show's frames: the wasm build's digests at fixed refreshes of a
//     virtual-time run equal the native build's (prism_frame_probe);
//   - the player page: a module loaded, its position advancing.
// Screenshots of each page go to the output folder.
//
// node browser_test.mjs --site build/web/site --probe build/web/native-tools/.../prism_frame_probe
//                       --out build/web/browser-test [--chromium /usr/bin/chromium] [--seconds 8]

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

// Refreshes from the first frame to 80 s into the show, several scenes in.
const options = { chromium: "/usr/bin/chromium", seconds: 8, refreshes: "1,70,700,2800,5600" };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, "");
  if (!(name in options) && !["site", "probe", "out"].includes(name)) {
    console.error("browser_test: unknown option " + process.argv[i]);
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
if (!options.site || !options.probe || !options.out) {
  console.error("usage: node browser_test.mjs --site DIR --probe PRISM_FRAME_PROBE --out DIR [--seconds N]");
  process.exit(2);
}
fs.mkdirSync(options.out, { recursive: true });

const failures = [];
function check(condition, what) {
  console.log((condition ? "ok    " : "FAIL  ") + what);
  if (!condition) failures.push(what);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A static server for the site folder alone.
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };
const site = path.resolve(options.site);
const server = http.createServer((request, response) => {
  const file = path.join(site, decodeURIComponent(new URL(request.url, "http://x").pathname));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = "http://127.0.0.1:" + server.address().port + "/";

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "prism-chromium-"));
const args = [
  "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
  "--autoplay-policy=no-user-gesture-required", "--window-size=800,600",
];
// The sandbox needs a user namespace that root does not get.
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args: args,
                                         defaultViewport: { width: 800, height: 600 } });

async function openPage(url) {
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("requestfailed", (request) => errors.push("request failed: " + request.url()));
  await page.goto(url, { waitUntil: "load" });
  return { page, errors };
}

// The canvas as the page shows it: the share of lit pixels and the mean
// colour, read back from the canvas itself.
async function canvasSummary(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    if (canvas.hidden || canvas.width === 0) return null;
    // Copied through a canvas of its own, whichever context (2D or WebGL)
    // the page's canvas has.
    const copy = document.createElement("canvas");
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext("2d");
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let lit = 0, r = 0, g = 0, b = 0;
    for (let i = 0; i < data.length; i += 4) {
      r += data[i]; g += data[i + 1]; b += data[i + 2];
      if (data[i] + data[i + 1] + data[i + 2] > 24) ++lit;
    }
    const n = data.length / 4;
    return { width: canvas.width, height: canvas.height, lit: lit / n, mean: [r / n, g / n, b / n] };
  });
}

try {
  // --- the show ---
  {
    const { page, errors } = await openPage(base + "index.html?stats=1");
    await page.click("#start");
    await page.waitForFunction(() => window.prismShow.mode === 0x13, { timeout: 60000 });
    await sleep(2000);
    const first = await page.evaluate(() => window.prismShow.stats());
    const audioState = await page.evaluate(() => window.prismShow.module && window.prismShow.module.audioContext
      ? window.prismShow.module.audioContext.state : "none");
    await sleep(options.seconds * 1000);
    const later = await page.evaluate(() => window.prismShow.stats());
    const picture = await canvasSummary(page);
    await page.screenshot({ path: path.join(options.out, "show.png") });
    check(audioState === "running", "the show's audio context runs (" + audioState + ")");
    check(first && later && later.machine_seconds > first.machine_seconds + options.seconds * 0.8,
          "show time advances with the wall clock (" + (first && first.machine_seconds) + " s, then " +
          (later && later.machine_seconds) + " s)");
    check(picture && picture.lit > 0.05, "the canvas shows a picture, not black (" + JSON.stringify(picture) + ")");
    // The opening scene (the mapped objects over the portrait) is drawn in
    // the blues of its palette: blue leads red and green on average.
    check(picture && picture.mean[2] > 1.5 * picture.mean[0] && picture.mean[2] > 1.2 * picture.mean[1],
          "the first scene is in its blue palette family (mean RGB " +
          (picture ? picture.mean.map((v) => v.toFixed(1)).join(", ") : "none") + ")");
    fs.writeFileSync(path.join(options.out, "show-stats.json"), JSON.stringify(later, null, 2) + "\n");
    console.log("measured: " + JSON.stringify(later));
    // A key held as a person holds one, a tenth of a second.
    await page.keyboard.press("Escape", { delay: 100 });
    await page.waitForFunction(() => window.prismShow.ended !== null, { timeout: 30000 });
    const farewell = await page.evaluate(() => document.getElementById("text").textContent);
    await page.screenshot({ path: path.join(options.out, "show-end.png") });
    check(farewell.includes("ZAP!"), "Escape ends the show with ZAP! (" + JSON.stringify(farewell.slice(-40)) + ")");
    check(errors.length === 0, "no error in the show page's console " + JSON.stringify(errors));
    await page.close();
  }

  // --- the shader's blending (WebGL; in software here, so not the default) ---
  {
    const { page, errors } = await openPage(base + "index.html?autostart=1&gpu=1");
    await page.waitForFunction(() => window.prismShow.mode === 0x13, { timeout: 60000 });
    await sleep(3000);
    const picture = await canvasSummary(page);
    await page.screenshot({ path: path.join(options.out, "show-webgl.png") });
    check(picture && picture.lit > 0.05 && picture.mean[2] > 1.5 * picture.mean[0],
          "the WebGL blending shows the first scene in blue too (" + JSON.stringify(picture) + ")");
    check(errors.length === 0, "no error in the WebGL show page's console " + JSON.stringify(errors));
    await page.close();
  }

  // --- the same frames as the native build ---
  {
    const native = execFileSync(options.probe, ["--refreshes", options.refreshes], { encoding: "utf8" }).trim();
    const { page, errors } = await openPage(base + "index.html?probe=" + options.refreshes);
    await page.waitForFunction(() => window.prismShow.ended !== null, { timeout: 240000 });
    const web = (await page.evaluate(() => window.prismShow.probe.join("\n"))).trim();
    check(native.length > 0 && web === native, "the wasm frames equal the native frames at refreshes " +
          options.refreshes + "\n  native: " + native.replace(/\n/g, " | ") + "\n  web:    " + web.replace(/\n/g, " | "));
    check(errors.length === 0, "no error in the probe page's console " + JSON.stringify(errors));
    await page.close();
  }

  // --- the player ---
  {
    const { page, errors } = await openPage(base + "play.html");
    const input = await page.$("#file");
    await input.uploadFile(path.join(site, "show.s3m"));
    await page.waitForFunction(() => window.prismPlay.lastStatus !== null || window.prismPlay.error !== null,
                               { timeout: 60000 });
    const first = await page.evaluate(() => window.prismPlay.status());
    await sleep(4000);
    const later = await page.evaluate(() => window.prismPlay.status());
    await page.screenshot({ path: path.join(options.out, "play.png") });
    check(first && first.open, "the player page loads the module (" + JSON.stringify(first && first.title) + ")");
    const moved = (s) => s.order * 256 * 64 + s.row + s.seconds * 1000;
    check(first && later && later.open && (later.seconds > first.seconds || moved(later) > moved(first)),
          "the module's position advances (" + (first && first.seconds) + " s row " + (first && first.row) +
          ", then " + (later && later.seconds) + " s row " + (later && later.row) + ")");
    check(later && later.total_seconds > 0, "the song's length is known (" + (later && later.total_seconds) + " s)");
    check(later && later.stats && later.stats.sound, "the player's sound runs");
    // The controls: next order, then pause holds the position.
    await page.click("#next");
    await sleep(300);
    const jumped = await page.evaluate(() => window.prismPlay.status());
    check(jumped && jumped.order === later.order + 1, "next order jumps on (order " + later.order + ", then " +
          (jumped && jumped.order) + ")");
    await page.click("#pause");
    await sleep(300);
    const paused = await page.evaluate(() => window.prismPlay.status());
    await sleep(1500);
    const still = await page.evaluate(() => window.prismPlay.status());
    check(paused.paused && still.row === paused.row && still.order === paused.order,
          "pause holds the position (row " + paused.row + ", then " + still.row + ")");
    console.log("player: " + JSON.stringify(later));
    check(errors.length === 0, "no error in the player page's console " + JSON.stringify(errors));
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.error(failures.length + " check(s) failed");
  process.exit(1);
}
console.log("all browser checks passed; screenshots in " + options.out);
