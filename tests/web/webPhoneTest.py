#!/usr/bin/python3
"""The web page on a phone, and the viewer's keys, in Debian's Chromium.

With touch emulated at 390 x 844 and at 844 x 390 (the sound held back, as
a phone's browser holds it): the start note says "tap" and fits the
screen; the picture fills the width (or the height) at 4:3, sharply; a tap
starts the sound, with the silent <audio> iPhones need playing; the bar's
buttons work: mute silences the output, pause stops the frame count and
lets the wake lock go (asked again on play and on return to the tab),
fullscreen fills the screen (where there is no Fullscreen API the page
fills the window and offers no button), and end shows the exit message; the bar hides a few
seconds after the last touch. At a desktop size: F1 shows the help, S
steps through the views, and F12 and Shift+F12 save the paused frame at
320 x 200 and, every pixel 5 x 6, at 1600 x 1200. No console error, no
failed request, no request for an icon.

Usage: webPhoneTest.py PAGE_DIR INTRO_RECORD
Exits 77 (skipped) when Chromium, chromedriver or Selenium is missing.
"""
import os
import subprocess
import sys
import time

from webPageTest import (HOLD_SOUND_BACK, KEEP_CONSOLE_ERRORS, SKIPPED, Failure, check,
                         check_no_failed_request, recorder_exit_text, wait_for)
from pageBrowser import missing_browser, run_checks

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

PHONE_SCALE = 3  # device pixels a CSS pixel, as on most phones
FINGER_PX = 44
DESKTOP = (1280, 1000)
CONTROLS_HIDE_SECONDS = 6
PAUSE_WATCH_SECONDS = 1.0
MUTE_WATCH_SECONDS = 0.5
# The longest stretch of the opening with no sound at all.
SOUND_WAIT_SECONDS = 10

# What the tests watch, set up before the page's script runs: console
# errors, the output (every connection to the speakers also feeds an
# analyser), the media elements played, and a wake lock that records its
# requests and releases.
WATCHERS = KEEP_CONSOLE_ERRORS + """
window.addEventListener('error', (event) => window.consoleErrors.push(String(event.message)));
const connectNode = AudioNode.prototype.connect;
AudioNode.prototype.connect = function (target, ...rest) {
  if (target instanceof AudioDestinationNode) {
    window.outputTap = new AnalyserNode(target.context, { fftSize: 2048 });
    connectNode.call(this, window.outputTap);
  }
  return connectNode.call(this, target, ...rest);
};
window.outputLevel = () => {
  const samples = new Float32Array(window.outputTap.fftSize);
  window.outputTap.getFloatTimeDomainData(samples);
  return samples.reduce((most, s) => Math.max(most, Math.abs(s)), 0);
};
window.mediaPlayed = [];
HTMLMediaElement.prototype.play = function () {
  window.mediaPlayed.push({ src: this.src.slice(0, 22), loop: this.loop });
  return Promise.resolve();
};
// As WebKit grants it: only in a user's gesture.
window.wakeLocks = { requests: 0, held: 0 };
Object.defineProperty(navigator, 'wakeLock', { value: { request: () => {
  window.wakeLocks.requests += 1;
  if (!navigator.userActivation.isActive) {
    return Promise.reject(new DOMException('not in a gesture', 'NotAllowedError'));
  }
  window.wakeLocks.held += 1;
  return Promise.resolve({ release: () => { window.wakeLocks.held -= 1; return Promise.resolve(); } });
} } });
"""
# As iPhones' Safari has it: no Fullscreen API for a page at all.
NO_FULLSCREEN_API = """
Object.defineProperty(Element.prototype, 'requestFullscreen', { value: undefined });
Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => undefined });
Object.defineProperty(Document.prototype, 'fullscreenElement', { get: () => undefined });
"""


def rect(driver, element_id):
    return driver.execute_script(
        f"const r = document.getElementById('{element_id}').getBoundingClientRect();"
        " return {x: r.x, y: r.y, w: r.width, h: r.height, right: r.right,"
        " shown: r.width > 0, iw: innerWidth, ih: innerHeight}")


