#!/usr/bin/python3
"""The web page in Debian's Chromium, headless, through chromedriver.

Served from 127.0.0.1, the page must give, in its test mode, the golden
frame hashes and, sample for sample, the recorder's native-rate sound (the
opening's, the rest counted), end that mode early on Esc, and refuse a
frame count that is not one, saying so, without starting; played paced, it must show the board's two
colours and the logo's violet, keep to 70 frames a second, and end on Esc
with the exit message as text, also within a few frames after 600 scan
codes of other keys; with the sound held back by the browser, its start
overlay must show and a click must start the sound; with no sound device
(a resume that never settles), a click must bring the notice that none
answers, and the show go on silent. No request the page makes may fail.

Usage: webPageTest.py PAGE_DIR INTRO_RECORD GOLDEN_HASHES PICTURE_COLOURS_SH
Exits 77 (skipped) when Chromium, chromedriver or Selenium is missing.
"""
import base64
import json
import os
import subprocess
import sys
import time
import urllib.parse

SKIPPED = 77
FRAMES_FOR_HASHES = 1200
# Longer than the opening whose samples the test mode keeps.
FRAMES_FOR_SOUND = 1600
FRAMES_PER_SECOND = 70
WAV_HEADER_BYTES = 44
# How long a paced page runs before it is looked at, and the slack a busy
# machine gets on the frame count (the show may be a few frames ahead).
PACED_SECONDS = 2.0
FRAMES_AHEAD = 8
# How long the page stays behind another tab, and how long it is watched
# afterwards for a race to catch up.
BACKGROUND_SECONDS = 2.0
AFTER_BACKGROUND_SECONDS = 0.5
# 300 taps of A (600 scan codes) before Esc, and the frames the show may
# take after Esc to end: the emulated keyboard holds 17 codes.
TAPS_BEFORE_ESC = 300
FRAMES_TO_END_AFTER_ESC = 35
# The test mode's run that Esc is to end long before its last frame.
TEST_MODE_FRAMES = 1000000
# Frame counts the test mode refuses, and how long the page is watched
# for a show that starts anyway.
BAD_TEST_FRAMES = ("0", "-1", "abc", "1e3", "", "10000000", " 5", "5.0", "0x10")
REFUSED_WATCH_SECONDS = 0.3

try:
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIPPED: python3-selenium is not installed (scripts/test.sh installs it)")
    sys.exit(SKIPPED)

from pageBrowser import Failure, missing_browser, run_checks


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(driver, script, seconds, what):
    try:
        return WebDriverWait(driver, seconds, poll_frequency=0.05).until(
            lambda d: d.execute_script(script))
    except TimeoutException:
        state = driver.execute_script(
            "return window.introPage ? JSON.stringify({sound: introPage.soundState,"
            " frames: introPage.stats.frames, draws: introPage.stats.draws,"
            " visibility: document.visibilityState}) : 'no page'")
        raise Failure(f"timed out after {seconds} s waiting for {what} ({state})") from None


def run_test_mode(driver, url, frames):
    driver.get(f"{url}?frames={frames}")
    wait_for(driver, "return window.introPage && introPage.ended", 120,
             f"the {frames}-frame test run to end")
    return driver.execute_script("return introPage.frameHashes")


def check_hashes(driver, url, golden_file):
    with open(golden_file) as file:
        golden = [line.split()[1] for line in file if line.strip()]
    hashes = run_test_mode(driver, url, FRAMES_FOR_HASHES)
    check(len(hashes) == FRAMES_FOR_HASHES,
          f"the test run gave {len(hashes)} frame hashes, not {FRAMES_FOR_HASHES}")
    for number, (got, want) in enumerate(zip(hashes, golden[:FRAMES_FOR_HASHES]), start=1):
        check(got == want, f"frame {number}: hash {got}, golden {want}")
    print(f"frame hashes: the first {FRAMES_FOR_HASHES} equal the golden file")


