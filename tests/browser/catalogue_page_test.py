#!/usr/bin/python3
"""The catalogue page in headless Chromium, opened from the file system.

1. The catalogue of the real drawings: typing a name shows exactly the cards
   whose names hold it under the results window's find key.
2. A library made in code (make_catalogue_library): the drifted 窓 carries
   the mark 内容が異なる with both pictures, 扉 (the same content under two
   numbers) does not; the unused mark; hostile names show as their
   characters and run nothing; the page's find key equals the program's for
   a table of names; typed texts find what the window would find.
3. Screenshots at a narrow and a wide size, for a person to look at.

Usage: catalogue_page_test.py --cli TESSARO_CLI --make-library MAKER
                              --real DIR --shots DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

ARGS = None

NARROW = (390, 844)
WIDE = (1400, 900)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=%d,%d" % WIDE):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def run_cli(*args):
    return subprocess.run([ARGS.cli, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)


class CataloguePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tessaro-catalogue-")
        cls.browser = start_browser(os.path.join(cls.work, "profile"))
        os.makedirs(ARGS.shots, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.work, ignore_errors=True)

    def catalogue(self, name, *paths):
        out = os.path.join(self.work, name)
        run = run_cli("-r", "--catalogue", out, "--catalogue-json", out + ".json", *paths)
        self.assertEqual(run.returncode, 0, run.stderr.decode("utf-8", "replace"))
        plain = run_cli("-r", *paths)
        self.assertEqual(run.stdout, plain.stdout, "the rows must stay those of a plain listing")
        with open(out + ".json", encoding="utf-8") as f:
            return out, json.load(f)

    def open(self, folder, size=WIDE):
        self.browser.set_window_size(*size)
        self.browser.get("file://" + os.path.join(folder, "index.html"))
        for _ in range(100):
            if self.browser.execute_script("return !!window.tessaroCatalogue"):
                return
            time.sleep(0.05)
        self.fail("the page did not start: %s" % self.browser.get_log("browser"))

    def type_search(self, text):
        box = self.browser.find_element(By.ID, "search")
        box.clear()
        if text:
            box.send_keys(text)
        time.sleep(0.1)

    def visible_card_names(self):
        """The names of the cards drawn in the viewport, top left first."""
        return self.browser.execute_script("""
            const cards = [...document.querySelectorAll('#cards .card')].filter((c) => {
              const r = c.getBoundingClientRect();
              return r.bottom > 0 && r.top < window.innerHeight;
            });
            cards.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top ||
                                 a.getBoundingClientRect().left - b.getBoundingClientRect().left);
            return cards.map((c) => c.querySelector('.name').title);
        """)

    def shown_names(self):
        return self.browser.execute_script("return window.tessaroCatalogue.shownNames()")

    def card(self, name):
        for card in self.browser.find_elements(By.CSS_SELECTOR, "#cards .card"):
            if card.find_element(By.CSS_SELECTOR, ".name").get_attribute("title") == name:
                return card
        self.fail("no card for %r" % name)

    def assert_no_alert(self):
        try:
            alert = self.browser.switch_to.alert
            text = alert.text
            alert.dismiss()
            self.fail("a block name ran script: alert %r" % text)
        except NoAlertPresentException:
            pass

    def shoot(self, name):
        path = os.path.join(ARGS.shots, name + ".png")
        self.browser.save_screenshot(path)
        return path

    def key_of(self, text):
        return self.browser.execute_script("return window.tessaroCatalogue.findKeyHex(arguments[0])", text)

    # ---- the real drawings ----

    def test_real_library_search_shows_the_matching_cards(self):
        folder, data = self.catalogue("real", ARGS.real)
        names = [b["name"] for b in data["blocks"]]
        self.assertGreater(len(names), 10)
        self.open(folder)
        self.assertEqual(sorted(self.shown_names()), sorted(names))
        self.shoot("real-wide")

        # A few characters of a name with Latin letters, typed in lower case
        # and half width: the cards are those whose key holds the typed key.
        name = next(n for n in names if any("A" <= c <= "Z" for c in n))
        typed = name[:3].lower()
        key = self.key_of(typed)
        expected = [b["name"] for b in data["blocks"]
                    if self.browser.execute_script(
                        "return window.tessaroCatalogue.keyContainsHex(arguments[0], arguments[1])", b["key"], key)]
        self.assertIn(name, expected)
        self.type_search(typed)
        self.assertEqual(sorted(self.shown_names()), sorted(expected))
        # The cards in view are matching ones; a few matches are all in view.
        in_view = self.visible_card_names()
        self.assertTrue(in_view and set(in_view) <= set(expected), in_view)
        if len(expected) <= 5:
            self.assertEqual(sorted(in_view), sorted(expected))
        self.shoot("real-search-wide")

        # A name typed whole in full-width form finds its card.
        full = "".join(chr(ord(c) + 0xFEE0) if "!" <= c <= "~" else c for c in name)
        self.type_search(full)
        self.assertIn(name, self.visible_card_names())

        # Something no name holds leaves no card, and says so.
        self.type_search("ｚｚｚｚ無い名前")
        self.assertEqual(self.visible_card_names(), [])
        self.assertTrue(self.browser.find_element(By.ID, "empty").is_displayed())

        self.open(folder, NARROW)
        time.sleep(0.2)
        self.assertLessEqual(
            self.browser.execute_script("return document.documentElement.scrollWidth - document.documentElement.clientWidth"),
            0, "the cards are wider than a narrow window")
        self.shoot("real-narrow")
        self.type_search(typed)
        self.shoot("real-search-narrow")

    # ---- a library made in code ----

    def library(self):
        library = os.path.join(self.work, "library")
        if not os.path.isdir(library):
            subprocess.run([ARGS.make_library, library], check=True)
        return self.catalogue("library", library)

    def test_drifted_definition_is_marked_and_shows_both_pictures(self):
        folder, data = self.library()
        self.open(folder)
        self.type_search("窓")
        self.assertEqual(self.visible_card_names(), ["窓"])
        window = self.card("窓")
        self.assertIn("内容が異なる（2種類）", window.find_element(By.CSS_SELECTOR, ".marks").text)
        thumbs = window.find_elements(By.CSS_SELECTOR, ".picture.variants img")
        self.assertEqual(len(thumbs), 2)
        # One definition in each drawing; doors.jww places it nowhere.
        self.assertIn("未使用の定義 1 件", window.text)
        # Pictures are given their sources a few per frame, once their
        # bundles have loaded: wait for them.
        for img in thumbs:
            for _ in range(50):
                if self.browser.execute_script("return arguments[0].complete && arguments[0].naturalWidth > 0", img):
                    break
                time.sleep(0.05)
            else:
                self.fail("a variant's picture is missing")
        self.assertNotEqual(thumbs[0].get_attribute("src"), thumbs[1].get_attribute("src"))
        self.shoot("library-variants-wide")

        # The same content under two numbers is one variant; placed twice in
        # one drawing and once in the other.
        self.type_search("扉")
        door = self.card("扉")
        self.assertNotIn("内容が異なる", door.text)
        self.assertIn("図面 2 件", door.text)
        self.assertIn("×2", door.text)
        self.assertEqual(len(door.find_elements(By.CSS_SELECTOR, ".picture img")), 1)

        # The details side by side.
        self.type_search("窓")
        self.card("窓").click()
        time.sleep(0.2)
        dialog = self.browser.find_element(By.ID, "details")
        self.assertTrue(dialog.is_displayed())
        self.assertEqual(len(dialog.find_elements(By.CSS_SELECTOR, "#details-variants img")), 2)
        rows = [r.text for r in dialog.find_elements(By.CSS_SELECTOR, "#details-sites tbody tr")]
        self.assertEqual(len(rows), 2)
        self.assertTrue(any("doors.jww" in r and "未使用" in r for r in rows), rows)
        self.assertTrue(any("plans.jws" in r and " 3 " in " %s " % r for r in rows), rows)
        self.shoot("library-details-wide")
        self.browser.set_window_size(*NARROW)
        time.sleep(0.2)
        self.shoot("library-details-narrow")

    def test_hostile_names_show_as_their_characters(self):
        folder, data = self.library()
        self.open(folder)
        hostile = ["<img src=x onerror=alert(1)>", "</script><script>alert(2)</script>", "<!--"]
        for name in hostile:
            self.type_search(name)
            time.sleep(0.3)
            self.assert_no_alert()
            self.assertIn(name, self.visible_card_names())
            self.assertEqual(self.card(name).find_element(By.CSS_SELECTOR, ".name").text, name)
        self.assert_no_alert()
        # No element came from a name: the only images are pictures, shown
        # from their SVG texts, and the only scripts the page's own and the
        # picture bundles it loads.
        sources = self.browser.execute_script("return [...document.images].map((i) => i.getAttribute('src'))")
        self.assertTrue(all(s is None or s.startswith("data:image/svg+xml") for s in sources), sources)
        scripts = self.browser.execute_script(
            "return [...document.scripts].map((s) => s.getAttribute('src') || s.type)")
        self.assertEqual(sorted(s for s in scripts if not str(s).startswith("pictures/")),
                         ["application/json", "application/json", "catalogue.js"], scripts)
        # Bytes CP932 cannot map show as the lister shows them.
        self.type_search("bad")
        self.assertIn("bad\ufffd\ufffd", self.visible_card_names())
        self.shoot("library-hostile-wide")

    def test_page_find_key_is_the_programs(self):
        folder, data = self.library()
        self.open(folder)
        checked = 0
        for block in data["blocks"]:
            if "\ufffd" in block["name"]:
                continue
            self.assertEqual(self.key_of(block["name"]), block["key"], "key of %r" % block["name"])
            checked += 1
        self.assertGreater(checked, 40)

    def test_typed_text_finds_what_the_results_window_finds(self):
        folder, data = self.library()
        self.open(folder)
        cases = [
            ("ﾄﾞｱ", {"ドア", "どあ", "ﾄﾞｱ"}),
            ("abc", {"ＡＢＣ", "abc", "AbC"}),
            ("X", {"x", "×印", "Ａ×Ｂ", "ｘ", "<img src=x onerror=alert(1)>"}),
            ("パイプ", {"ﾊﾟｲﾌﾟ", "ぱいぷ"}),
            ("ヴェ", {"ｳﾞｪﾙ", "ヴェル"}),
            ("a　B", {"a b", "ａ　ｂ", "abc", "AbC", "ＡＢＣ"}),
            ("-線", {"ー線", "－線"}),
            ("”点", {"″点", "゛点"}),
            ("～", {"~波", "～波"}),
            ("ｶﾞｷﾞ", {"ｶﾞｷﾞ"}),
            ("123", {"１２３"}),
            ("ヽ", {"ゝゞ"}),
            (" ", set()),  # only a space: an empty key finds nothing
        ]
        for typed, expected in cases:
            self.type_search(typed)
            self.assertEqual(set(self.shown_names()), expected, "typed %r" % typed)

    def test_sorting_and_filters(self):
        folder, data = self.library()
        self.open(folder)
        select = self.browser.find_element(By.ID, "sort")
        select.find_element(By.CSS_SELECTOR, "option[value=drawings]").click()
        time.sleep(0.1)
        shown = self.shown_names()
        self.assertEqual(set(shown[:2]), {"扉", "窓"})  # the two names in both drawings first
        select.find_element(By.CSS_SELECTOR, "option[value=variants]").click()
        time.sleep(0.1)
        self.assertEqual(self.shown_names()[0], "窓")
        self.browser.find_element(By.ID, "only-variants").click()
        time.sleep(0.1)
        self.assertEqual(self.shown_names(), ["窓"])

    def test_many_cards_render_only_those_in_view(self):
        # The library's fifty names: the page holds the cards of a screenful,
        # scrolling to the end brings the last ones in place of the first.
        library = os.path.join(self.work, "many")
        os.makedirs(library, exist_ok=True)
        subprocess.run([ARGS.make_library, os.path.join(library, "base")], check=True)
        folder, data = self.catalogue("many", library)
        self.open(folder)
        total = len(data["blocks"])
        drawn = self.browser.execute_script("return window.tessaroCatalogue.renderedCards()")
        self.assertLess(drawn, total)
        first = self.visible_card_names()
        self.browser.execute_script("window.scrollTo(0, document.body.scrollHeight)")
        time.sleep(0.3)
        last = self.visible_card_names()
        self.assertTrue(last and set(last).isdisjoint(first))
        self.assertEqual(last[-1], self.shown_names()[-1])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--make-library", required=True)
    parser.add_argument("--real", required=True)
    parser.add_argument("--shots", default="/tmp/tessaro-catalogue-shots")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