def touch(driver, x, y):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                           {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def tap(driver, element_id):
    """A finger on the element, after one in the corner to bring the bar up."""
    box = rect(driver, element_id)
    if not box["shown"]:
        touch(driver, 2, 2)
        box = rect(driver, element_id)
    check(box["shown"], f"#{element_id} is not on screen to tap")
    touch(driver, box["x"] + box["w"] / 2, box["y"] + box["h"] / 2)


def check_fills(driver, what):
    """The picture fills the width (tall screen) or the height (wide) at 4:3, sharply."""
    box = rect(driver, "screen")
    slack = 1 / PHONE_SCALE + 0.01
    if box["iw"] * 3 <= box["ih"] * 4:
        check(abs(box["w"] - box["iw"]) <= slack, f"{what}: the picture is {box['w']} wide"
              f" in {box['iw']}")
    else:
        check(abs(box["h"] - box["ih"]) <= slack, f"{what}: the picture is {box['h']} tall"
              f" in {box['ih']}")
    check(abs(box["w"] * 3 - box["h"] * 4) <= 4 * slack,
          f"{what}: the picture is {box['w']} x {box['h']}, not 4:3")
    rendering = driver.execute_script(
        "return getComputedStyle(document.getElementById('screen')).imageRendering")
    check(rendering == "pixelated", f"{what}: the picture is scaled {rendering!r}, not sharply")


def frames_during(driver, seconds):
    before = driver.execute_script("return introPage.stats.frames")
    time.sleep(seconds)
    return driver.execute_script("return introPage.stats.frames") - before


def check_sound_and_mute(driver, size):
    wait_for(driver, "return outputLevel() > 0", SOUND_WAIT_SECONDS, f"{size}: sound out")
    tap(driver, "muteButton")
    time.sleep(0.1)  # the analyser's window, some 40 ms, moves past the unmuted sound
    loudest = 0
    for _ in range(int(MUTE_WATCH_SECONDS / 0.05)):
        loudest = max(loudest, driver.execute_script("return outputLevel()"))
        time.sleep(0.05)
    check(loudest == 0, f"{size}: muted, the output still reaches {loudest}")
    tap(driver, "muteButton")
    wait_for(driver, "return outputLevel() > 0", SOUND_WAIT_SECONDS, f"{size}: sound back")
    print(f"{size}: mute silences the output, and the sound comes back")


def check_pause(driver, size):
    check(driver.execute_script("return wakeLocks.held") == 1,
          f"{size}: no wake lock held while the show plays")
    tap(driver, "pauseButton")
    time.sleep(0.3)  # the frames already asked for
    frames = frames_during(driver, PAUSE_WATCH_SECONDS)
    check(frames == 0, f"{size}: paused, the show went on {frames} frames")
    check(driver.execute_script("return wakeLocks.held") == 0,
          f"{size}: paused, the wake lock is still held")
    tap(driver, "pauseButton")
    frames = frames_during(driver, PAUSE_WATCH_SECONDS)
    check(frames > 0, f"{size}: the show did not go on after the pause")
    check(driver.execute_script("return wakeLocks.held") == 1,
          f"{size}: playing again, no wake lock")
    page = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.close()
    driver.switch_to.window(page)
    driver.execute_cdp_cmd("Page.bringToFront", {})
    # Back in front the lock is asked for again; refused outside a gesture,
    # the next tap takes it.
    wait_for(driver, "return wakeLocks.requests >= 3", 5,
             f"{size}: the wake lock asked for again back in front")
    tap(driver, "screen")
    wait_for(driver, "return wakeLocks.held >= 1", 5,
             f"{size}: the wake lock taken again on a tap")
    print(f"{size}: pause stops the frames ({frames} in {PAUSE_WATCH_SECONDS} s after it),"
          " the wake lock goes with it and comes back")


def check_fullscreen(driver, size, api):
    if not api:
        # The page fills the visible window already: no button to offer.
        check(driver.execute_script("return document.getElementById('fullscreenButton').hidden"),
              f"{size}: a fullscreen button with no Fullscreen API")
        check_fills(driver, f"{size}, without the Fullscreen API")
        print(f"{size}: without the Fullscreen API the page fills the window, no button")
        return
    tap(driver, "fullscreenButton")
    wait_for(driver, "return document.fullscreenElement !== null", 5,
             f"{size}: the button to go fullscreen")
    wait_for(driver, "return document.getElementById('fullscreenButton')"
             ".getAttribute('aria-pressed') === 'true'", 5,
             f"{size}: the fullscreen button to show it is pressed")
    check_fills(driver, f"{size}, fullscreen")
    tap(driver, "fullscreenButton")
    wait_for(driver, "return document.getElementById('fullscreenButton')"
             ".getAttribute('aria-pressed') === 'false'", 5,
             f"{size}: the fullscreen button to show it is let go")
    print(f"{size}: fullscreen (the API) fills the screen at 4:3")


def check_phone(driver, url, record, server, width, height, api):
    size = f"{width} x {height}"
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": PHONE_SCALE, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                           {"enabled": True, "maxTouchPoints": 5})
    scripts = [HOLD_SOUND_BACK, WATCHERS] + ([] if api else [NO_FULLSCREEN_API])
    keepers = [driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": s})
               for s in scripts]
    del server.requests[:]
    try:
        driver.get(url)
        wait_for(driver, "return window.introPage && introPage.soundState === 'suspended'"
                 " && introPage.firstFrameShownAt !== null", 20, f"{size}: the silent picture")
        note = driver.execute_script("return document.getElementById('startSound').innerText")
        check("tap" in note and "click" not in note, f"{size}: the start note says {note!r}")
        box = rect(driver, "startSound")
        check(box["shown"] and box["x"] >= 0 and box["right"] <= box["iw"],
              f"{size}: the start note runs from {box['x']} to {box['right']} of {box['iw']}")
        check_fills(driver, size)

        tap(driver, "startSound")
        wait_for(driver, "return introPage.soundState === 'running'"
                 " && introPage.playedSamples() > 0", 10, f"{size}: a tap to start the sound")
        played = driver.execute_script("return mediaPlayed")
        check(played == [{"src": "data:audio/wav;base64,", "loop": True}],
              f"{size}: the silent media played: {played}")
        for button in ("pauseButton", "muteButton", "endButton") + (("fullscreenButton",) if api else ()):
            box = rect(driver, button)
            check(box["w"] >= FINGER_PX and box["h"] >= FINGER_PX,
                  f"{size}: #{button} is {box['w']} x {box['h']}, small for a finger")
        check_sound_and_mute(driver, size)
        check_pause(driver, size)
        check_fullscreen(driver, size, api)
        wait_for(driver, "return document.getElementById('controls').hidden",
                 CONTROLS_HIDE_SECONDS, f"{size}: the control bar to hide")

        tap(driver, "endButton")
        wait_for(driver, "return introPage.ended", 10, f"{size}: the end button")
        shown = driver.execute_script("return document.getElementById('exitText').innerText")
        first_line = recorder_exit_text(record).splitlines()[0]
        check(first_line in shown, f"{size}: the end shows {shown!r}, not the exit message")
        errors = driver.execute_script("return consoleErrors")
        check(not errors, f"{size}: console errors: {errors}")
        check_no_failed_request(server)
        icons = [path for path, _ in server.requests if "icon" in path]
        check(not icons, f"{size}: the page asked for {icons}")
        print(f"{size}: the end button shows the exit message; no console error")
    finally:
        for keeper in keepers:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", keeper)
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def rgb_pixels(png):
    """The picture's size and its pixels as RGB bytes, by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True,
                          capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True,
                            capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def wait_for_file(folder, name):
    path = os.path.join(folder, name)
    for _ in range(100):
        if os.path.isfile(path):
            return path
        time.sleep(0.05)
    raise Failure(f"no download {name} in {os.listdir(folder)}")


def check_keys(driver, url, downloads):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": DESKTOP[0], "height": DESKTOP[1], "deviceScaleFactor": 1, "mobile": False})
    driver.get(url)
    wait_for(driver, "return window.introPage && introPage.firstFrameShownAt !== null", 20,
             "the first frame")
    keys = ActionChains(driver)
    keys.send_keys(Keys.F1).perform()
    help_text = driver.execute_script("return document.getElementById('help').innerText")
    check("Shift+F12" in help_text and "view" in help_text, f"F1 shows {help_text!r}")
    # Headless Chromium refreshes at 60 Hz, which the page learns from its first refreshes.
    wait_for(driver, "return document.getElementById('help').innerText"
             ".includes('display 60 Hz: 1 frame in 7 dropped')", 5,
             "F1 to say the display's rate")
    keys.send_keys(Keys.F1).perform()
    check(driver.execute_script("return document.getElementById('help').hidden"),
          "a second F1 leaves the help up")

    # The 1280 x 1000 window: 4 x 5 a pixel (5:6 as near as whole factors
    # come), then 4 x 4, then the 4:3 fit.
    sizes = []
    for _ in range(3):
        keys.send_keys("s").perform()
        box = rect(driver, "screen")
        sizes.append((round(box["w"]), round(box["h"])))
    check(sizes == [(1280, 1000), (1280, 800), (1280, 960)], f"S gives the views {sizes}")

    keys.send_keys("p").perform()
    time.sleep(0.3)
    keys.send_keys(Keys.F12).perform()
    small = wait_for_file(downloads, "screenshot-320x200.png")
    keys.key_down(Keys.SHIFT).send_keys(Keys.F12).key_up(Keys.SHIFT).perform()
    large = wait_for_file(downloads, "screenshot-1600x1200.png")
    time.sleep(0.2)  # the download's last bytes
    width, height, frame = rgb_pixels(small)
    check((width, height) == (320, 200), f"F12 saved {width} x {height}")
    check(len(set(frame[i:i + 3] for i in range(0, len(frame), 3))) > 8,
          "F12 saved a picture of few colours: not the show's frame")
    width, height, scaled = rgb_pixels(large)
    check((width, height) == (1600, 1200), f"Shift+F12 saved {width} x {height}")
    for y in range(height):
        for x in range(0, width, 37):
            at, source = 3 * (y * width + x), 3 * (y // 6 * 320 + x // 5)
            check(scaled[at:at + 3] == frame[source:source + 3],
                  f"Shift+F12's pixel {x},{y} is not the frame's {x // 5},{y // 6}")
    print("keys: F1 shows the help, S steps the views, F12 and Shift+F12 save the paused"
          " frame at 320 x 200 and, 5 x 6 a pixel, 1600 x 1200")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    page, record = sys.argv[1:]
    if missing_browser() is not None:
        print(missing_browser())
        return SKIPPED

    def checks(open_browser, server, root, work):
        url = root + "index.html"
        driver = open_browser("phone", sound_allowed=False)
        check_phone(driver, url, record, server, 390, 844, api=True)
        check_phone(driver, url, record, server, 844, 390, api=False)
        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        check_keys(driver, url, downloads)

    return run_checks(page, "webPhoneTest.", checks)


if __name__ == "__main__":
    sys.exit(main())
