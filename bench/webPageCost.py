#!/usr/bin/python3
"""What the web page costs, measured in Debian's Chromium (headless).

Prints: the page's weight compressed with gzip; the time from the page's
load event to its first frame on the canvas; milliseconds per frame for
composing (the show, the player, the chip and the picture's conversion, in
WebAssembly) and for drawing (the canvas), unpaced and over paced play;
and the processor time of all of Chromium's processes over SECONDS of
paced play, as a share of one core. With --js-dos, the same share for the
DOS build (INTRO.EXE) in the js-dos player (DOSBox in the page), for the
comparison archives make. With --floor, the same share for a bare page that
only puts a 320 x 200 picture on a canvas 70 times a second, shown at 4:3
as ours is, beside an audio worklet at the chip's 49716 Hz: what any page
showing such a show costs the browser.

Nothing is fetched: the js-dos package must be on the disk already (the
folder holding its dist/, e.g. from `npm install js-dos` in a scratch
folder), and the player is kept from the network.

Usage: webPageCost.py PAGE_DIR [--seconds S] [--window W,H] [--floor]
                       [--js-dos DIR --intro-exe FILE]
"""
import argparse
import gzip
import os
import re
import shutil
import sys
import tempfile
import time

try:
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    sys.exit("webPageCost.py: needs python3-selenium (Debian's, for /usr/bin/python3)")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from pageBrowser import browser, serve  # noqa: E402  (after the path it lives on)

UNPACED_FRAMES = 3500  # a whole pass of the song
SETTLE_SECONDS = 3.0  # after start, before the paced measurement
PAGE_FILES = ("index.html", "page.js", "show.js", "show.wasm")
THREADS_SHOWN = 5
# DOSBox's fixed cycles of the tests' DOSBox runs: a 486DX-33-class
# machine, where the DOS build holds 70 frames a second (README, "The DOS build").
DOSBOX_CYCLES = 11400
JS_DOS_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="js-dos.css">
<script src="js-dos.js"></script></head>
<body style="margin:0"><div id="dos" style="width:100vw;height:100vh"></div>
<script>
window.dosEvents = [];
fetch("INTRO.EXE").then((r) => r.arrayBuffer()).then((program) => {
  Dos(document.getElementById("dos"), {
    dosboxConf: `[dosbox]
machine=vgaonly
memsize=16
[cpu]
core=normal
cputype=auto
cycles=fixed %d
[sblaster]
sbtype=none
oplmode=opl2
[speaker]
pcspeaker=false
[autoexec]
mount c .
c:
INTRO.EXE
`,
    initFs: [{ path: "INTRO.EXE", contents: new Uint8Array(program) }],
    pathPrefix: "emulators/", autoStart: true, noCloud: true, kiosk: true,
    onEvent: (event) => window.dosEvents.push(event),
  });
});
</script></body></html>
""" % DOSBOX_CYCLES
# The floor: a fresh picture every 70th of a second, drawn at the display
# refresh after it falls due, and a worklet playing silence at 49716 Hz
# (started without a click: the browser runs with autoplay allowed).
FLOOR_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
canvas { position: fixed; image-rendering: pixelated; }
</style></head><body><canvas width="320" height="200"></canvas><script>
const canvas = document.querySelector("canvas");
const fit = () => {
  const w = Math.min(innerWidth, Math.floor(innerHeight * 4 / 3)), h = Math.floor(w * 3 / 4);
  Object.assign(canvas.style, { left: (innerWidth - w) / 2 + "px", top: (innerHeight - h) / 2 + "px",
                                width: w + "px", height: h + "px" });
};
fit();
const context = canvas.getContext("2d", { alpha: false });
const image = new ImageData(320, 200);
const pixels = new Uint32Array(image.data.buffer);
let shown = -1;
window.floorDraws = 0;
const start = performance.now();
function draw(now) {
  const frame = Math.floor((now - start) * 70 / 1000);
  if (frame !== shown) {
    shown = frame;
    pixels.fill(0xff000000 | (frame * 2654435761) >>> 8);
    context.putImageData(image, 0, 0);
    window.floorDraws += 1;
  }
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
const audio = new AudioContext({ sampleRate: 49716 });
const worklet = `registerProcessor("silence", class extends AudioWorkletProcessor {
  process(inputs, outputs) { outputs[0][0].fill(0); return true; } });`;
audio.audioWorklet.addModule(URL.createObjectURL(new Blob([worklet], { type: "text/javascript" })))
  .then(() => { new AudioWorkletNode(audio, "silence").connect(audio.destination);
                window.floorSound = audio.state; });
</script></body></html>
"""


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as file:
                    fields = file.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def thread_ticks(pids):
    """Each thread's user and system time in clock ticks, by (pid, tid, name)."""
    ticks = {}
    for pid in pids:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/stat") as file:
                    stat = file.read()
            except OSError:
                continue
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat.rsplit(")", 1)[1].split()
            ticks[(pid, tid, name)] = int(fields[11]) + int(fields[12])
    return ticks


