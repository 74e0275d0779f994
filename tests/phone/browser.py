#!/usr/bin/python3
"""The phone view in a real browser: Debian's Chromium, headless, in a phone-sized window,
driven through Selenium and chromedriver, reads a recipe file served by the real
"zlrtool serve": the list and its pages, a search by reading (にんじん finds 人参), a recipe
with its checklist and JSON-LD, 調理モード stepped forward and back with the buttons and by
tapping, the screen kept awake while it is open, a missing recipe, a hostile name; the
browser's console must stay free of errors and Content-Security-Policy violations.
Screenshots, light and dark, are left in the folder given.

Usage: browser.py ZLRTOOL SCREENSHOT_FOLDER. Exits 77 when Chromium, chromedriver or
python3-selenium is missing."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

for tool in (CHROMIUM, CHROMEDRIVER):
    if not os.access(tool, os.X_OK):
        print(f"SKIP: {tool} is not installed (tools/deps.sh: chromium, chromium-driver)")
        sys.exit(77)
try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed (tools/deps.sh)")
    sys.exit(77)

WIDTH, HEIGHT = 390, 844  # a phone held upright, in CSS pixels

NIKUJAGA_METHOD = [
    "1. じゃがいもは皮をむいて4つに切り、水にさらす。",
    "人参は乱切り、玉ねぎはくし形に切る。",
    "２．鍋に油を熱し、牛肉を炒める。",
    "3) 野菜を加えて炒め、【合わせ調味料】を入れる。",
    "② 落とし蓋をして弱火で15分煮る。",
    "※煮汁が少なくなったら水を足す。",
    "STEP 5: 火を止め、10分置いて味を含ませる。",
]
# The steps as the page must number them: typed numbers dropped, continuation lines kept.
NIKUJAGA_STEPS = [
    "じゃがいもは皮をむいて4つに切り、水にさらす。\n人参は乱切り、玉ねぎはくし形に切る。",
    "鍋に油を熱し、牛肉を炒める。",
    "野菜を加えて炒め、【合わせ調味料】を入れる。",
    "落とし蓋をして弱火で15分煮る。\n※煮汁が少なくなったら水を足す。",
    "火を止め、10分置いて味を含ませる。",
]
HOSTILE = "<script>alert(1)</script>&amp;ケーキ"  # fits the name's 40 bytes


def recipes():
    """The sample book: a few real recipes, a hostile name, and plain ones enough for two pages."""
    book = [
        {
            "DishName": "肉じゃが",
            "DishKindName": "牛肉料理",
            "Note1": "甘辛い定番のおかず。翌日もおいしい。",
            "Ingredients": "牛肉（薄切り） 200g\nじゃがいも 3個\n人参 1本\n玉ねぎ 1個\n"
            "【合わせ調味料】\n醤油 大さじ3\n砂糖 大さじ2\nみりん 大さじ2\n水 200ml",
            "Method": "\n".join(NIKUJAGA_METHOD),
            "Nutrients": "エネルギー: 450 kcal\n食塩相当量: 2.8 g",
            "Note2": "分量: 4人分\n準備 10分 / 調理 30分",
            "CreatedOn": "2024-03-01T09:00:00",
            "UpdatedOn": "2024-05-06T18:30:00",
        },
        {
            "DishName": "鯖の味噌煮",
            "DishKindName": "魚料理",
            "Ingredients": "鯖 2切れ\n生姜 1かけ\n味噌 大さじ2\n砂糖 大さじ1\n酒 大さじ2",
            "Method": "鯖に熱湯をかける。\n鍋に調味料と生姜を煮立てる。\n鯖を入れて10分煮る。",
        },
        {
            "DishName": "人参しりしり",
            "DishKindName": "野菜料理",
            "Ingredients": "人参 2本\n卵 1個\nツナ缶 1缶\n醤油 小さじ1",
            "Method": "1. 人参を千切りにする。\n2. 油で炒め、ツナを加える。\n3. 溶き卵を回し入れる。",
        },
        {
            "DishName": "ほうれん草のおひたし",
            "DishKindName": "野菜料理",
            "Ingredients": "ほうれん草 1束\nだし 100ml\n醤油 小さじ2\nかつお節 適量",
            "Method": "1. ほうれん草をゆでて水に取る。\n2. 絞って切り、だし醤油に浸す。",
        },
        {
            "DishName": HOSTILE,
            "DishKindName": "ケーキ",
            "Note1": '"><img src=x onerror=alert(2)>',
            "Ingredients": '小麦粉 100g\n</script><script>alert("y")</script>',
            "Method": "1. 混ぜる。\n2. 焼く。",
        },
    ]
    kinds = ["汁物", "サラダ", "ご飯もの", "鶏肉料理", "豆腐料理"]
    for i in range(1, 56):
        book.append({
            "DishName": f"作り置きおかず その{i}",
            "DishKindName": kinds[i % len(kinds)],
            "Ingredients": "玉ねぎ 1個\n塩 少々",
            "Method": "切る。\n炒める。",
        })
    for r in book:
        r.setdefault("CreatedOn", "2024-01-10T12:00:00")
        r.setdefault("UpdatedOn", "2024-01-10T12:00:00")
    return {"format": "zelmora-recipes", "version": 1, "recipes": book}


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)
    print(f"ok: {what}")


def start_server(zlrtool, recipe_file):
    """The real zlrtool serve; its first line of output is the address to open."""
    server = subprocess.Popen([zlrtool, "serve", recipe_file], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True)
    line = server.stdout.readline().strip()
    if not line.startswith("http://"):
        server.kill()
        _, err = server.communicate()
        raise Failed(f"zlrtool serve gave no address: {line!r} {err}")
    return server, line


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--disable-sync", "--lang=ja",
                "--disable-component-update", "--disable-background-networking",
                f"--window-size={WIDTH},{HEIGHT}"):
        options.add_argument(arg)
    options.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": WIDTH, "height": HEIGHT, "pixelRatio": 2.0, "touch": True},
        "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/120.0 Mobile Safari/537.36",
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_page_load_timeout(30)
    # Every Content-Security-Policy violation is counted in the page itself too, and so is each
    # time the page is hidden or shown (a script the DevTools protocol adds runs outside the
    # page's policy).
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.__violations = [];
        window.__visibility = [];
        document.addEventListener('securitypolicyviolation', function (e) {
            window.__violations.push(e.violatedDirective + ' ' + e.blockedURI);
        });
        document.addEventListener('visibilitychange', function () {
            window.__visibility.push(document.visibilityState);
        });"""})
    return driver


