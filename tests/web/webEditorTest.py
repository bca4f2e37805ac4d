#!/usr/bin/python3
"""The editor page (editor.html) in Debian's Chromium, headless.

Served from 127.0.0.1 in the show's test mode, the editor must take the
show's own texts clean and give the golden frame hashes in its preview;
a typed scroller text must check clean, start the preview again with
hashes other than the golden ones, and give a show-data file to download
whose recorder frame hashes are the preview's; its release kit must be
intro-make's for the same texts, byte for byte, with INTRO.EXE where the
page carries one and, from a copy of the page that carries none, without;
a typed character the fonts lack must bring its fault, at its line and
column, marked in the box, and leave the preview as it was. A release's
page (intro-make's, whose head names its show.dat) must start its editor
from the release's texts. No request the page makes may fail.

Usage: webEditorTest.py PAGE_DIR INTRO_RECORD GOLDEN_HASHES INTRO_MAKE
Exits 77 (skipped) when Chromium, chromedriver or Selenium is missing.
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile

SKIPPED = 77
FRAMES = 300
OWN_SCROLL_TEXT = "OURGROUP PRESENTS\nA NEW RELEASE."
# The lower-case letter on line 2, column 3.
BAD_SCROLL_TEXT = "OURGROUP\nABxC"
BAD_SCROLL_FAULT = ('scrolltext.txt:2:3: "x" is not one of A-Z 0-9 space - . ( ) '
                    "(the fonts have no other)")
DOWNLOAD_SECONDS = 10
# An own show's texts, and a word of each that the release's editor shows.
OWN_SHOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "intro-make",
                        "ownShow")
# A module of the fuzz corpus that passes every check: a song of its own.
OWN_SONG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus",
                        "valid-01.amd")
OWN_SHOW_WORDS = {"scrolltext.txt": "HELLO FROM OUR OWN INTRO", "pages.txt": "|OUR OWN INTRO IS FOR|",
                  "exitmessage.txt": "OURGROUP presents Our Own Intro"}

try:
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("SKIPPED: python3-selenium is not installed (scripts/test.sh installs it)")
    sys.exit(SKIPPED)

from pageBrowser import missing_browser, run_checks, serve
from webPageTest import check, wait_for

PREVIEW = "document.getElementById('preview').contentWindow"


def wait_for_preview(driver, starts):
    wait_for(driver, f"return introEditor.previewStarts === {starts} && {PREVIEW}.introPage"
             f" && {PREVIEW}.introPage.ended", 120, f"preview run {starts} to end")
    return driver.execute_script(f"return {PREVIEW}.introPage.frameHashes")


def type_scroll_text(driver, text):
    checks = driver.execute_script("return introEditor.checks")
    box = driver.find_element(By.ID, "scrolltext.txt")
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(Keys.DELETE)
    box.send_keys(text)
    wait_for(driver, f"return introEditor.checks > {checks} && introEditor.state !== 'loading'"
             f" && document.getElementById('scrolltext.txt').value === {text!r}", 30,
             "the typed text's check")


KIT_ENTRIES = ["FILE_ID.DIZ", "own.nfo", "own.png", "web/index.html", "web/show.wasm",
               "web/show.dat"]
SCREENSHOT_MAX_BYTES = 64 * 1024


def download_show_data(driver, folder, link="download", name="show.dat"):
    driver.find_element(By.ID, link).click()
    path = os.path.join(folder, name)
    deadline = time.monotonic() + DOWNLOAD_SECONDS
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(os.path.exists(path), f"the download gave no {name}")
    return path


def recorder_hashes(record, data, work):
    out = os.path.join(work, "expected.txt")
    subprocess.run([record, "--quiet", "--frames", str(FRAMES), "--data", data,
                    "--frame-hashes", out], check=True, stdout=subprocess.DEVNULL)
    with open(out) as file:
        return [line.split()[1] for line in file if line.strip()]


def intro_make_kit(make, page, work, dos_program):
    """intro-make's kit of the typed scroller text, the other texts built in."""
    sources = os.path.join(work, "sources")
    os.makedirs(sources, exist_ok=True)
    with open(os.path.join(sources, "scrolltext.txt"), "w") as file:
        file.write(OWN_SCROLL_TEXT + "\n")
    out = os.path.join(work, "made")
    shutil.rmtree(out, ignore_errors=True)
    dos = ["--dos-program", dos_program] if dos_program else ["--no-dos-program"]
    subprocess.run([make, sources, "-o", out, "--page", page, "--kit", "own.zip"] + dos,
                   check=True)
    with open(os.path.join(out, "own.zip"), "rb") as file:
        return file.read()


