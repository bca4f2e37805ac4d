"""The web page's folder on a local server, and Debian's Chromium to open it.

Shared by the page's tests (webPageTest.py, webPhoneTest.py,
webEditorTest.py) and its cost measurement (bench/webPageCost.py). Needs python3-selenium; the callers check for it.
"""
import functools
import http.server
import os
import shutil
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Failure(Exception):
    """A check of a page test that did not hold."""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Logs nothing, but keeps each request's path and status in the
    server's `requests` for a test to read."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_request(self, code="-", size="-"):
        self.server.requests.append((self.path, int(code)))

    def log_message(self, *args):
        pass


def serve(directory):
    """A static file server on 127.0.0.1, on a free port, in a thread, and its URL."""
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.requests = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def missing_browser():
    """The SKIPPED line of a test when Chromium or chromedriver is missing, else None."""
    for program in ("chromium", "chromedriver"):
        if shutil.which(program) is None:
            return f"SKIPPED: {program} is not installed (scripts/test.sh installs it)"
    return None


def browser(profile, window="1280,1000", sound_allowed=True):
    """Headless Chromium on a fresh profile; with sound_allowed, Web Audio
    starts without a click, as a browser that lets the page play does."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    # A container's small /dev/shm would starve Chromium; its temporary folder serves.
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-dev-shm-usage",
                 "--window-size=" + window, "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
    if sound_allowed:
        options.add_argument("--autoplay-policy=no-user-gesture-required")
    # Only the page's own server answers: no other host name resolves.
    options.add_argument("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1")
    return webdriver.Chrome(options=options,
                            service=Service(executable_path=shutil.which("chromedriver")))


def run_checks(page, prefix, checks):
    """Serves PAGE and runs checks(open_browser, server, root, work): work a
    scratch folder, open_browser(name, **browser options) a Chromium on a
    profile there, which closes the one opened before (one at a time, so
    that an idle show does not load a paced one). Prints the failure and
    gives 1 when a check fails, else 0; the browser, the server and the
    folder go in any case."""
    server, root = serve(page)
    work = tempfile.mkdtemp(prefix=prefix)
    drivers = []

    def open_browser(name, **options):
        while drivers:
            drivers.pop().quit()
        drivers.append(browser(os.path.join(work, name), **options))
        return drivers[-1]

    try:
        checks(open_browser, server, root, work)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        for driver in drivers:
            driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    return 0
