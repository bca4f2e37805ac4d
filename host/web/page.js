// The page's presenter: draws the show's frames into the canvas, plays its
// sound through Web Audio at the chip's own rate, paces the show (show.js,
// the WebAssembly of webMain.cpp) by the sound played or by the wall clock,
// passes keys to it as PC scan codes, and keeps the viewer's own keys and
// buttons (pause, mute, volume, view, fullscreen, screenshots, end).
//
// URL parameter frames=N is the test mode: N frames unpaced (Esc ends it
// sooner), each frame's hash, the opening's samples and the last frame's
// palette entries and colours kept in window.introPage for a test (or the
// editor's screenshot) to read. A value that is not such a number
// is named in the page and the console, and the show does not start.
'use strict';

(function () {
  // @showFacts (chipRateHz, framesPerSecond, pictureWidth, pictureHeight, releaseBit, makeCodes)
  const frameSamples = chipRateHz / framesPerSecond;
  // The picture is shown at 4:3, the shape of the monitor it was made for.
  const viewAspect = 4 / 3;
  // How far the show may run ahead of playback: with sound, enough frames
  // that the audio thread never runs dry between two of the page's timers;
  // without, a few frames, ready when they fall due. Once there, the show
  // sleeps until a batch of frames is due again: each wake-up costs the
  // page more than composing a frame does.
  const leadWithSound = 6 * frameSamples;
  const leadSilent = 3 * frameSamples;
  const framesPerWake = 3;
  // The silent clock never lets the show fall further behind than this: a
  // stall (a busy machine, a throttled tab) is waited out, not raced.
  const longestLag = 4 * frameSamples;
  // Frames composed but not yet heard: the lead and the audio device's
  // delay (some 40 ms) bound how many there are.
  const pendingFrames = 16;
  const wasmFile = 'show.wasm';
  const showFile = 'show.js';
  // The test mode's longest run, and the sound it keeps: every frame's
  // hash at 8 bytes a frame, but the samples (1.4 kB a frame) only for the
  // opening, enough to compare with the recorder's sample for sample; past
  // that they are counted, not kept.
  const largestTestFrames = 9999999;
  const keptTestSeconds = 20;
  // A show-data file beside the page, named by the page's head (intro-make
  // writes both), or one the user dropped on the page, kept for the tab;
  // else the built-in show. A page that names none asks for none, so no
  // request of an ordinary page fails.
  const showDataMeta = document.querySelector('meta[name="intro-show-data"]');
  const showDataFile = showDataMeta === null ? null : showDataMeta.content;
  const openedDataKey = 'introShowData';
  // A browser with no sound device keeps every AudioContext suspended, and
  // a resume that a gesture allows never settles. One still unsettled after
  // this long is taken for that: the show goes on silent and says so for a
  // while, in place of asking for a click that cannot help.
  const resumeAnswerMs = 2000;
  const noDeviceNoticeMs = 6000;
  const audioQuantum = 128; // samples the audio thread renders at a time
  // The viewer's controls, as the window has them.
  const volumeStep = 0.1;
  const controlsShownMs = 3000;
  const views = ['sharp 4:3', 'whole pixels 5:6', 'whole pixels, square'];
  const [sharpView, wholeTallView, wholeSquareView] = views.keys();
  // A pixel of the picture at 4:3 is 5 wide by 6 tall: the scaled
  // screenshot's least whole factors.
  const tallPixelWidth = 5;
  const tallPixelHeight = 6;

  // The audio thread's side: plays the chunks it is sent, silence when it
  // has none, and reports how many of the show's samples it has played,
  // every few of its 128-sample quanta (a report on each would cost the
  // page more than the show does). Held (the show paused), it plays
  // silence and keeps its chunks for when it goes on.
  const quantaPerReport = 8;
  const soundWorklet = `
    class ChipSound extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunks = [];
        this.offset = 0;
        this.played = 0;
        this.quanta = 0;
        this.held = false;
        this.port.onmessage = (event) => {
          if (typeof event.data === 'boolean') {
            this.held = event.data;
          } else {
            this.chunks.push(event.data);
          }
        };
      }
      process(inputs, outputs) {
        const out = outputs[0][0];
        if (this.held) {
          out.fill(0);
          return true;
        }
        let filled = 0;
        while (filled < out.length && this.chunks.length > 0) {
          const chunk = this.chunks[0];
          const count = Math.min(out.length - filled, chunk.length - this.offset);
          out.set(chunk.subarray(this.offset, this.offset + count), filled);
          filled += count;
          this.offset += count;
          if (this.offset === chunk.length) {
            this.chunks.shift();
            this.offset = 0;
          }
        }
        out.fill(0, filled);
        this.played += filled;
        this.quanta += 1;
        if (filled > 0 && this.quanta % ${quantaPerReport} === 0) {
          this.port.postMessage(this.played);
        }
        return true;
      }
    }
    registerProcessor('chip-sound', ChipSound);`;

  // The test mode's frames (0: paced play), or what is wrong with them.
  function readTestFrames(text) {
    if (text === null) {
      return { frames: 0, problem: null };
    }
    if (/^[1-9][0-9]*$/.test(text) && Number(text) <= largestTestFrames) {
      return { frames: Number(text), problem: null };
    }
    return {
      frames: 0,
      problem: 'The test mode takes frames=N, N a whole number of frames from 1 to ' +
        largestTestFrames + ', not frames=' + JSON.stringify(text) + ': the show does not start.',
    };
  }
  const testMode = readTestFrames(new URLSearchParams(location.search).get('frames'));
  const testFrames = testMode.frames;
  const keptTestSamples = keptTestSeconds * chipRateHz;

  // The canvas holds the picture at its own size; the page's compositor
  // enlarges it to the 4:3 view without filtering, so it is sharp at any
  // size, at the cost of one 320 x 200 upload a frame.
  const screen = document.getElementById('screen');
  screen.width = pictureWidth;
  screen.height = pictureHeight;
  const screenContext = screen.getContext('2d', { alpha: false });
  const startSound = document.getElementById('startSound');
  const noSoundDevice = document.getElementById('noSoundDevice');
  const exitText = document.getElementById('exitText');
  const controls = document.getElementById('controls');
  const pauseButton = document.getElementById('pauseButton');
  const muteButton = document.getElementById('muteButton');
  const fullscreenButton = document.getElementById('fullscreenButton');
  const help = document.getElementById('help');
  const helpState = document.getElementById('helpState');
  // A finger is told to tap, a mouse or keyboard user to click or press a key.
  if (matchMedia('(pointer: coarse)').matches) {
    startSound.textContent = 'The browser holds the sound back: tap to start it';
  }

  // Each frame's hash as two 32-bit words, high first; doubled when full.
  const hashes = { words: new Uint32Array(2 * 4096), count: 0 };

  // What a test reads: the run's figures, and in test mode its output.
  const introPage = {
    testFrames,
    keptTestSamples,
    renderedSamples: 0, // in test mode, kept or not
    keptSamples: 0,
    sampleChunks: [],
    // Made on reading, from the words kept.
    get frameHashes() {
      const hex = (word) => word.toString(16).padStart(8, '0');
      const list = [];
      for (let i = 0; i < hashes.count; ++i) {
        list.push(hex(hashes.words[2 * i]) + hex(hashes.words[2 * i + 1]));
      }
      return list;
    },
    ended: false,
    problem: null,
    exitText: null,
    exitCode: null,
    firstFrameShownAt: null,
    soundState: 'none',
    stats: { frames: 0, workMs: 0, draws: 0, drawMs: 0 },
    samplesBase64() {
      let binary = '';
      for (const chunk of this.sampleChunks) {
        binary += binaryString(new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.byteLength));
      }
      return btoa(binary);
    },
  };
  window.introPage = introPage;

  // Bytes as the one-character-a-byte string btoa takes, in pieces that
  // keep within a call's argument limit.
  function binaryString(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return binary;
  }
  // The show's samples played since the sound started.
  introPage.playedSamples = () => (clock.audioBase !== null ? clock.played - clock.playedAtBase : 0);

  // Frames composed ahead of playback, oldest first, each with the chip
  // sample it falls due at and its number (1 for the first).
  const frames = [];
  const spareImages = [];
  let lastFrameSample = 0;

  // Playback: the wall clock until the sound runs, then the samples the
  // audio thread has played. Both in chip samples of the show's time.
  const clock = {
    reportedAt: 0, // when the audio thread's last report came
    wallBase: 0,
    wallStart: performance.now(),
    paused: document.hidden,
    audioBase: null,
    playedAtBase: 0,
    played: 0,
  };
  const sound = { context: null, node: null, gain: null, media: null, wanted: false, noDevice: false };
  // The viewer's settings; the wake lock is the promise of its request.
  const player = { paused: false, muted: false, volume: 1, view: sharpView, wakeLock: null };
  const scanCodes = [];

  function wallSample() {
    if (clock.paused) {
      return clock.wallBase;
    }
    return clock.wallBase + (performance.now() - clock.wallStart) * chipRateHz / 1000;
  }

  function restartWallClock(fromSample) {
    clock.wallBase = fromSample;
    clock.wallStart = performance.now();
  }

  function playbackSample() {
    if (clock.audioBase !== null) {
      // Between two reports the sound has gone on playing, up to the next
      // (unless it is held).
      const since = player.paused ? 0 : Math.min((performance.now() - clock.reportedAt) * chipRateHz / 1000,
                             quantaPerReport * audioQuantum);
      return clock.audioBase + clock.played - clock.playedAtBase + since;
    }
    let sample = wallSample();
    if (sample > lastFrameSample + longestLag) {
      restartWallClock(lastFrameSample);
      sample = lastFrameSample;
    }
    return sample;
  }

  // What is heard now: the samples played less the device's own delay.
  function heardSample() {
    const context = sound.context;
    if (clock.audioBase === null || context === null) {
      return playbackSample();
    }
    const delay = (context.outputLatency || 0) + (context.baseLatency || 0);
    return playbackSample() - delay * chipRateHz;
  }

  function fitView(width, height) {
    const w = Math.min(width, Math.floor(height * viewAspect));
    const h = Math.min(height, Math.floor(w / viewAspect));
    return { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w, h };
  }

  // The view in the window's device pixels, centred: the largest 4:3 fit,
  // or whole factors (pixels 5:6 as near as whole factors come, or square)
  // where the picture fits at 1:1, as the window's S key chooses.
  function viewRect(width, height) {
    let across = 0;
    let down = 0;
    if (player.view === wholeSquareView) {
      across = down = Math.min(Math.floor(width / pictureWidth), Math.floor(height / pictureHeight));
    } else if (player.view === wholeTallView) {
      for (across = Math.floor(width / pictureWidth); across > 0; --across) {
        down = Math.round(across * tallPixelHeight / tallPixelWidth);
        if (down * pictureHeight <= height) {
          break;
        }
      }
    }
    if (across <= 0 || down <= 0) {
      return fitView(width, height);
    }
    const w = across * pictureWidth;
    const h = down * pictureHeight;
    return { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w, h };
  }

  function windowViewRect() {
    const ratio = window.devicePixelRatio || 1;
    return viewRect(Math.floor(window.innerWidth * ratio), Math.floor(window.innerHeight * ratio));
  }

  // The view on whole device pixels; the page's black shows round it.
  function placeView() {
    const ratio = window.devicePixelRatio || 1;
    const view = windowViewRect();
    screen.style.left = view.x / ratio + 'px';
    screen.style.top = view.y / ratio + 'px';
    screen.style.width = view.w / ratio + 'px';
    screen.style.height = view.h / ratio + 'px';
  }

  function drawPicture(image) {
    const start = performance.now();
    screenContext.putImageData(image, 0, 0);
    introPage.stats.draws += 1;
    introPage.stats.drawMs += performance.now() - start;
    if (introPage.firstFrameShownAt === null) {
      introPage.firstFrameShownAt = performance.now();
    }
  }

  // Each display refresh shows the newest frame due by the time show.wasm
  // gives it (the window's rule): each frame at the refresh nearest its due
  // time, so that on 60 Hz one frame in seven is dropped, evenly. Until
  // the first frame comes, show.wasm may not be running to ask (its
  // exports are there before it is). A bench sets introPage.presents
  // to a list to have each refresh's time, the clock heard then, and the
  // number and due time of the frame it showed (0 and 0 for none new) kept
  // in it.
  function onAnimationFrame(refreshMs) {
    if (introPage.ended) {
      return;
    }
    const heard = testFrames > 0 ? Infinity : heardSample();
    // The test mode shows every frame as it comes.
    const latest = testFrames > 0 || frames.length === 0
      ? heard : Module._placeFrameAtRefresh(refreshMs, heard);
    let due = null;
    while (frames.length > 0 && frames[0].sample <= latest) {
      if (due !== null) {
        spareImages.push(due.image);
      }
      due = frames.shift();
    }
    if (due !== null) {
      drawPicture(due.image);
      spareImages.push(due.image);
    }
    if (introPage.presents) {
      introPage.presents.push(refreshMs, heard, due !== null ? due.number : 0,
        due !== null ? due.sample : 0);
    }
    // The help opened before the rate was learnt says it once it is.
    if (!help.hidden && !helpState.textContent.endsWith(displayState())) {
      showPlayerState();
    }
    requestAnimationFrame(onAnimationFrame);
  }

  function keepTestSamples(samples) {
    const room = keptTestSamples - introPage.keptSamples;
    if (room > 0) {
      const kept = samples.slice(0, room);
      introPage.sampleChunks.push(kept);
      introPage.keptSamples += kept.length;
    }
    introPage.renderedSamples += samples.length;
  }

  function showProblem(text) {
    introPage.problem = text;
    exitText.textContent = text;
    exitText.hidden = false;
    screen.hidden = true;
    startSound.hidden = true;
    noSoundDevice.hidden = true;
  }

  // The Fullscreen API where there is one. Where there is none (iPhones'
  // Safari) the page already fills the whole visible window, the fallback
  // players take, and the button is left out: it could do nothing more.
  const fullscreenOffered = Boolean(document.documentElement.requestFullscreen &&
    document.fullscreenEnabled);
  fullscreenButton.hidden = !fullscreenOffered;
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (fullscreenOffered) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // What the buttons show and the help says.
  function showPlayerState() {
    const fullscreen = Boolean(document.fullscreenElement);
    pauseButton.setAttribute('aria-pressed', player.paused);
    pauseButton.setAttribute('aria-label', player.paused ? 'Play' : 'Pause');
    muteButton.setAttribute('aria-pressed', player.muted);
    muteButton.setAttribute('aria-label', player.muted ? 'Sound on' : 'Mute');
    fullscreenButton.setAttribute('aria-pressed', fullscreen);
    helpState.textContent = 'View: ' + views[player.view] + '; volume ' +
      Math.round(player.volume * 100) + ' %' + (player.muted ? ', muted' : '') +
      (player.paused ? '; paused' : '') + displayState();
  }

  // The display's rate as the frame placement has learnt it from the
  // refreshes, and what it means for the frames, in the window's words.
  function displayState() {
    const hz = Math.round(introPage.stats.frames > 0 ? Module._placedRefreshHz() : 0);
    if (hz === 0) {
      return '';
    }
    let frames;
    if (hz < framesPerSecond) {
      // In lowest terms: one in 7 at 60 Hz.
      const dropped = framesPerSecond - hz;
      const gcd = (a, b) => (b === 0 ? a : gcd(b, a % b));
      const common = gcd(dropped, framesPerSecond);
      frames = dropped / common + (dropped / common === 1 ? ' frame in ' : ' frames in ') +
        framesPerSecond / common + ' dropped';
    } else if (hz === framesPerSecond) {
      frames = 'every frame once';
    } else {
      const fewest = Math.floor(hz / framesPerSecond);
      frames = hz % framesPerSecond === 0 ? 'every frame held ' + fewest
        : 'frames held ' + fewest + ' or ' + (fewest + 1);
    }
    return '; display ' + hz + ' Hz: ' + frames;
  }

  // The bar shows on a tap or a mouse move, and goes a few seconds later,
  // unless the pointer is over it.
  const controlsShown = { timer: 0, pointerOver: false };
  function showControls() {
    if (introPage.ended) {
      return;
    }
    controls.hidden = false;
    clearTimeout(controlsShown.timer);
    controlsShown.timer = setTimeout(() => {
      controls.hidden = !controlsShown.pointerOver && !player.paused; // a pause stays in sight
    }, controlsShownMs);
  }

  // The silent clock stops while the tab is out of sight or the show is
  // paused, so the show goes on from the same place; with sound the audio
  // thread's playing is the clock.
  function runWallClock() {
    const running = !document.hidden && !player.paused;
    if (!running && !clock.paused) {
      clock.wallBase = wallSample();
      clock.paused = true;
    } else if (running && clock.paused) {
      clock.paused = false;
      restartWallClock(Math.min(clock.wallBase, lastFrameSample));
    }
  }

  // The screen stays on while the show plays. A hidden tab loses the lock,
  // so it is asked for again on return; a browser without the API, or one
  // that refuses, just lets the screen dim.
  function holdWakeLock() {
    if (!navigator.wakeLock) {
      return;
    }
    const wanted = !player.paused && !introPage.ended && !document.hidden;
    if (wanted && player.wakeLock === null) {
      // Refused (WebKit grants it only in a user's gesture), it is asked
      // for again on the next tap or key.
      const asked = navigator.wakeLock.request('screen').catch(() => {
        if (player.wakeLock === asked) {
          player.wakeLock = null;
        }
        return null;
      });
      player.wakeLock = asked;
    } else if (!wanted && player.wakeLock !== null) {
      player.wakeLock.then((lock) => lock && lock.release());
      player.wakeLock = null;
    }
  }

  // Paused, the show composes no frames past its lead and the audio thread
  // plays silence; it goes on where it stopped.
  function setPaused(paused) {
    if (player.paused === paused || introPage.ended) {
      return;
    }
    player.paused = paused;
    runWallClock();
    if (sound.node !== null) {
      sound.node.port.postMessage(paused);
    }
    clock.reportedAt = performance.now();
    holdWakeLock();
    showPlayerState();
    showControls();
  }

  function applyVolume() {
    if (sound.gain !== null) {
      sound.gain.gain.value = player.muted ? 0 : player.volume;
    }
    showPlayerState();
  }

  function stepVolume(step) {
    player.volume = Math.min(1, Math.max(0, Math.round((player.volume + step) * 10) / 10));
    applyVolume();
  }

  // The exit path, as Esc takes it; a paused show goes on to take it.
  function endShow() {
    const esc = makeCodes.get('Escape');
    scanCodes.push(esc, esc | releaseBit);
    setPaused(false);
  }

  // The frame on screen as a PNG download: the canvas's own 320 x 200 RGB
  // (the browser's encoder, so the page carries none), or scaled without
  // filtering by whole factors to 4:3, 5 x 6 a pixel: 1600 x 1200, the same
  // file from any view, as the window's.
  function saveScreenshot(scaled) {
    let picture = screen;
    if (scaled) {
      picture = document.createElement('canvas');
      picture.width = pictureWidth * tallPixelWidth;
      picture.height = pictureHeight * tallPixelHeight;
      const context = picture.getContext('2d', { alpha: false });
      context.imageSmoothingEnabled = false;
      context.drawImage(screen, 0, 0, picture.width, picture.height);
    }
    picture.toBlob((png) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(png);
      link.download = 'screenshot-' + picture.width + 'x' + picture.height + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
    }, 'image/png');
  }

  // The viewer's keys by KeyboardEvent.code, as the window has them; the
  // show never sees them.
  const viewerKeys = new Map([
    ['F1', () => { help.hidden = !help.hidden || introPage.ended; showPlayerState(); }],
    ['KeyP', () => setPaused(!player.paused)], ['Pause', () => setPaused(!player.paused)],
    ['KeyM', () => { player.muted = !player.muted; applyVolume(); }],
    ['Equal', () => stepVolume(volumeStep)], ['NumpadAdd', () => stepVolume(volumeStep)],
    ['Minus', () => stepVolume(-volumeStep)], ['NumpadSubtract', () => stepVolume(-volumeStep)],
    ['KeyS', () => { player.view = (player.view + 1) % views.length; placeView(); showPlayerState(); }],
    ['F11', toggleFullscreen],
    ['F12', (event) => saveScreenshot(event.shiftKey)],
  ]);

  // iOS plays Web Audio on the ringer's channel, which the silent switch
  // mutes, unless the page also plays a media element: a looping silent
  // <audio>, started in the user's tap, moves the page to the media
  // channel. Its 0.1 s of 8-bit silence is a WAV made here, so nothing is
  // fetched.
  function playSilentMedia() {
    if (sound.media !== null) {
      return;
    }
    const rate = 8000;
    const samples = rate / 10;
    const headerBytes = 44;
    const wav = new Uint8Array(headerBytes + samples).fill(0x80, headerBytes);
    const fields = new DataView(wav.buffer);
    const text = (at, chars) => [...chars].forEach((c, i) => fields.setUint8(at + i, c.charCodeAt(0)));
    text(0, 'RIFF');
    fields.setUint32(4, headerBytes - 8 + samples, true);
    text(8, 'WAVEfmt ');
    fields.setUint32(16, 16, true); // the format chunk's size
    fields.setUint16(20, 1, true); // PCM
    fields.setUint16(22, 1, true); // mono
    fields.setUint32(24, rate, true);
    fields.setUint32(28, rate, true); // bytes a second
    fields.setUint16(32, 1, true); // bytes a sample
    fields.setUint16(34, 8, true); // bits a sample
    text(36, 'data');
    fields.setUint32(40, samples, true);
    sound.media = new Audio('data:audio/wav;base64,' + btoa(binaryString(wav)));
    sound.media.loop = true;
    sound.media.play().catch(() => {});
  }

  function showSoundState() {
    const context = sound.context;
    const suspended = context !== null && context.state === 'suspended';
    if (!suspended) {
      sound.noDevice = false;
      noSoundDevice.hidden = true;
    }
    introPage.soundState = context === null ? 'none' : sound.noDevice ? 'no device' : context.state;
    startSound.hidden = !(suspended && !sound.noDevice && !introPage.ended);
    const running = context !== null && context.state === 'running' && sound.node !== null;
    if (running && clock.audioBase === null) {
      sound.wanted = true; // from the next frame's samples on
    } else if (!running && clock.audioBase !== null) {
      // Sound stopped under the show (the browser suspended it): the wall
      // clock goes on from where the sound was.
      restartWallClock(playbackSample());
      clock.audioBase = null;
      sound.wanted = false;
    }
  }

  function noDeviceAnswers() {
    sound.noDevice = true;
    showSoundState();
    if (!introPage.ended) {
      noSoundDevice.hidden = false;
      setTimeout(() => { noSoundDevice.hidden = true; }, noDeviceNoticeMs);
    }
  }

  function resumeSound() {
    const context = sound.context;
    if (context === null || context.state !== 'suspended' || sound.noDevice) {
      return;
    }
    let settled = false;
    context.resume().then(() => {
      settled = true;
      showSoundState();
    }, () => { settled = true; });
    // Without the user's gesture (Esc, a touch before it lifts) the browser
    // holds the resume back however many devices there are.
    if (navigator.userActivation && !navigator.userActivation.isActive) {
      return;
    }
    playSilentMedia();
    setTimeout(() => {
      if (!settled && context.state === 'suspended' && !sound.noDevice) {
        noDeviceAnswers();
      }
    }, resumeAnswerMs);
  }

  async function openSound() {
    if (testFrames > 0 || !window.AudioContext || !window.AudioWorkletNode) {
      return;
    }
    let context;
    try {
      context = new AudioContext({ sampleRate: chipRateHz, latencyHint: 'interactive' });
    } catch (error) {
      console.warn('No sound: this browser plays no audio at ' + chipRateHz + ' Hz', error);
      return;
    }
    sound.context = context;
    context.onstatechange = showSoundState;
    showSoundState();
    const url = URL.createObjectURL(new Blob([soundWorklet], { type: 'text/javascript' }));
    try {
      await context.audioWorklet.addModule(url);
    } finally {
      URL.revokeObjectURL(url);
    }
    const node = new AudioWorkletNode(context, 'chip-sound',
      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
    node.port.onmessage = (event) => {
      clock.played = event.data;
      clock.reportedAt = performance.now();
    };
    // The viewer's volume and mute act on the output, not the chip.
    sound.gain = new GainNode(context);
    node.connect(sound.gain).connect(context.destination);
    sound.node = node;
    if (player.paused) {
      node.port.postMessage(true);
    }
    applyVolume();
    showSoundState();
  }

  let showData = null; // the bytes of the show-data file, or null

  function openedShowData() {
    const text = sessionStorage.getItem(openedDataKey);
    return text === null ? null : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }

  // The opened file, else the one beside the page; none is no fault.
  function loadShowData() {
    showData = openedShowData();
    if (showData !== null || showDataFile === null) {
      return Promise.resolve();
    }
    return fetch(showDataFile)
      .then((response) => (response.ok ? response.arrayBuffer() : null))
      .then((bytes) => { showData = bytes === null ? null : new Uint8Array(bytes); },
        () => { showData = null; });
  }

  // A dropped file becomes the tab's show: the page starts again with it.
  function openShowData(file) {
    file.arrayBuffer().then((bytes) => {
      sessionStorage.setItem(openedDataKey, btoa(binaryString(new Uint8Array(bytes))));
      location.reload();
    });
  }

  // The show's side (webMain.cpp's page functions).
  const presenter = {
    showDataBytes() {
      return showData === null ? 0 : showData.length;
    },
    copyShowData(pointer) {
      Module.HEAPU8.set(showData, pointer);
    },
    dataRefused(text) {
      sessionStorage.removeItem(openedDataKey);
      showProblem('The show cannot take its data: ' + text);
    },
    picture(rgbaPointer, frameSample, workMs) {
      lastFrameSample = frameSample;
      introPage.stats.frames += 1;
      introPage.stats.workMs += workMs;
      if (frames.length === pendingFrames) {
        spareImages.push(frames.shift().image);
      }
      const image = spareImages.pop() || new ImageData(pictureWidth, pictureHeight);
      image.data.set(Module.HEAPU8.subarray(rgbaPointer, rgbaPointer + pictureWidth * pictureHeight * 4));
      frames.push({ sample: frameSample, number: introPage.stats.frames, image });
    },
    // The test run's last frame: its pixels' palette entries and the
    // palette's colours (red, green, blue), for the editor's screenshot.
    testFrame(indicesPointer, palettePointer, colours) {
      introPage.lastFrame = {
        width: pictureWidth,
        height: pictureHeight,
        colours,
        indices: Module.HEAPU8.slice(indicesPointer, indicesPointer + pictureWidth * pictureHeight),
        palette: Module.HEAPU8.slice(palettePointer, palettePointer + 3 * colours),
      };
    },
    sound(samplesPointer, count, endSample) {
      if (count === 0) {
        return;
      }
      const samples = Module.HEAP16.subarray(samplesPointer >> 1, (samplesPointer >> 1) + count);
      if (testFrames > 0) {
        keepTestSamples(samples);
        return;
      }
      if (sound.wanted && clock.audioBase === null) {
        // Playback goes on from where the silent clock was, from here.
        clock.audioBase = endSample - count;
        clock.playedAtBase = clock.played;
      }
      if (clock.audioBase === null) {
        return;
      }
      const chunk = new Float32Array(count);
      for (let i = 0; i < count; ++i) {
        chunk[i] = samples[i] / 32768;
      }
      sound.node.port.postMessage(chunk, [chunk.buffer]);
    },
    frameHash(high, low) {
      if (2 * hashes.count === hashes.words.length) {
        const words = new Uint32Array(2 * hashes.words.length);
        words.set(hashes.words);
        hashes.words = words;
      }
      hashes.words[2 * hashes.count] = high;
      hashes.words[2 * hashes.count + 1] = low;
      hashes.count += 1;
    },
    takeScanCode() {
      return scanCodes.length > 0 ? scanCodes.shift() : -1;
    },
    // How long the show is to sleep before composing the frame due at
    // frameSample; 0: it may go on now.
    sleepBefore(frameSample) {
      const lead = clock.audioBase !== null ? leadWithSound : leadSilent;
      const ahead = frameSample - (playbackSample() + lead);
      if (ahead <= 0) {
        return 0;
      }
      return Math.ceil((ahead + (framesPerWake - 1) * frameSamples) * 1000 / chipRateHz);
    },
    showEnded(text, exitCode) {
      introPage.ended = true;
      controls.hidden = true;
      help.hidden = true;
      holdWakeLock();
      if (sound.media !== null) {
        sound.media.pause(); // the media session goes with the show
      }
      introPage.exitText = text;
      introPage.exitCode = exitCode;
      screen.hidden = true;
      startSound.hidden = true;
      noSoundDevice.hidden = true;
      // The DOS console's line ends (LF, CR in either order) as the page's.
      exitText.textContent = text.replace(/\n\r|\r\n/g, '\n').replace(/\r/g, '');
      exitText.hidden = false;
      if (sound.context) {
        // The exit path's silence is queued; the sound ends with it.
        setTimeout(() => sound.context.close(), 1000 * leadWithSound / chipRateHz + 200);
      }
    },
  };

  if (testMode.problem !== null) {
    console.error(testMode.problem);
    showProblem(testMode.problem);
    return;
  }

  document.addEventListener('keydown', (event) => {
    takeGesture();
    const viewerKey = viewerKeys.get(event.code);
    // The browser keeps its own shortcuts (Ctrl+R, Ctrl+-, Alt+Left ...);
    // the viewer's keys never reach the show, with or without them.
    const browserShortcut = event.ctrlKey || event.altKey || event.metaKey;
    if (viewerKey !== undefined) {
      if (!browserShortcut) {
        event.preventDefault();
        if (!event.repeat) {
          viewerKey(event);
        }
      }
      return;
    }
    if (event.code === 'Escape') {
      setPaused(false); // a paused show goes on to take its exit path
    }
    const makeCode = makeCodes.get(event.code);
    if (makeCode !== undefined && !introPage.ended) {
      if (!browserShortcut) {
        event.preventDefault();
      }
      scanCodes.push(makeCode);
    }
  });
  document.addEventListener('keyup', (event) => {
    const makeCode = makeCodes.get(event.code);
    if (makeCode !== undefined && !viewerKeys.has(event.code) && !introPage.ended) {
      scanCodes.push(makeCode | releaseBit);
    }
  });
  // What a user's gesture allows: the sound (a touch lets it start only as
  // it lifts) and, in WebKit, the wake lock.
  function takeGesture() {
    resumeSound();
    holdWakeLock();
  }
  document.addEventListener('pointerdown', takeGesture);
  document.addEventListener('pointerup', takeGesture);
  document.addEventListener('pointerdown', showControls);
  document.addEventListener('pointermove', showControls);
  // A finger lifted is over nothing, whatever the browser says of it.
  controls.addEventListener('pointerenter', (event) => {
    controlsShown.pointerOver = event.pointerType === 'mouse';
  });
  controls.addEventListener('pointerleave', () => {
    controlsShown.pointerOver = false;
    showControls();
  });
  pauseButton.addEventListener('click', () => setPaused(!player.paused));
  muteButton.addEventListener('click', viewerKeys.get('KeyM'));
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.getElementById('endButton').addEventListener('click', endShow);
  document.addEventListener('fullscreenchange', showPlayerState);
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) {
      openShowData(event.dataTransfer.files[0]);
    }
  });
  // Two quick taps on a button are no double click on the picture.
  document.addEventListener('dblclick', (event) => {
    if (!controls.contains(event.target)) {
      toggleFullscreen();
    }
  });
  window.addEventListener('resize', placeView);
  document.addEventListener('visibilitychange', () => {
    runWallClock();
    holdWakeLock();
  });

  window.Module = {
    presenter,
    arguments: testFrames > 0 ? ['--frames', String(testFrames)] : [],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => showProblem('The show stopped: ' + what),
    // Loads show.wasm, saying in the page when the browser will not (a
    // page opened from the disk, say); a server that gives WebAssembly
    // another type still gets it compiled, from the whole file.
    instantiateWasm(imports, receiveInstance) {
      loadShowData()
        .then(() => WebAssembly.instantiateStreaming(fetch(wasmFile), imports))
        .catch(() => fetch(wasmFile)
          .then((response) => {
            if (!response.ok) {
              throw new Error('HTTP status ' + response.status);
            }
            return response.arrayBuffer();
          })
          .then((bytes) => WebAssembly.instantiate(bytes, imports)))
        .then((result) => receiveInstance(result.instance),
          (error) => showProblem('The show could not load ' + wasmFile + ' (' + error.message +
            '). Open the page through a web server, such as scripts/web.sh starts, or let' +
            ' the browser read local files.'));
      return {};
    },
  };
  placeView();
  showPlayerState();
  holdWakeLock();
  openSound().catch((error) => console.warn('No sound:', error));
  requestAnimationFrame(onAnimationFrame);
  // The show is loaded here, not by the page, so that a refused test mode
  // never starts it.
  const showScript = document.createElement('script');
  showScript.src = showFile;
  document.body.appendChild(showScript);
})();
