// The web edition in a real browser: Debian's chromium, headless, driven by
// puppeteer-core (which downloads no browser). Serves the built site from
// localhost and checks
//   - the show page: start pressed, the opening text screen ("Calculating:"
//     and its squares) on the canvas, then the first scene (not black, the
//     opening scene's colours), the audio context running, show time
//     advancing, Escape ending the show with "ZAP!" on the canvas's text
//     screen, no console error;
//     the page's frame gaps and sound underruns are reported;
//   - the WebGL blending: the opening text screen and the first scene;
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

// The canvas as the page shows it: the share of lit pixels, the mean
// colour, the box around the lit pixels in text cells (80 x 25 of the
// canvas) and the share of lit pixels that are not grey (text colour 7 is
// the only one the show's text screens use), read back from the canvas
// itself; with the page's own text screen probe and mode at the same moment.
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
    let lit = 0, r = 0, g = 0, b = 0, coloured = 0;
    let left = copy.width, top = copy.height, right = -1, bottom = -1;
    for (let i = 0; i < data.length; i += 4) {
      r += data[i]; g += data[i + 1]; b += data[i + 2];
      if (data[i] + data[i + 1] + data[i + 2] > 24) {
        ++lit;
        const x = (i / 4) % copy.width, y = Math.floor(i / 4 / copy.width);
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
        if (Math.max(data[i], data[i + 1], data[i + 2]) - Math.min(data[i], data[i + 1], data[i + 2]) > 8) ++coloured;
      }
    }
    const n = data.length / 4;
    const cells = lit === 0 ? null : {
      left: left * 80 / copy.width, right: (right + 1) * 80 / copy.width,
      top: top * 25 / copy.height, bottom: (bottom + 1) * 25 / copy.height,
    };
    return { width: canvas.width, height: canvas.height, lit: lit / n, mean: [r / n, g / n, b / n],
             cells: cells, coloured: lit === 0 ? 0 : coloured / lit, mode: window.prismShow.mode,
             text: window.prismShow.textScreen() };
  });
}
// The box of a summary's lit pixels, rounded to tenths of a cell.
const cellBox = (s) => s && s.cells ? ["left", "right", "top", "bottom"].map((k) => s.cells[k].toFixed(1)).join(" ")
                                    : "none";

// The opening text screen, as the canvas showed it last before the first
// scene's mode set: "Calculating:" and a square for each table, held a second
// after the last one. Returns once the show is in graphics mode.
async function checkOpeningScreen(page, how) {
  let opening = null;
  for (const until = Date.now() + 60000; Date.now() < until;) {
    const summary = await canvasSummary(page);
    if (!summary || summary.mode === 0x13) break;
    if (summary.lit > 0 && summary.text && summary.text.includes("Calculating:")) opening = summary;
    await sleep(50);
  }
  await page.waitForFunction(() => window.prismShow.mode === 0x13, { timeout: 60000 });
  const lines = opening ? opening.text.split("\n") : [];
  const row = lines.findIndex((line) => line.includes("Calculating:"));
  const line = row >= 0 ? lines[row] : "";
  const squares = (line.match(/\u25a0/g) || []).length;
  check(squares > 0 && line === "Calculating:" + "\u25a0".repeat(squares),
        "the opening text screen reads Calculating: and its squares" + how + " (" + JSON.stringify(line) + ")");
  // The canvas draws that line: lit dots in its text row alone, from its
  // first cell to its last (or the cursor just after it), all grey.
  const cells = opening && opening.cells;
  check(cells && cells.left < 0.5 && cells.top >= row && cells.top < row + 0.5 && cells.bottom <= row + 1.05 &&
        Math.abs(cells.right - line.length) <= 1.05 && opening.coloured === 0,
        "the canvas shows the opening line in text mode" + how + " (lit cells " + cellBox(opening) + " for " +
        line.length + " characters in row " + row + ", " + (opening ? (opening.coloured * 100).toFixed(1) : "-") +
        "% not grey)");
}

try {
  // --- the show ---
  {
    const { page, errors } = await openPage(base + "index.html?stats=1");
    await page.click("#start");
    await checkOpeningScreen(page, "");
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
    const farewell = await canvasSummary(page);
    await page.screenshot({ path: path.join(options.out, "show-end.png") });
    const farewellText = farewell && farewell.text ? farewell.text : "";
    check(farewellText.startsWith("ZAP!\n") && farewellText.slice(5).trim() === "",
          "Escape ends the show with ZAP! on the text screen (" + JSON.stringify(farewellText.slice(0, 40)) + ")");
    // On the canvas: four characters' dots in the top-left cells, and at
    // most the cursor at the start of the next line, all grey.
    check(farewell && farewell.mode === 3 && farewell.cells && farewell.cells.left < 0.5 &&
          farewell.cells.top < 0.5 && farewell.cells.right > 3 && farewell.cells.right <= 4.05 &&
          farewell.cells.bottom <= 2.05 && farewell.coloured === 0,
          "the canvas shows ZAP! in text mode (lit cells " + cellBox(farewell) + ", " +
          (farewell ? (farewell.coloured * 100).toFixed(1) : "-") + "% not grey)");
    check(errors.length === 0, "no error in the show page's console " + JSON.stringify(errors));
    await page.close();
  }

  // --- the shader's blending (WebGL; in software here, so not the default) ---
  {
    const { page, errors } = await openPage(base + "index.html?autostart=1&gpu=1");
    await checkOpeningScreen(page, " by WebGL");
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
