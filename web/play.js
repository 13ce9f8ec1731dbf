// The module player's page: a chosen or dropped module goes into the
// program's in-memory file system and plays through the same player and
// emulated card as prismplay. The page shows the position, the time against
// the song's length, and a meter per channel (click one to mute it).
"use strict";
(function () {
  const page = { module: null, lastStatus: null, error: null };
  window.prismPlay = page;
  const drop = document.getElementById("drop");
  const message = document.getElementById("message");
  const position = document.getElementById("position");
  const title = document.getElementById("title");
  const meters = document.getElementById("meters");
  let audioContext = null;

  const ready = PrismPlay({
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
  }).then(function (module) {
    page.module = module;
    module.FS.mkdir("/modules");
    return module;
  });

  // Browsers start sound only after a user action; every click and key press
  // here counts as one.
  function wakeSound() {
    if (!audioContext) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (AudioContextClass) {
        try { audioContext = new AudioContextClass({ sampleRate: 44100 }); } catch (error) { audioContext = new AudioContextClass(); }
      }
    }
    if (audioContext && audioContext.state !== "running") audioContext.resume();
    return audioContext;
  }
  document.addEventListener("click", wakeSound);
  document.addEventListener("keydown", wakeSound);

  // Only letters, digits, dots, dashes and underscores reach the file
  // system, and not too many of them; the extension stays for the loader.
  function safeName(name) {
    const clean = name.replace(/[^A-Za-z0-9._-]/g, "_").slice(-64);
    return clean.length === 0 || clean === "." || clean === ".." ? "module" : clean;
  }

  function play(name, bytes) {
    return ready.then(function (module) {
      module.audioContext = wakeSound();
      const path = "/modules/" + safeName(name);
      module.FS.writeFile(path, new Uint8Array(bytes));
      const result = module.ccall("PrismPlayOpen", "number", ["string"], [path]);
      try { module.FS.unlink(path); } catch (error) { /* gone already */ }
      if (result !== 0) {
        const why = module.UTF8ToString(module._PrismPlayMessage());
        page.error = name + ": " + why;
        message.textContent = page.error;
        return false;
      }
      page.error = null;
      message.textContent = "";
      return true;
    });
  }
  page.play = play;

  function playFile(file) {
    if (!file) return;
    file.arrayBuffer().then(function (bytes) { play(file.name, bytes); });
  }
  document.getElementById("file").addEventListener("change", function (event) { playFile(event.target.files[0]); });
  document.getElementById("demo").addEventListener("click", function () {
    fetch("show.s3m").then(function (response) { return response.arrayBuffer(); })
      .then(function (bytes) { play("show.s3m", bytes); });
  });
  drop.addEventListener("dragover", function (event) { event.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", function () { drop.classList.remove("over"); });
  drop.addEventListener("drop", function (event) {
    event.preventDefault();
    drop.classList.remove("over");
    playFile(event.dataTransfer.files[0]);
  });

  function call(name, args) {
    if (!page.module) return;
    if (args) {
      page.module.ccall(name, null, ["number"], args);
    } else {
      page.module.ccall(name, null, [], []);
    }
  }
  document.getElementById("pause").addEventListener("click", function () { call("PrismPlayTogglePause"); });
  document.getElementById("previous").addEventListener("click", function () { call("PrismPlayPreviousOrder"); });
  document.getElementById("next").addEventListener("click", function () { call("PrismPlayNextOrder"); });
  document.addEventListener("keydown", function (event) {
    if (event.target.tagName === "INPUT") return;
    if (event.code === "Space") { call("PrismPlayTogglePause"); event.preventDefault(); }
    if (event.code === "ArrowLeft") call("PrismPlayPreviousOrder");
    if (event.code === "ArrowRight") call("PrismPlayNextOrder");
  });

  function clock(seconds) {
    const s = Math.max(0, seconds | 0);
    return Math.floor(s / 60) + ":" + String(s % 60).padStart(2, "0");
  }

  page.status = function () {
    if (!page.module) return null;
    return JSON.parse(page.module.UTF8ToString(page.module._PrismPlayStatus()));
  };

  function showMeters(levels) {
    while (meters.children.length < levels.length) {
      const meter = document.createElement("div");
      meter.className = "meter";
      meter.appendChild(document.createElement("div"));
      const channel = meters.children.length;
      meter.title = "channel " + (channel + 1) + " (click to mute)";
      meter.addEventListener("click", function () { call("PrismPlayToggleMute", [channel]); });
      meters.appendChild(meter);
    }
    while (meters.children.length > levels.length) meters.removeChild(meters.lastChild);
    levels.forEach(function (level, i) {
      const meter = meters.children[i];
      meter.classList.toggle("muted", level < 0);
      meter.firstChild.style.height = (Math.max(0, level) * 100 / 64) + "%";
    });
  }

  function update() {
    const status = page.status();
    if (status && status.open) {
      page.lastStatus = status;
      title.textContent = status.title;
      const total = status.total_seconds > 0 ? clock(status.total_seconds) : "?";
      position.textContent =
        "order " + status.order + "/" + status.length + "  pattern " + status.pattern + "  row " + status.row +
        "  speed " + status.speed + "  tempo " + status.tempo + "  " + clock(status.seconds) + " / " + total +
        (status.paused ? "  paused" : "");
      document.getElementById("pause").textContent = status.paused ? "play" : "pause";
      showMeters(status.levels);
    }
    requestAnimationFrame(update);
  }
  requestAnimationFrame(update);
})();