def wait_for_kit(driver, downloads):
    wait_for(driver, "return introEditor.kitState === 'ready' || introEditor.kitState === 'failed'",
             120, "the release kit")
    check(driver.execute_script("return introEditor.kitState") == "ready",
          f"the kit failed: {driver.execute_script('return introEditor.kitProblem')}")
    path = download_show_data(driver, downloads, "kitDownload", "own.zip")
    with open(path, "rb") as file:
        kit = file.read()
    os.remove(path)  # the next kit's download takes the name again
    return kit


def check_same_kit(editor_kit, made_kit, what):
    check(editor_kit == made_kit, f"the editor's kit {what} ({len(editor_kit)} bytes) is not"
          f" intro-make's ({len(made_kit)} bytes)")
    print(f"the editor's kit {what}: intro-make's, byte for byte ({len(made_kit)} bytes)")


def check_kit(driver, downloads, data, make, page, work):
    kit_bytes = wait_for_kit(driver, downloads)
    kit_path = os.path.join(work, "editor.zip")
    with open(kit_path, "wb") as file:
        file.write(kit_bytes)
    with zipfile.ZipFile(kit_path) as kit:
        check(kit.testzip() is None, "the kit's zip has a broken entry")
        names = kit.namelist()
        dos = driver.execute_script("return fetch('dos/INTRO.EXE').then((r) => r.ok)")
        for name in KIT_ENTRIES + (["INTRO.EXE"] if dos else []):
            check(name in names, f"the kit lacks {name}: {names}")
        with open(data, "rb") as file:
            check(kit.read("web/show.dat") == file.read(), "the kit's show.dat is not the download")
        check(b"OURGROUP PRESENTS" in kit.read("own.nfo"), "the .nfo lacks the typed scroller")
        png = kit.read("own.png")
        check(len(png) <= SCREENSHOT_MAX_BYTES, f"the screenshot takes {len(png)} bytes")
        width, height, depth, colour_type = struct.unpack(">IIBB", png[16:26])
        check((width, height, depth, colour_type) == (320, 200, 8, 3),
              f"the screenshot is {width} x {height}, depth {depth}, colour type {colour_type}")
    print(f"the release kit: a zip of {len(names)} files, INTRO.EXE {'in' if dos else 'not built'},"
          f" the screenshot {len(png)} bytes")
    dos_program = os.path.join(page, "dos", "INTRO.EXE") if dos else None
    check_same_kit(kit_bytes, intro_make_kit(make, page, work, dos_program),
                   "with INTRO.EXE" if dos else "without INTRO.EXE")


def page_without_dos_program(page, work):
    """A copy of the page whose head names no DOS program."""
    bare = os.path.join(work, "bare-page")
    shutil.copytree(page, bare, ignore=shutil.ignore_patterns("dos"))
    editor = os.path.join(bare, "editor.html")
    with open(editor) as file:
        text = file.read()
    named = '<meta name="intro-dos-program" content="dos/INTRO.EXE">'
    with open(editor, "w") as file:
        file.write(text.replace(named, '<meta name="intro-dos-program" content="">'))
    return bare


def type_into_fresh_editor(driver, url):
    driver.get(f"{url}editor.html?frames={FRAMES}")
    wait_for(driver, "return introEditor.state === 'clean'", 60, "the editor's first check")
    type_scroll_text(driver, OWN_SCROLL_TEXT)


def run_bare_kit(driver, bare, make, work, downloads):
    server, url = serve(bare)
    try:
        type_into_fresh_editor(driver, url)
        check_same_kit(wait_for_kit(driver, downloads), intro_make_kit(make, bare, work, None),
                       "without INTRO.EXE")
    finally:
        server.shutdown()


