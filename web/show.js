// The show's page: starts the program on the start button (browsers start
// sound only after a user action) or at once with ?autostart=1. Options:
// ?raw=1 (screen lines unblended), ?fps=N, ?stats=1 (what the page measures),
// ?probe=N,N (frame digests of a virtual-time run instead of the show),
// ?cpu=1 or ?gpu=1 (lines blended on the CPU, or by WebGL even in software).
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const screen = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  const startOverlay = document.getElementById("start-overlay");
  const statsBox = document.getElementById("stats");
  // mode: the video mode the show set last (3 text, 0x13 graphics); both
  // reach the canvas.
  const page = { module: null, ended: null, probe: [], mode: 3 };
  window.prismShow = page;

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen().catch(() => {});
    }
  }
  document.getElementById("fullscreen").addEventListener("click", toggleFullScreen);

  page.stats = function () {
    if (!page.module) return null;
    return JSON.parse(page.module.UTF8ToString(page.module._PrismWebStats()));
  };
  // The characters on the text screen (at the show's end, its last one), a
  // line each; for tests, which compare it with what the canvas shows.
  page.textScreen = function () {
    if (!page.module) return null;
    return page.module.UTF8ToString(page.module._PrismWebTextScreen());
  };

  function makeAudioContext() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return null;
    try {
      return new AudioContextClass({ sampleRate: 44100 });
    } catch (error) {
      try { return new AudioContextClass(); } catch (again) { return null; }
    }
  }

  function start() {
    startOverlay.hidden = true;
    const args = [];
    if (params.get("raw") === "1") args.push("--raw-lines");
    if (params.has("fps")) args.push("--fps", params.get("fps"));
    const probe = params.get("probe");
    if (probe) args.push("--probe", probe);
    const audioContext = probe ? null : makeAudioContext();
    if (audioContext && audioContext.state !== "running") audioContext.resume();
    PrismShow({
      canvas: canvas,
      screenElement: screen,
      audioContext: audioContext,
      // ?cpu=1: blend the lines on the CPU even where WebGL is there;
      // ?gpu=1: by WebGL even where it runs in software.
      crtOnCpu: params.get("cpu") === "1",
      crtOnGpu: params.get("gpu") === "1",
      arguments: args,
      print: function (line) {
        console.log(line);
        if (probe) page.probe.push(line);
      },
      printErr: function (line) { console.warn(line); },
      onModeSet: function (mode) { page.mode = mode; },
      toggleFullScreen: toggleFullScreen,
      // What the show wrote last ("ZAP!") stays on the canvas.
      onProgramEnd: function (code) { page.ended = code; },
      onExit: function (code) { page.ended = code; },
    }).then(function (module) {
      page.module = module;
      // A probe runs to its end inside main(), before this.
      if (probe) page.ended = 0;
    });
    if (params.get("stats") === "1") {
      statsBox.hidden = false;
      setInterval(function () {
        const stats = page.stats();
        if (stats) statsBox.textContent = JSON.stringify(stats).replace(/,/g, ", ");
      }, 500);
    }
  }

  document.getElementById("start").addEventListener("click", start);
  if (params.get("autostart") === "1" || params.has("probe")) start();
})();
