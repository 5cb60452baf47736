#!/usr/bin/python3
"""The catalogue page's timing in headless Chromium, opened from the file
system: when its first cards are in the page (from the start of the
navigation), how long a search takes to show its cards, and the frames
while it scrolls from top to bottom (the longest and the 95th percentile).
Prints "name value" lines, in milliseconds.

Usage: catalogue_page.py CATALOGUE_DIR [REPEAT]
"""

import os
import shutil
import statistics
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def main():
    folder = os.path.abspath(sys.argv[1])
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    profile = tempfile.mkdtemp(prefix="tessaro-bench-page-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1400,900"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    browser = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                               options=options)
    browser.set_script_timeout(120)
    first, search, worst, p95, cards = [], [], [], [], 0
    try:
        for _ in range(repeat):
            browser.get("file://" + os.path.join(folder, "index.html"))
            first.append(browser.execute_script(
                "return performance.getEntriesByName('tessaro-first-cards')[0].startTime"))
            cards = browser.execute_script("return window.tessaroCatalogue.shownNames().length")
            search.append(browser.execute_script("""
                const box = document.getElementById('search');
                const t0 = performance.now();
                box.value = 'door';
                box.dispatchEvent(new Event('input'));
                const t1 = performance.now();
                box.value = '';
                box.dispatchEvent(new Event('input'));
                return t1 - t0;"""))
            frames = browser.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const deltas = [];
                let last = performance.now();
                const step = () => {
                  const now = performance.now();
                  deltas.push(now - last);
                  last = now;
                  if (window.scrollY + window.innerHeight >= document.body.scrollHeight - 2 || deltas.length > 4000)
                    return done(deltas.slice(2));
                  window.scrollBy(0, 1200);
                  requestAnimationFrame(step);
                };
                requestAnimationFrame(step);""")
            frames.sort()
            worst.append(frames[-1])
            p95.append(frames[int(len(frames) * 0.95)])
    finally:
        browser.quit()
        shutil.rmtree(profile, ignore_errors=True)
    print("cards %d" % cards)
    print("first_cards_ms %.1f" % statistics.median(first))
    print("search_ms %.1f" % statistics.median(search))
    print("scroll_frame_p95_ms %.1f" % statistics.median(p95))
    print("scroll_frame_worst_ms %.1f" % statistics.median(worst))


if __name__ == "__main__":
    main()