def core_share(driver, seconds):
    """Chromium's processor time over `seconds` of the page, as a share of
    one core, in all and by thread name (the busiest first)."""
    browser_pid = driver.service.process.pid
    before, start = thread_ticks(descendants(browser_pid)), time.monotonic()
    time.sleep(seconds)
    after = thread_ticks(descendants(browser_pid))
    elapsed = time.monotonic() - start
    per_core = 1 / (os.sysconf("SC_CLK_TCK") * elapsed)
    by_name = {}
    for key, ticks in after.items():
        by_name[key[2]] = by_name.get(key[2], 0) + (ticks - before.get(key, 0)) * per_core
    busiest = sorted(by_name.items(), key=lambda item: -item[1])
    return sum(by_name.values()), busiest


def print_share(what, share, busiest, seconds):
    threads = ", ".join(f"{name} {part * 100:.1f} %" for name, part in busiest[:THREADS_SHOWN])
    print(f"CPU, {what}: {share * 100:.1f} % of a core over {seconds:.0f} s ({threads})")


def wait_for(driver, script, seconds):
    return WebDriverWait(driver, seconds, poll_frequency=0.02).until(
        lambda d: d.execute_script(script))


def page_weight(page):
    total = 0
    for name in PAGE_FILES:
        with open(os.path.join(page, name), "rb") as file:
            size = len(gzip.compress(file.read(), compresslevel=9))
        print(f"  {name:<11} {size:>7} bytes gzipped")
        total += size
    print(f"page weight: {total} bytes ({total / 1024:.1f} KiB) with gzip -9")


def measure_page(driver, url, seconds):
    driver.get(f"{url}index.html?frames={UNPACED_FRAMES}")
    start = time.monotonic()
    wait_for(driver, "return window.introPage && introPage.ended", 300)
    stats = driver.execute_script("return introPage.stats")
    print(f"unpaced, {UNPACED_FRAMES} frames: {stats['workMs'] / stats['frames']:.3f} ms a frame"
          f" composing, in {time.monotonic() - start:.1f} s in all")

    driver.get(f"{url}index.html")
    wait_for(driver, "return window.introPage && introPage.firstFrameShownAt !== null", 30)
    first = driver.execute_script(
        "return introPage.firstFrameShownAt -"
        " performance.getEntriesByType('navigation')[0].loadEventStart")
    print(f"first frame: {first:.0f} ms after the load event")
    time.sleep(SETTLE_SECONDS)
    before = driver.execute_script("return Object.assign({}, introPage.stats)")
    share, busiest = core_share(driver, seconds)
    after = driver.execute_script("return [introPage.stats, introPage.soundState]")
    stats, sound = after
    frames = stats["frames"] - before["frames"]
    draws = stats["draws"] - before["draws"]
    print(f"paced, {seconds:.0f} s with sound {sound}: {frames} frames;"
          f" {(stats['workMs'] - before['workMs']) / frames:.3f} ms a frame composing,"
          f" {(stats['drawMs'] - before['drawMs']) / max(draws, 1):.3f} ms a draw ({draws} draws)")
    print_share("our page, paced", share, busiest, seconds)
    return share