def run_release_editor(driver, page, make, work):
    """A release's editor starts from the release's own show: its texts in
    the boxes, its other parts (here its own song) kept, so the file it
    makes is the release's show.dat byte for byte; served from the release's
    folder, its kit takes the release's INTRO.EXE beside web/."""
    sources = os.path.join(work, "own-song")
    shutil.copytree(OWN_SHOW, sources)
    shutil.copy(OWN_SONG, os.path.join(sources, "song.amd"))
    release = os.path.join(work, "release")
    subprocess.run([make, sources, "-o", release, "--page", page], check=True)
    server, url = serve(release)
    try:
        driver.get(f"{url}web/editor.html")
        wait_for(driver, "return introEditor.state === 'clean'", 60, "the release's editor")
        check(driver.execute_script("return introEditor.textsFrom") == "release",
              "the release's editor did not take the release's texts")
        for name in ("scrolltext.txt", "pages.txt", "exitmessage.txt"):
            shown = driver.execute_script(f"return document.getElementById({name!r}).value")
            check(OWN_SHOW_WORDS[name] in shown, f"the release's {name} is not in the box: {shown!r}")
        made = bytes(driver.execute_script("return Array.from(introEditor.file)"))
        with open(os.path.join(release, "show.dat"), "rb") as file:
            check(made == file.read(), "the release's editor does not make the release's show.dat"
                  " from it (its song or another part lost)")
        if os.path.exists(os.path.join(release, "INTRO.EXE")):
            wait_for(driver, "return introEditor.kitState === 'ready'", 60,
                     "the release's editor's kit with the release's INTRO.EXE")
        failed = [request for request in server.requests if request[1] >= 400]
        check(not failed, f"the release's editor's requests failed: {failed}")
    finally:
        server.shutdown()
    print("a release's editor: its texts from the release's show.dat, its song kept, its kit made")


def run(driver, url, page, record, golden, make, work, downloads):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    driver.get(f"{url}editor.html?frames={FRAMES}")
    check(wait_for_preview(driver, 1) == golden[:FRAMES],
          "the show's own texts do not give the golden frame hashes")
    print("the show's own texts: clean, the golden frame hashes")

    type_scroll_text(driver, OWN_SCROLL_TEXT)
    check(driver.execute_script("return introEditor.state") == "clean",
          f"a typed text of A-Z, space and '.' has faults: "
          f"{driver.execute_script('return introEditor.faults')}")
    own = wait_for_preview(driver, 2)
    check(own != golden[:FRAMES], "the preview of a changed text kept the golden frame hashes")
    data = download_show_data(driver, downloads)
    expected = recorder_hashes(record, data, work)
    check(own == expected, "the preview's frame hashes are not the recorder's for the download")
    print(f"a typed text: clean, the preview's {FRAMES} frame hashes are the recorder's for the"
          " downloaded show.dat")

    check_kit(driver, downloads, data, make, page, work)

    type_scroll_text(driver, BAD_SCROLL_TEXT)
    faults = driver.execute_script("return introEditor.faults.map((f) => f.text)")
    check(faults == [BAD_SCROLL_FAULT], f"a lower-case letter gave the faults {faults}")
    mark = driver.execute_script(
        "const m = document.querySelector('.faultLine mark');"
        " return m && [m.parentElement.dataset.line, m.dataset.column, m.textContent]")
    check(mark == ["2", "3", "x"], f"the fault is marked at {mark}, not line 2, column 3, 'x'")
    listed = driver.find_element(By.CSS_SELECTOR, '.faults[data-for="scrolltext.txt"] li').text
    check(listed == BAD_SCROLL_FAULT, f"the fault is listed as {listed!r}")
    check(driver.execute_script("return introEditor.previewStarts") == 2,
          "a text with a fault started the preview again")
    print("a typed lower-case letter: its fault at line 2, column 3, marked; the preview kept")

    bare = page_without_dos_program(page, work)
    run_bare_kit(driver, bare, make, work, downloads)
    run_release_editor(driver, bare, make, work)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    page, record, golden_file, make = sys.argv[1:]
    if missing_browser() is not None:
        print(missing_browser())
        return SKIPPED
    with open(golden_file) as file:
        golden = [line.split()[1] for line in file if line.strip()]

    def checks(open_browser, server, url, work):
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        run(open_browser("profile"), url, page, record, golden, make, work, downloads)
        failed = [request for request in server.requests if request[1] >= 400]
        check(not failed, f"requests failed: {failed}")

    return run_checks(page, "webEditorTest.", checks)


if __name__ == "__main__":
    sys.exit(main())
