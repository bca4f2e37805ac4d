// The editor: the scroller text, the pages and the exit message typed in
// the page, checked after each pause in typing by the asset compiler's own
// compilers (maker.js, the WebAssembly of makerMain.cpp), their faults
// marked at the line and character they name, and the show beside them
// (index.html in a frame) started again with each set of texts that checks
// clean. The made show-data file is the one to download, and with it the
// release kit: the page's own files, dos/INTRO.EXE where the page carries
// one, and the show's frame 400 (its palette entries and colours) from a
// hidden frame in test mode, zipped by the maker as intro-make zips it.
//
// The texts it starts from are a release's own where the show's page names
// a show-data file in its head (the page folder intro-make writes), the
// maker writing them back from the file; else the built-in show's, from
// texts/.
//
// URL parameter frames=N passes the show's test mode on to the frame, and
// window.introEditor holds what a test reads.
'use strict';

(function () {
  const sourceNames = ['scrolltext.txt', 'pages.txt', 'exitmessage.txt'];
  const textsFolder = 'texts/';
  // Long enough that a typed word is checked once, short enough to feel live.
  const pauseMs = 250;
  // page.js reads the tab's show-data file under this key; the frame
  // shares the tab's session storage.
  const openedDataKey = 'introShowData';
  // The kit's screenshot frame (intro-make's), and the files of the page it
  // carries in web/, as intro-make carries the page folder's.
  const screenshotFrame = 400;
  const pageFiles = ['editor.html', 'editor.js', 'index.html', 'maker.js', 'maker.wasm', 'page.js',
    'show.js', 'show.wasm'];
  // The page's link preview, where the page was built with one.
  const linkPreview = document.querySelector('meta[name="intro-link-preview"]').content;
  if (linkPreview !== '') {
    pageFiles.push(linkPreview);
  }
  // The DOS program beside the page for the kit, as the head names it; an
  // empty name where the page was built without one.
  const dosProgram = document.querySelector('meta[name="intro-dos-program"]').content;

  const boxes = new Map(sourceNames.map((name) => {
    const text = document.getElementById(name);
    return [name, { text, backdrop: text.previousElementSibling,
      faultList: document.querySelector(`.faults[data-for="${name}"]`) }];
  }));
  const preview = document.getElementById('preview');
  const status = document.getElementById('status');
  const download = document.getElementById('download');
  const kitDownload = document.getElementById('kitDownload');
  const kitFrame = document.getElementById('kitFrame');
  const frames = new URLSearchParams(location.search).get('frames');
  const showPage = frames === null ? 'index.html' : 'index.html?frames=' + encodeURIComponent(frames);

  const introEditor = {
    state: 'loading', // then 'clean' or 'faults'
    textsFrom: null, // 'release' (the page's show-data file) or 'built-in'
    checks: 0,
    previewStarts: 0,
    faults: [], // {file, line, column, text}
    file: null, // the last show-data file that checked clean
    kitState: 'none', // 'making', then 'ready' or 'failed' for the last clean file
    kitProblem: null,
    fileBase64() {
      return this.file === null ? null : toBase64(this.file);
    },
  };
  window.introEditor = introEditor;

  let maker = null;
  let pending = null;
  let downloadUrl = null;
  let kitUrl = null;
  let kitFiles = null; // the page's files and INTRO.EXE (null: none), fetched once

  function toBase64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // A text in the maker's memory, as the C string it reads.
  function cString(text) {
    const bytes = maker.lengthBytesUTF8(text) + 1;
    const pointer = maker._malloc(bytes);
    maker.stringToUTF8(text, pointer, bytes);
    return pointer;
  }

  // "LINE\tCOLUMN\tFILE:LINE:COLUMN: what" lines, as makerMain.cpp writes them.
  function readFaults(text) {
    return text.split('\n').filter((line) => line !== '').map((line) => {
      const [lineText, columnText] = line.split('\t', 2);
      const described = line.slice(lineText.length + columnText.length + 2);
      return { file: described.slice(0, described.indexOf(':')), line: Number(lineText),
        column: Number(columnText), text: described };
    });
  }

  function checkTexts() {
    const texts = sourceNames.map((name) => cString(boxes.get(name).text.value));
    try {
      const faultCount = maker._checkTexts(...texts);
      if (faultCount === 0) {
        const start = maker._madeFile();
        return { faults: [], file: maker.HEAPU8.slice(start, start + maker._madeFileBytes()) };
      }
      return { faults: readFaults(maker.UTF8ToString(maker._madeFaults())), file: null };
    } finally {
      texts.forEach((pointer) => maker._free(pointer));
    }
  }

  // The compilers count columns in bytes of UTF-8; the box counts characters.
  function characterIndex(line, byteColumn) {
    const encoder = new TextEncoder();
    let bytes = 0;
    let index = 0;
    for (const character of line) {
      bytes += encoder.encode(character).length;
      if (bytes >= byteColumn) {
        return index;
      }
      index += character.length;
    }
    return index;
  }

  // The box's text behind it, the faulty lines and characters marked.
  function markFaults(box, faults) {
    const lines = box.text.value.split('\n');
    box.backdrop.textContent = '';
    lines.forEach((line, i) => {
      const fault = faults.find((f) => f.line === i + 1);
      const row = document.createElement('span');
      if (fault === undefined) {
        row.textContent = line;
      } else {
        row.className = 'faultLine';
        row.dataset.line = String(fault.line);
        if (fault.column > 0) {
          const at = characterIndex(line, fault.column);
          const mark = document.createElement('mark');
          mark.dataset.column = String(fault.column);
          mark.textContent = line.slice(at, at + 1);
          row.append(line.slice(0, at), mark, line.slice(at + 1));
        } else {
          row.textContent = line;
        }
      }
      box.backdrop.append(row, i + 1 < lines.length ? '\n' : '');
    });
    box.faultList.textContent = '';
    for (const fault of faults) {
      const item = document.createElement('li');
      item.textContent = fault.text;
      item.addEventListener('click', () => selectFault(box, fault));
      box.faultList.append(item);
    }
  }

  function selectFault(box, fault) {
    const lines = box.text.value.split('\n');
    if (fault.line < 1 || fault.line > lines.length) {
      box.text.focus();
      return;
    }
    let start = 0;
    for (let i = 0; i + 1 < fault.line; ++i) {
      start += lines[i].length + 1;
    }
    const line = lines[fault.line - 1];
    const at = fault.column > 0 ? characterIndex(line, fault.column) : 0;
    const end = fault.column > 0 ? at + 1 : line.length;
    box.text.focus();
    box.text.setSelectionRange(start + at, start + end);
  }

  function startPreview(file) {
    sessionStorage.setItem(openedDataKey, toBase64(file));
    if (introEditor.previewStarts === 0) {
      preview.src = showPage;
    } else {
      preview.contentWindow.location.reload();
    }
    introEditor.previewStarts += 1;
  }

  function offerDownload(file) {
    if (downloadUrl !== null) {
      URL.revokeObjectURL(downloadUrl);
    }
    downloadUrl = URL.createObjectURL(new Blob([file], { type: 'application/octet-stream' }));
    download.href = downloadUrl;
    download.setAttribute('aria-disabled', 'false');
  }

  function fetchBytes(name) {
    return fetch(name).then((response) => {
      if (!response.ok) {
        throw new Error(name + ': HTTP status ' + response.status);
      }
      return response.arrayBuffer();
    }).then((bytes) => new Uint8Array(bytes));
  }

  function loadKitFiles() {
    if (kitFiles === null) {
      const dos = dosProgram === '' ? Promise.resolve(null) : fetchBytes(dosProgram);
      kitFiles = Promise.all([Promise.all(pageFiles.map(fetchBytes)), dos]);
    }
    return kitFiles;
  }

  // The show in test mode up to the screenshot's frame, its last frame.
  function runToScreenshot() {
    return new Promise((resolve, reject) => {
      kitFrame.onload = () => {
        const timer = setInterval(() => {
          const page = kitFrame.contentWindow.introPage;
          if (page && page.problem) {
            clearInterval(timer);
            reject(new Error(page.problem));
          } else if (page && page.ended) {
            clearInterval(timer);
            resolve(page.lastFrame);
          }
        }, 50);
      };
      kitFrame.src = 'index.html?frames=' + screenshotFrame + '&kit=' + introEditor.checks;
    });
  }

  function copyIn(bytes) {
    const pointer = maker._malloc(Math.max(bytes.length, 1));
    maker.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  function zipKit(file, [files, dos], frame) {
    files.forEach((bytes, i) => {
      const name = cString(pageFiles[i]);
      const pointer = copyIn(bytes);
      const refused = maker._addKitPageFile(name, pointer, bytes.length);
      maker._free(pointer);
      maker._free(name);
      if (refused !== 0) {
        throw new Error(maker.UTF8ToString(maker._kitProblem()));
      }
    });
    const pointers = [copyIn(file), dos === null ? 0 : copyIn(dos), copyIn(frame.indices),
      copyIn(frame.palette)];
    try {
      const size = maker._makeKit(pointers[0], file.length, pointers[1], dos === null ? 0 : dos.length,
        pointers[2], pointers[3], frame.width, frame.height, frame.colours);
      if (size === 0) {
        throw new Error(maker.UTF8ToString(maker._kitProblem()));
      }
      const start = maker._madeKit();
      return maker.HEAPU8.slice(start, start + size);
    } finally {
      pointers.filter((pointer) => pointer !== 0).forEach((pointer) => maker._free(pointer));
    }
  }

  // The kit for the file, unless newer texts came clean meanwhile.
  function makeKit(file) {
    introEditor.kitState = 'making';
    kitDownload.setAttribute('aria-disabled', 'true');
    Promise.all([loadKitFiles(), runToScreenshot()]).then(([files, frame]) => {
      if (file !== introEditor.file) {
        return;
      }
      const zip = zipKit(file, files, frame);
      if (kitUrl !== null) {
        URL.revokeObjectURL(kitUrl);
      }
      kitUrl = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
      kitDownload.href = kitUrl;
      kitDownload.setAttribute('aria-disabled', 'false');
      introEditor.kitState = 'ready';
    }).catch((error) => {
      if (file === introEditor.file) {
        introEditor.kitState = 'failed';
        introEditor.kitProblem = error.message;
        status.textContent = 'The release kit cannot be made: ' + error.message;
      }
    });
  }

  function sameBytes(a, b) {
    return a !== null && b !== null && a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  function check() {
    pending = null;
    const result = checkTexts();
    introEditor.checks += 1;
    introEditor.faults = result.faults;
    for (const [name, box] of boxes) {
      markFaults(box, result.faults.filter((fault) => fault.file === name));
    }
    if (result.file === null) {
      introEditor.state = 'faults';
      status.textContent = result.faults.length + (result.faults.length === 1 ? ' fault' : ' faults') +
        ': the show goes on with the last texts that checked clean.';
      return;
    }
    introEditor.state = 'clean';
    status.textContent = 'The show takes these texts (' + result.file.length + ' bytes of show data).';
    if (!sameBytes(result.file, introEditor.file)) {
      introEditor.file = result.file;
      offerDownload(result.file);
      startPreview(result.file);
      makeKit(result.file);
    }
  }

  function scheduleCheck() {
    if (pending !== null) {
      clearTimeout(pending);
    }
    pending = setTimeout(check, pauseMs);
  }

  function followScroll(box) {
    box.backdrop.scrollTop = box.text.scrollTop;
    box.backdrop.scrollLeft = box.text.scrollLeft;
  }

  function fetchText(name) {
    return fetch(name).then((response) => {
      if (!response.ok) {
        throw new Error(name + ': HTTP status ' + response.status);
      }
      return response.text();
    });
  }

  function builtInTexts() {
    return Promise.all(sourceNames.map((name) => fetchText(textsFolder + name)));
  }

  // The texts of the show-data file the page's head names, as the maker
  // writes them back.
  function releaseTexts(name) {
    return fetchBytes(name).then((file) => {
      const pointer = copyIn(file);
      try {
        if (maker._loadTexts(pointer, file.length) !== 0) {
          throw new Error(name + ': ' + maker.UTF8ToString(maker._kitProblem()));
        }
      } finally {
        maker._free(pointer);
      }
      return sourceNames.map((_, i) => maker.UTF8ToString(maker._loadedText(i)));
    });
  }

  function loadTexts() {
    return fetchText('index.html').then((page) => {
      const head = new DOMParser().parseFromString(page, 'text/html');
      const named = head.querySelector('meta[name="intro-show-data"]');
      introEditor.textsFrom = named === null ? 'built-in' : 'release';
      return named === null ? builtInTexts() : releaseTexts(named.content);
    }).then((texts) => {
      sourceNames.forEach((name, i) => { boxes.get(name).text.value = texts[i]; });
    });
  }

  function loadMaker() {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'maker.js';
      script.onload = () => resolve(createMaker({ onAbort: (what) => reject(new Error(what)) }));
      script.onerror = () => reject(new Error('maker.js did not load'));
      document.body.appendChild(script);
    });
  }

  for (const box of boxes.values()) {
    box.text.addEventListener('input', scheduleCheck);
    box.text.addEventListener('scroll', () => followScroll(box));
  }
  loadMaker().then((module) => {
    maker = module;
    return loadTexts();
  }).then(check, (error) => {
    introEditor.state = 'failed';
    status.textContent = 'The editor could not start (' + error.message + '). Open it through a ' +
      'web server, such as scripts/web.sh starts.';
  });
})();