def check_sound(driver, url, record, work):
    wav = os.path.join(work, "expected.wav")
    subprocess.run([record, "--frames", str(FRAMES_FOR_SOUND), "--quiet", "--rate", "native",
                    "--wav", wav], check=True, stdout=subprocess.DEVNULL)
    with open(wav, "rb") as file:
        expected = file.read()[WAV_HEADER_BYTES:]
    run_test_mode(driver, url, FRAMES_FOR_SOUND)
    rendered, kept_limit = driver.execute_script(
        "return [introPage.renderedSamples, introPage.keptTestSamples]")
    check(rendered == len(expected) // 2,
          f"the page rendered {rendered} samples, the recorder {len(expected) // 2}")
    got = base64.b64decode(driver.execute_script("return introPage.samplesBase64()"))
    expected = expected[:2 * kept_limit]
    check(len(got) == len(expected),
          f"the page kept {len(got) // 2} samples, not the first {len(expected) // 2}")
    if got != expected:
        first = next(i for i in range(0, len(got), 2) if got[i:i + 2] != expected[i:i + 2])
        raise Failure(f"the sound differs from the recorder's from sample {first // 2}")
    print(f"sound: the {len(got) // 2} samples kept of {rendered} equal the recorder's")


def recorder_exit_text(record):
    return subprocess.run([record, "--frames", "1", "--quiet"], check=True,
                          capture_output=True).stdout.decode("ascii")


def check_test_mode_esc(driver, url, record):
    driver.get(f"{url}?frames={TEST_MODE_FRAMES}")
    wait_for(driver, "return window.introPage && introPage.frameHashes.length > 0", 20,
             "the test run's first frames")
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    wait_for(driver, "return introPage.ended", 10, "Esc to end the test run")
    frames = driver.execute_script("return introPage.frameHashes.length")
    check(frames < TEST_MODE_FRAMES, f"the test run went on to its last frame, {frames}")
    exit_text = driver.execute_script("return introPage.exitText")
    check(exit_text == recorder_exit_text(record),
          f"the test run ended on Esc with {exit_text!r}, not the recorder's exit message")
    print(f"test mode: Esc ends it, after {frames} of {TEST_MODE_FRAMES} frames")


# Each console.error's text, kept for the test to read.
KEEP_CONSOLE_ERRORS = """
window.consoleErrors = [];
const pageConsoleError = console.error;
console.error = (...args) => { window.consoleErrors.push(args.join(' ')); pageConsoleError(...args); };
"""


def check_refused_test_frames(driver, url, server):
    keeper = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": KEEP_CONSOLE_ERRORS})
    try:
        for value in BAD_TEST_FRAMES:
            del server.requests[:]
            driver.get(f"{url}?frames={urllib.parse.quote(value)}")
            wait_for(driver, "return window.introPage && introPage.problem !== null", 10,
                     f"frames={value!r} to be refused")
            time.sleep(REFUSED_WATCH_SECONDS)
            problem, shown, errors, frames = driver.execute_script(
                "return [introPage.problem, document.getElementById('exitText').innerText,"
                " window.consoleErrors, introPage.stats.frames]")
            named = f"frames={json.dumps(value)}"
            check(named in problem, f"frames={value!r}: the page says {problem!r}")
            check(problem in shown, f"frames={value!r}: the page shows {shown!r}, not the problem")
            check(problem in errors, f"frames={value!r}: the console has {errors!r}")
            check(frames == 0, f"frames={value!r}: the show ran {frames} frames")
            loaded = [path for path, _ in server.requests if path.startswith("/show.")]
            check(not loaded, f"frames={value!r}: the page loaded {loaded}")
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", keeper)
    print(f"test mode: {len(BAD_TEST_FRAMES)} bad frame counts refused, named, none started")


def check_no_failed_request(server):
    failed = [(path, code) for path, code in server.requests if code >= 400]
    check(not failed, f"requests that failed: {failed}")
    print("requests: none failed")