class Run:
    def __init__(self, driver, address, shots):
        self.d = driver
        self.address = address
        self.shots = shots
        self.log = []

    def wait(self, what, fn, timeout=10):
        try:
            return WebDriverWait(self.d, timeout).until(lambda d: fn())
        except Exception as e:
            raise Failed(f"timed out waiting for {what}") from e

    def by_id(self, element_id):
        return self.d.find_element(By.ID, element_id)

    def text(self, css):
        return self.d.find_element(By.CSS_SELECTOR, css).text

    def shot(self, name, full=False):
        path = os.path.join(self.shots, name)
        if full:
            # The whole page, as long as it is, at the phone's width.
            height = self.d.execute_script("return document.documentElement.scrollHeight")
            self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": WIDTH, "height": height, "deviceScaleFactor": 2, "mobile": True})
            self.d.save_screenshot(path)
            self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 2, "mobile": True})
        else:
            self.d.save_screenshot(path)
        print(f"screenshot: {path}")

    def console_clean(self, where, not_found=None):
        """No error, warning or policy violation since the last look; not_found: an address
        whose 404 is expected. The browser asks for /favicon.ico by itself, outside the
        secret: that is refused (403), as every such address is."""
        entries = self.d.get_log("browser")
        self.log += entries
        refused_icon = urllib.parse.urljoin(self.address, "/favicon.ico") + " "

        def expected(message):
            return ((message.startswith(refused_icon) and "status of 403" in message)
                    or (not_found and message.startswith(not_found + " ") and "status of 404" in message))
        bad = [e for e in entries if (e["level"] in ("SEVERE", "WARNING")
               or "Content Security Policy" in e["message"] or "Content-Security-Policy" in e["message"])
               and not expected(e["message"])]
        violations = self.d.execute_script("return window.__violations || []")
        check(not bad and not violations, f"console clean on {where}: {bad} {violations}")

    def no_alert(self):
        try:
            alert = self.d.switch_to.alert
            text = alert.text
            alert.dismiss()
            raise Failed(f"an alert opened: {text}")
        except NoAlertPresentException:
            pass

    def steps_shown(self):
        return self.text("#cook-count"), self.by_id("cook-step").text

    def run(self):
        d = self.d
        # The list: 60 recipes, 50 on the first page, the next page a tap away.
        d.get(self.address)
        check(d.find_element(By.CSS_SELECTOR, "html").get_attribute("lang") == "ja", "the list is in Japanese")
        check(self.text("#count") == "全 60 件", f"the list counts every recipe: {self.text('#count')!r}")
        links = d.find_elements(By.CSS_SELECTOR, "#recipes a")
        check(len(links) == 50, f"the first page lists 50 recipes ({len(links)})")
        first = links[0]
        check(first.find_element(By.CLASS_NAME, "name").text == "肉じゃが"
              and first.find_element(By.CLASS_NAME, "kind").text == "牛肉料理", "a recipe's name and kind")
        hostile = links[4].find_element(By.CLASS_NAME, "name").text
        check(hostile == HOSTILE, f"a name with markup is shown as written: {hostile!r}")
        self.no_alert()
        # Large text and big tap targets, as the phone shows them.
        height = d.execute_script("return document.querySelector('#recipes a').getBoundingClientRect().height")
        size = d.execute_script("return parseFloat(getComputedStyle(document.querySelector('#recipes .name')).fontSize)")
        check(height >= 48 and size >= 18, f"list rows are big to tap ({height}px) and read ({size}px)")
        scroll = d.execute_script("return document.documentElement.scrollWidth")
        check(scroll <= WIDTH, f"nothing wider than the phone ({scroll}px)")
        self.shot("list.png")
        self.console_clean("the list")

        d.find_element(By.LINK_TEXT, "次へ").click()
        self.wait("the second page", lambda: "p=2" in d.current_url)
        check(len(d.find_elements(By.CSS_SELECTOR, "#recipes a")) == 10, "the second page lists the last 10")
        check(self.text(".pager .at") == "2 / 2", "the second page says where it is")
        d.find_element(By.LINK_TEXT, "前へ").click()
        self.wait("the first page again", lambda: len(d.find_elements(By.CSS_SELECTOR, "#recipes a")) == 50)
        self.console_clean("the pages of the list")

        # A search by reading: にんじん finds 人参 in a name and among the ingredients.
        box = self.by_id("q")
        box.send_keys("にんじん")
        box.send_keys(Keys.ENTER)
        self.wait("the search", lambda: "q=" in d.current_url)
        query = urllib.parse.parse_qs(urllib.parse.urlparse(d.current_url).query)
        check(query.get("q") == ["にんじん"], f"the search is in the address: {d.current_url}")
        check(self.by_id("q").get_attribute("value") == "にんじん", "the search box keeps the words")
        names = [a.find_element(By.CLASS_NAME, "name").text for a in d.find_elements(By.CSS_SELECTOR, "#recipes a")]
        check(sorted(names) == sorted(["肉じゃが", "人参しりしり"]), f"にんじん finds the recipes with 人参: {names}")
        check("2 件" in self.text("#count"), f"the count of the search: {self.text('#count')!r}")
        self.shot("search.png")
        self.console_clean("the search")

        box = self.by_id("q")
        box.clear()
        box.send_keys("トリュフ")
        box.send_keys(Keys.ENTER)
        self.wait("the empty search", lambda: len(d.find_elements(By.CSS_SELECTOR, ".empty")) > 0)
        check("見つかりませんでした" in self.text(".empty"), "a search that finds nothing says so")
        d.back()
        self.wait("the search again", lambda: len(d.find_elements(By.CSS_SELECTOR, "#recipes a")) == 2)

        # A recipe: name, kind, the checklist, the numbered steps, its JSON-LD.
        d.find_element(By.PARTIAL_LINK_TEXT, "肉じゃが").click()
        self.wait("the recipe", lambda: "/recipe/" in d.current_url)
        check(self.text("h1") == "肉じゃが" and self.text(".kind") == "牛肉料理", "the recipe's name and kind")
        ld = d.execute_script(
            "return JSON.parse(document.querySelector('script[type=\"application/ld+json\"]').textContent)")
        check(ld["@type"] == "Recipe" and ld["name"] == "肉じゃが", "the JSON-LD reads as a Recipe with its name")
        labels = [e.text for e in d.find_elements(By.CSS_SELECTOR, ".checklist label")]
        check(len(labels) == 8 and labels[2] == "人参 1本", f"the ingredients as a checklist: {labels}")
        check(d.find_element(By.CSS_SELECTOR, "#ingredients h3").text == "合わせ調味料", "a group of ingredients")
        steps = [li.text for li in d.find_elements(By.CSS_SELECTOR, "#steps > li")]
        check(steps == NIKUJAGA_STEPS, f"the steps, numbered by the page: {steps}")
        size = d.execute_script("return parseFloat(getComputedStyle(document.querySelector('h1')).fontSize)")
        check(size >= 26, f"the name in large type ({size}px)")
        self.shot("recipe.png")
        self.shot("recipe-full.png", full=True)

        # Ticking an ingredient: by its label, struck through, kept over a reload.
        label = d.find_elements(By.CSS_SELECTOR, ".checklist label")[2]
        check(label.size["height"] >= 48, f"an ingredient is big to tap ({label.size['height']}px)")
        label.click()
        box = d.find_elements(By.CSS_SELECTOR, ".checklist input")[2]
        check(box.is_selected(), "a tap on the ingredient ticks it")
        line = d.execute_script(
            "return getComputedStyle(document.querySelectorAll('.checklist span')[2]).textDecorationLine")
        check(line == "line-through", "a ticked ingredient is struck through")
        d.refresh()
        self.wait("the recipe again", lambda: len(d.find_elements(By.CSS_SELECTOR, ".checklist input")) == 8)
        ticked = [b.is_selected() for b in d.find_elements(By.CSS_SELECTOR, ".checklist input")]
        check(ticked == [False, False, True] + [False] * 5, f"the tick is kept for the visit: {ticked}")
        self.console_clean("the recipe")

        # 調理モード: one step at a time, the buttons and the step's two parts.
        self.grant_wake_lock()
        cook = self.by_id("cook")
        check(cook.is_displayed() and cook.text == "調理モード", "the 調理モード button")
        cook.click()
        view = self.by_id("cook-view")
        self.wait("調理モード", view.is_displayed)
        n = len(NIKUJAGA_STEPS)
        check(self.steps_shown() == (f"1 / {n}", NIKUJAGA_STEPS[0]), f"the first step: {self.steps_shown()}")
        size = d.execute_script("return parseFloat(getComputedStyle(document.getElementById('cook-step')).fontSize)")
        check(size >= 30, f"the step in very large type ({size}px)")
        self.wait("the screen kept awake", lambda: self.by_id("cook-awake").is_displayed())
        check(True, "the screen is kept awake (Screen Wake Lock)")
        self.shot("cook.png")
        self.by_id("cook-next").click()
        check(self.steps_shown() == (f"2 / {n}", NIKUJAGA_STEPS[1]), f"次へ: {self.steps_shown()}")
        area = self.by_id("cook-area")
        width = area.size["width"]
        ActionChains(d).move_to_element_with_offset(area, width // 2 - 20, 0).click().perform()
        check(self.steps_shown() == (f"3 / {n}", NIKUJAGA_STEPS[2]), f"a tap on the right goes on: {self.steps_shown()}")
        ActionChains(d).move_to_element_with_offset(area, width // 2 - 20, 0).click().perform()
        check(self.steps_shown()[0] == f"4 / {n}", "and on")
        self.shot("cook-step4.png")
        ActionChains(d).move_to_element_with_offset(area, -width // 2 + 20, 0).click().perform()
        check(self.steps_shown() == (f"3 / {n}", NIKUJAGA_STEPS[2]), f"a tap on the left goes back: {self.steps_shown()}")
        self.by_id("cook-back").click()
        check(self.steps_shown() == (f"2 / {n}", NIKUJAGA_STEPS[1]), f"戻る: {self.steps_shown()}")
        for _ in range(10):
            if self.steps_shown()[0] == f"{n} / {n}":
                break
            self.by_id("cook-next").click()
        check(self.steps_shown() == (f"{n} / {n}", NIKUJAGA_STEPS[-1]), "the last step")
        check(self.by_id("cook-next").text == "終わり", "the last step's button ends")
        self.by_id("cook-back").click()
        check(self.steps_shown()[0] == f"{n - 1} / {n}", "back from the last step")

        # The browser lets the lock go while the page is hidden; coming back asks for it again.
        d.execute_script("""
            window.__awake = [];
            const awake = document.getElementById('cook-awake');
            new MutationObserver(function () { window.__awake.push(!awake.hidden); })
                .observe(awake, {attributes: true, attributeFilter: ['hidden']});""")
        main = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get("about:blank")
        d.close()
        d.switch_to.window(main)
        d.execute_cdp_cmd("Page.bringToFront", {})
        self.wait("the screen kept awake again", lambda: self.by_id("cook-awake").is_displayed())
        seen = d.execute_script("return [window.__visibility, window.__awake]")
        check(seen[0][-2:] == ["hidden", "visible"] and seen[1][-2:] == [False, True],
              f"the lock let go while hidden is asked for again when shown: {seen}")
        self.by_id("cook-close").click()
        self.wait("調理モード closed", lambda: not view.is_displayed())
        check(not self.by_id("cook-awake").is_displayed(), "leaving 調理モード lets the screen sleep")
        check(d.execute_script("return document.documentElement.className") == "", "the page scrolls again")
        self.console_clean("調理モード")

        # The way back, a missing recipe, the hostile recipe.
        d.find_element(By.CSS_SELECTOR, "header .back").click()
        self.wait("the list", lambda: len(d.find_elements(By.ID, "recipes")) > 0)
        d.get(self.address + "recipe/9999")
        check(self.text("h1") == "見つかりません", "a missing recipe's page")
        self.shot("notfound.png")
        d.find_element(By.LINK_TEXT, "レシピの一覧へ").click()
        self.wait("the list from the missing recipe", lambda: len(d.find_elements(By.ID, "recipes")) > 0)
        self.console_clean("a missing recipe", not_found=self.address + "recipe/9999")
        d.get(self.address + "recipe/5")
        check(self.text("h1") == HOSTILE, "a hostile name stays text on its page")
        check(d.execute_script("return document.querySelectorAll('img').length") == 0, "and adds no element")
        ld = d.execute_script(
            "return JSON.parse(document.querySelector('script[type=\"application/ld+json\"]').textContent)")
        check(ld["name"] == HOSTILE and ld["recipeIngredient"][1] == '</script><script>alert("y")</script>',
              "the JSON-LD keeps the hostile texts whole")
        self.no_alert()
        self.console_clean("the hostile recipe")

    def grant_wake_lock(self):
        # Headless Chromium asks no one: the permission a phone's browser gives a visible page.
        try:
            self.d.execute_cdp_cmd("Browser.setPermission", {
                "permission": {"name": "screen-wake-lock"}, "setting": "granted",
                "origin": urllib.parse.urljoin(self.address, "/")[:-1]})
        except Exception as e:
            print(f"note: wake lock permission not set: {e}")

    def dark(self):
        """The same pages in the dark, as a phone set to its dark theme shows them."""
        d = self.d
        d.get(self.address)
        check(d.execute_script("return matchMedia('(prefers-color-scheme: dark)').matches"), "the dark scheme")
        background = d.execute_script("return getComputedStyle(document.body).backgroundColor")
        check(background != "rgb(255, 250, 244)", f"the dark page has a dark background: {background}")
        self.shot("list-dark.png")
        d.get(self.address + "recipe/1")
        self.shot("recipe-dark.png")
        self.by_id("cook").click()
        self.wait("調理モード", lambda: self.by_id("cook-view").is_displayed())
        self.by_id("cook-next").click()
        self.shot("cook-dark.png")
        self.console_clean("the dark pages")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    zlrtool, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    if os.path.exists(os.path.join(shots, "failure.png")):
        os.remove(os.path.join(shots, "failure.png"))
    work = tempfile.mkdtemp(prefix="zelmora-phone-")
    server = None
    drivers = []
    try:
        with open(os.path.join(work, "book.json"), "w", encoding="utf-8") as f:
            json.dump(recipes(), f, ensure_ascii=False)
        book = os.path.join(work, "book.zlr")
        made = subprocess.run([zlrtool, "import", os.path.join(work, "book.json"), book], capture_output=True,
                              text=True)
        if made.returncode != 0:
            raise Failed(f"zlrtool import failed: {made.stdout} {made.stderr}")
        server, address = start_server(zlrtool, book)
        print(f"serving at {address}")
        check(urllib.parse.urlparse(address).hostname == "127.0.0.1", "zlrtool serve listens on loopback")

        driver = start_browser()
        drivers.append(driver)
        run = Run(driver, address, shots)
        run.run()
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        run.dark()
        print("PASS")
        return 0
    except Failed as e:
        print(f"FAIL: {e}")
        for d in drivers:
            try:
                d.save_screenshot(os.path.join(shots, "failure.png"))
                print(f"screenshot: {os.path.join(shots, 'failure.png')}")
            except Exception:
                pass
        return 1
    finally:
        for d in drivers:
            d.quit()
        if server:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