def measure_js_dos(driver, js_dos, intro_exe, seconds, work):
    folder = os.path.join(work, "js-dos")
    os.makedirs(folder)
    dist = os.path.join(js_dos, "dist")
    for name in ("js-dos.js", "js-dos.css"):
        shutil.copy(os.path.join(dist, name), folder)
    shutil.copytree(os.path.join(dist, "emulators"), os.path.join(folder, "emulators"))
    shutil.copy(intro_exe, os.path.join(folder, "INTRO.EXE"))
    with open(os.path.join(folder, "index.html"), "w") as file:
        file.write(JS_DOS_PAGE)
    share, busiest = settled_share(driver, folder, "return window.dosEvents.includes('ci-ready')",
                                   60, seconds)
    print_share(f"INTRO.EXE in js-dos (DOSBox, cycles {DOSBOX_CYCLES})", share, busiest, seconds)
    return share


def settled_share(driver, folder, ready, ready_seconds, seconds):
    """The core share of FOLDER's index.html, served, once READY holds and
    the page has settled."""
    server, url = serve(folder)
    try:
        driver.get(url + "index.html")
        wait_for(driver, ready, ready_seconds)
        time.sleep(SETTLE_SECONDS)
        return core_share(driver, seconds)
    finally:
        server.shutdown()


def measure_floor(driver, seconds, work):
    folder = os.path.join(work, "floor")
    os.makedirs(folder)
    with open(os.path.join(folder, "index.html"), "w") as file:
        file.write(FLOOR_PAGE)
    share, busiest = settled_share(driver, folder, "return window.floorSound !== undefined", 30,
                                   seconds)
    rate, sound = driver.execute_script(
        "return [floorDraws * 1000 / (performance.now() - start), floorSound]")
    print_share(f"the bare-canvas floor ({rate:.0f} draws a second, sound {sound})", share, busiest,
                seconds)
    return share


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("page", help="the web page's folder (build/web/host/web/page)")
    parser.add_argument("--seconds", type=float, default=20.0,
                        help="paced play measured, in seconds (20)")
    parser.add_argument("--window", default="1280,1000",
                        help="Chromium's window size, W,H (1280,1000)")
    parser.add_argument("--floor", action="store_true",
                        help="also measure a bare page: a 320 x 200 canvas 70 times a second"
                        " and an audio worklet at 49716 Hz")
    parser.add_argument("--js-dos", help="the js-dos package's folder, holding dist/")
    parser.add_argument("--intro-exe", help="INTRO.EXE of the DOS build, for --js-dos")
    args = parser.parse_args()
    if args.js_dos and not args.intro_exe:
        parser.error("--js-dos needs --intro-exe")
    if not re.fullmatch(r"[1-9][0-9]{1,4},[1-9][0-9]{1,4}", args.window):
        parser.error(f"--window takes W,H in pixels, not {args.window!r}")
    if args.seconds <= 0:
        parser.error("--seconds must be above 0")
    for program in ("chromium", "chromedriver"):
        if shutil.which(program) is None:
            sys.exit(f"webPageCost.py: needs {program}")
    missing = [name for name in PAGE_FILES if not os.path.isfile(os.path.join(args.page, name))]
    if missing:
        sys.exit(f"webPageCost.py: {args.page} lacks {', '.join(missing)}: build the web preset")

    page_weight(args.page)
    work = tempfile.mkdtemp(prefix="webPageCost.")
    server, url = serve(args.page)
    try:
        driver = browser(os.path.join(work, "profile-ours"), args.window)
        try:
            ours = measure_page(driver, url, args.seconds)
        finally:
            driver.quit()
        if args.floor:
            driver = browser(os.path.join(work, "profile-floor"), args.window)
            try:
                floor = measure_floor(driver, args.seconds, work)
            finally:
                driver.quit()
            print(f"our page costs {(ours - floor) * 100:.1f} % of a core above the floor")
        if args.js_dos:
            driver = browser(os.path.join(work, "profile-js-dos"), args.window)
            try:
                theirs = measure_js_dos(driver, args.js_dos, args.intro_exe, args.seconds, work)
            finally:
                driver.quit()
            print(f"js-dos costs {theirs / ours:.1f} times as much processor time")
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