def frames_over(driver, seconds):
    """The frames the show presents in about `seconds`, and the seconds."""
    start = driver.execute_script("return [introPage.stats.frames, performance.now()]")
    time.sleep(seconds)
    end = driver.execute_script("return [introPage.stats.frames, performance.now()]")
    return end[0] - start[0], (end[1] - start[1]) / 1000


def check_pace(driver, seconds, what):
    frames, seconds = frames_over(driver, seconds)
    check(frames <= seconds * FRAMES_PER_SECOND + FRAMES_AHEAD,
          f"{what}: {frames} frames in {seconds:.2f} s, faster than {FRAMES_PER_SECOND} a second")
    check(frames >= seconds * FRAMES_PER_SECOND / 2,
          f"{what}: only {frames} frames in {seconds:.2f} s")
    print(f"{what}: {frames} frames in {seconds:.2f} s")


def check_background_tab(driver, what):
    """With another tab in front the page goes on without piling up
    frames, and back in front it goes on from where it is, at 70 frames a
    second, not racing through the frames it missed."""
    page = driver.current_window_handle
    driver.switch_to.new_window("tab")
    time.sleep(BACKGROUND_SECONDS)
    driver.close()
    driver.switch_to.window(page)
    driver.execute_cdp_cmd("Page.bringToFront", {})
    frames, seconds = frames_over(driver, AFTER_BACKGROUND_SECONDS)
    check(frames <= seconds * FRAMES_PER_SECOND + FRAMES_AHEAD,
          f"{what}: {frames} frames in the {seconds:.2f} s back in front: it raced to catch up")
    print(f"{what}: {frames} frames in the {seconds:.2f} s after {BACKGROUND_SECONDS} s behind"
          " another tab")


def check_fullscreen(driver):
    screen = driver.find_element(By.ID, "screen")
    ActionChains(driver).double_click(screen).perform()
    wait_for(driver, "return document.fullscreenElement !== null", 5,
             "a double click to go fullscreen")
    ActionChains(driver).send_keys(Keys.F11).perform()
    wait_for(driver, "return document.fullscreenElement === null", 5,
             "F11 to leave fullscreen")
    print("fullscreen: a double click enters it, F11 leaves it")


def check_paced_page(driver, url, record, colours_script, work):
    driver.get(url)
    wait_for(driver, "return window.introPage && introPage.firstFrameShownAt !== null", 20,
             "the first frame")
    check_pace(driver, PACED_SECONDS, "paced by the sound")
    state = driver.execute_script(
        "return [introPage.soundState, document.getElementById('startSound').hidden]")
    check(state[0] == "running", f"the sound is {state[0]} where autoplay is allowed")
    check(state[1], "the start overlay shows though the sound runs")
    check_fullscreen(driver)
    check_background_tab(driver, "paced by the sound")

    shot = os.path.join(work, "paced.png")
    driver.save_screenshot(shot)
    found = subprocess.run(
        ["bash", "-c", 'source "$1"; showsBoardAndLogo "$2" 2', "-", colours_script, shot],
        capture_output=True, text=True)
    check(found.returncode == 0, "the paced page's picture: " + found.stdout.strip())
    print("picture: " + found.stdout.strip())

    expected_exit = recorder_exit_text(record)
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    wait_for(driver, "return introPage.ended", 10, "the show to end on Esc")
    exit_text = driver.execute_script("return introPage.exitText")
    check(exit_text == expected_exit,
          f"the show printed {exit_text!r}, the recorder {expected_exit!r}")
    shown = driver.find_element(By.ID, "exitText")
    first_line = expected_exit.splitlines()[0]
    check(shown.is_displayed() and first_line in shown.text,
          f"the page shows {shown.text!r}, not the exit message")
    check(not driver.find_element(By.ID, "screen").is_displayed(),
          "the picture still shows after the exit")
    print("Esc: the exit message shows in the page")


