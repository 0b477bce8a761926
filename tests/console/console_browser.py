#!/usr/bin/python3
"""The operator console in a real browser, beside a real demo run of the game.

Starts rollpaint-services with withdrawals under review and the console on, lets the headless
game play a demo against them (it withdraws the smallest tier and opens its records panel, which
must say 审核中), then drives Debian's chromium through chromium-driver: signs in, finds the
demo's player, approves the withdrawal, checks the ledger audit is green, and runs the game
again on the same data folder, whose records panel must now say 已到账. Screenshots of every
console page and of both records panels go to the output folder.

usage: console_browser.py BUILD_DIR OUTPUT_DIR
A browser that cannot start fails the test with the reason; nothing is skipped.
"""
import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fail(message):
    print("console browser test: FAILED: " + message, flush=True)
    sys.exit(1)


def read_line(process, prefix, bound=30):
    """The first line of the process's output that starts with prefix (the rest of it)."""
    end = time.monotonic() + bound
    while time.monotonic() < end:
        line = process.stdout.readline()
        if not line:
            break
        line = line.strip()
        if line.startswith(prefix):
            return line[len(prefix):]
    fail("rollpaint-services printed no line starting with %r" % prefix)


def run_game(build, data_dir, base, levels, screenshot):
    command = [os.path.join(build, "bin", "rollpaint"), "--headless", "--data-dir", data_dir,
               "--server-url", base, "--cdn-url", base, "--autoplay", str(levels),
               "--show-records", "--screenshot", screenshot]
    done = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, timeout=600)
    print(done.stdout, flush=True)
    if done.returncode != 0:
        fail("the demo run failed (%d): %s" % (done.returncode, done.stderr[-2000:]))
    return [line.split("records panel: ", 1)[1] for line in done.stdout.splitlines()
            if "records panel: " in line]


def start_browser():
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as e:
        fail("python3-selenium is missing (scripts/bootstrap installs it): %s" % e)
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1200,1400", "--lang=zh-CN"):
        options.add_argument(argument)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    try:
        return webdriver.Chrome(service=Service(driver_path), options=options)
    except Exception as e:  # the reason, whatever the driver raised
        fail("chromium could not start through %s: %s" % (driver_path, str(e).strip()[:2000]))


def main():
    if len(sys.argv) != 3:
        fail("usage: console_browser.py BUILD_DIR OUTPUT_DIR")
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="rp-console-browser-")
    services = None
    browser = None
    try:
        # The services' settings with review on, one operator and a headless game's pace.
        password = secrets.token_hex(12)
        entry = subprocess.run([os.path.join(build, "bin", "rollpaint-services"),
                                "--hash-password", "demo-ops"], input=password + "\n",
                               capture_output=True, text=True, check=True).stdout
        with open(os.path.join(ROOT, "data", "services", "settings.json"), encoding="utf-8") as f:
            settings = json.load(f)
        settings["withdrawalReview"] = True
        settings["console"] = {"operators": [json.loads(entry)]}
        settings["adNetwork"]["minWatchSeconds"] = 0
        settings["secondsPerLevel"] = 0
        settings_file = os.path.join(work, "settings.json")
        with open(settings_file, "w", encoding="utf-8") as f:
            json.dump(settings, f, ensure_ascii=False)
        shutil.copytree(os.path.join(ROOT, "data", "cdn"), os.path.join(work, "cdn"))

        services = subprocess.Popen(
            [os.path.join(build, "bin", "rollpaint-services"), "--port", "0", "--data",
             os.path.join(work, "db"), "--settings", settings_file, "--cdn",
             os.path.join(work, "cdn"), "--console-port", "0"],
            cwd=ROOT, stdout=subprocess.PIPE, text=True)
        base = read_line(services, "listening on ")
        console = read_line(services, "operator console on ")
        if not re.match(r"^http://127\.0\.0\.1:\d+$", console):
            fail("the console is not on loopback: " + console)

        game_dir = os.path.join(work, "game")
        rows = run_game(build, game_dir, base, 3, os.path.join(out, "console_game_records_review.png"))
        if not rows or not rows[0].startswith("状态:审核中"):
            fail("the records panel does not show the withdrawal under review: %r" % rows)

        browser = start_browser()
        from selenium.webdriver.common.by import By

        def shoot(name):
            browser.save_screenshot(os.path.join(out, name))

        from selenium.webdriver.support import expected_conditions
        from selenium.webdriver.support.ui import WebDriverWait

        def title():
            return browser.find_element(By.ID, "title").text

        def click(element_id=None, element=None):
            """Clicks and waits (a real-time bound) until the next page replaced this one."""
            element = element or browser.find_element(By.ID, element_id)
            page = browser.find_element(By.TAG_NAME, "html")
            element.click()
            WebDriverWait(browser, 30).until(expected_conditions.staleness_of(page))

        browser.get(console + "/")
        if title() != "登录":
            fail("signed out, the console showed %r instead of the sign-in" % title())
        browser.find_element(By.ID, "name").send_keys("demo-ops")
        browser.find_element(By.ID, "password").send_keys(password)
        shoot("console_login.png")
        click("signin")
        if title() != "概览":
            fail("signing in led to %r" % title())
        shoot("console_overview.png")

        # The demo's player: the only one of a fresh database, found by its number.
        browser.get(console + "/players")
        browser.find_element(By.ID, "q").send_keys("100001")
        click("search")
        links = browser.find_elements(By.CSS_SELECTOR, "#players a")
        if not links:
            fail("the search found no player 100001")
        shoot("console_players.png")
        click(element=links[0])
        if "审核中" not in browser.page_source:
            fail("the player's page does not list the withdrawal under review")
        shoot("console_player.png")

        browser.get(console + "/withdrawals")
        buttons = browser.find_elements(By.CSS_SELECTOR, "button[id^=approve-]")
        if len(buttons) != 1:
            fail("expected one withdrawal under review, found %d" % len(buttons))
        shoot("console_withdrawals_review.png")
        click(element=buttons[0])
        if browser.find_element(By.ID, "note").text != "已处理。":
            fail("the approval was not taken: " + browser.find_element(By.ID, "note").text)
        if browser.find_elements(By.CSS_SELECTOR, "button[id^=approve-]"):
            fail("the approved withdrawal is still under review")
        shoot("console_withdrawals_decided.png")

        browser.get(console + "/ledger")
        audit = browser.find_element(By.ID, "audit")
        if audit.get_attribute("class") != "ok":
            fail("the ledger audit is not balanced: " + audit.text)
        shoot("console_ledger.png")

        browser.get(console + "/config")
        shoot("console_config.png")

        rows = run_game(build, game_dir, base, 0, os.path.join(out, "console_game_records_paid.png"))
        if not rows or not rows[0].startswith("状态:已到账"):
            fail("after the approval the records panel shows %r" % rows)
        print("console browser test: passed; screenshots in " + out, flush=True)
    finally:
        if browser is not None:
            browser.quit()
        if services is not None:
            services.terminate()
            services.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
