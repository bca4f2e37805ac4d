#!/usr/bin/python3
"""Which of the show's frames the web page shows at each display refresh,
in Debian's headless Chromium (whose refreshes come at 60 Hz).

Plays the page (sound allowed) for SECONDS after it settles, with the
page keeping, at each requestAnimationFrame, the refresh's time, the clock
heard then and the frame shown. Prints the frames dropped and how many
frames lay between one drop and the next (7 every time is even on 60 Hz),
as the page shows them, and as the rule it had before would have shown
them at the same refreshes: the newest frame due by the clock heard.

Usage: pageFrameSpacing.py PAGE_DIR [--seconds S]
"""
import argparse
import os
import sys
import tempfile
import time

try:
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    sys.exit("pageFrameSpacing.py: needs python3-selenium (Debian's, for /usr/bin/python3)")

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, here)
from frameSpacing import describe  # noqa: E402  (after the path it lives on)
from pageBrowser import browser, serve  # noqa: E402

SETTLE_SECONDS = 3.0
FIELDS = 4  # refresh ms, heard sample, frame number, frame sample


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page_dir")
    parser.add_argument("--seconds", type=float, default=15.0)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page_dir, "show.wasm")):
        sys.exit(f"{args.page_dir}: no show.wasm (build the web preset)")
    server, url = serve(args.page_dir)
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            driver.get(url)
            WebDriverWait(driver, 30, poll_frequency=0.05).until(lambda d: d.execute_script(
                "return window.introPage && introPage.firstFrameShownAt !== null"))
            time.sleep(SETTLE_SECONDS)
            driver.execute_script("introPage.presents = [];")
            time.sleep(args.seconds)
            flat = driver.execute_script("const p = introPage.presents; introPage.presents = null; return p;")
            frames_made = driver.execute_script("return introPage.stats.frames;")
        finally:
            driver.quit()
            server.shutdown()
    rows = [flat[i:i + FIELDS] for i in range(0, len(flat) - FIELDS + 1, FIELDS)]
    shown = [(number, sample) for _, _, number, sample in rows if number > 0]
    if len(shown) < 2 or frames_made < 2:
        sys.exit("the page showed fewer than two frames")
    intervals = [b[0] - a[0] for a, b in zip(rows, rows[1:])]
    print(f"{len(rows)} refreshes in {(rows[-1][0] - rows[0][0]) / 1000:.2f} s,"
          f" {1000 * len(intervals) / sum(intervals):.2f} Hz")
    describe("the page shows", [number for number, _ in shown])
    # A refresh with no new frame holds the one before: a frame shown twice,
    # which a display slower than the show's 70 frames a second never needs.
    held = sum(1 for row in rows[1:] if row[2] == 0)
    print(f"refreshes that showed no new frame (a frame held): {held} of {len(rows) - 1}")
    # The frames' due times go up by a frame's samples from a frame shown.
    first_number, first_sample = shown[0]
    frame_samples = (shown[-1][1] - first_sample) / (shown[-1][0] - first_number)
    before = []
    for _, heard, _, _ in rows:
        newest = first_number + int((heard - first_sample) // frame_samples)
        if newest >= first_number and (not before or newest > before[-1]):
            before.append(newest)
    describe("the newest due at each refresh", before)


if __name__ == "__main__":
    main()