def check_esc_after_many_keys(driver, url):
    driver.get(url)
    wait_for(driver, "return window.introPage && introPage.firstFrameShownAt !== null", 20,
             "the first frame")
    ActionChains(driver).send_keys("a" * TAPS_BEFORE_ESC).perform()
    before = driver.execute_script("return introPage.stats.frames")
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    wait_for(driver, "return introPage.ended", 10, "the show to end on Esc after other keys")
    frames = driver.execute_script("return introPage.stats.frames") - before
    check(frames <= FRAMES_TO_END_AFTER_ESC,
          f"after {2 * TAPS_BEFORE_ESC} scan codes, the show took {frames} frames to end on Esc")
    print(f"Esc after {2 * TAPS_BEFORE_ESC} scan codes: the show ends {frames} frames on")


# Chromium's autoplay policy lets a fresh headless profile start the sound
# now and then, so the test holds it back as such a browser does: each new
# AudioContext is suspended until the page resumes it after a click.
HOLD_SOUND_BACK = """
const BrowserAudioContext = window.AudioContext;
window.AudioContext = class extends BrowserAudioContext {
  constructor(options) { super(options); this.suspend(); }
};
"""


def open_suspended(driver, url, script, what):
    """The page with SCRIPT run first in every new document, once its
    picture runs with the sound suspended."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    driver.get(url)
    wait_for(driver, "return window.introPage && introPage.soundState === 'suspended'"
             " && introPage.firstFrameShownAt !== null", 20,
             f"the picture to run with {what}")


def check_held_sound(driver, url):
    open_suspended(driver, url, HOLD_SOUND_BACK, "the sound held back")
    overlay = driver.find_element(By.ID, "startSound")
    check(overlay.is_displayed(), "no start overlay while the sound is held back")
    check_pace(driver, PACED_SECONDS, "silent, paced by the wall clock")
    check_background_tab(driver, "silent, paced by the wall clock")
    ActionChains(driver).click(overlay).perform()
    wait_for(driver, "return introPage.soundState === 'running' && introPage.playedSamples() > 0",
             10, "the click to start the sound")
    check(not overlay.is_displayed(), "the start overlay stays after the sound started")
    print("held sound: the overlay shows, and a click starts the sound")


# No sound device: the context stays suspended, and a resume never settles.
NO_SOUND_DEVICE = """
AudioContext.prototype.resume = function () { return new Promise(() => {}); };
"""


def check_no_sound_device(driver, url):
    """After check_held_sound, whose script still holds each context back."""
    open_suspended(driver, url, NO_SOUND_DEVICE, "no sound device")
    ActionChains(driver).click(driver.find_element(By.ID, "startSound")).perform()
    wait_for(driver, "return introPage.soundState === 'no device'", 10,
             "the page to find that no sound device answers")
    check(driver.find_element(By.ID, "noSoundDevice").is_displayed(),
          "no notice that no sound device answers")
    check(not driver.find_element(By.ID, "startSound").is_displayed(),
          "the page still asks for a click with no sound device")
    check_pace(driver, PACED_SECONDS, "no sound device, paced by the wall clock")
    print("no sound device: a click brings the notice, and the show goes on silent")


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    page, record, golden, colours = sys.argv[1:]
    if missing_browser() is not None:
        print(missing_browser())
        return SKIPPED

    def checks(open_browser, server, root, work):
        url = root + "index.html"
        driver = open_browser("allowed", sound_allowed=True)
        check_hashes(driver, url, golden)
        check_sound(driver, url, record, work)
        check_test_mode_esc(driver, url, record)
        check_no_failed_request(server)
        check_refused_test_frames(driver, url, server)
        check_paced_page(driver, url, record, colours, work)
        check_esc_after_many_keys(driver, url)
        driver = open_browser("held", sound_allowed=False)
        check_held_sound(driver, url)
        check_no_sound_device(driver, url)

    return run_checks(page, "webPageTest.", checks)


if __name__ == "__main__":
    sys.exit(main())
