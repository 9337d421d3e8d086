#!/usr/bin/env python3
"""The station's web page in a real browser (headless Chromium driven by
chromium-driver), served by `glacitype station` running with no display:
the page loads, the picture follows each new column, the state follows the
transmitter, the gallery lists the grabs, and nothing outside the page's
own paths is served. Also: the station on the real sound server.

usage: station_page_test.py GLACITYPE [TEST ...]
With GLACITYPE_SCREENSHOT=FILE.png the browser test saves the page there.
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

GLACITYPE = None
SCREENSHOT = None
BLOCK = 4096 / 11025  # seconds


def no_display_env():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


class Station:
    """glacitype station in a scratch folder, its log read as it comes."""

    def __init__(self, folder, conf, *args):
        self.lines = []
        self.proc = subprocess.Popen([GLACITYPE, "station", "--config", conf, *args], cwd=folder,
                                     env=no_display_env(), stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            self.lines.append(line.rstrip("\n"))

    def wait_line(self, pattern, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for line in self.lines:
                m = re.search(pattern, line)
                if m:
                    return m
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        raise AssertionError("no log line %r in:\n%s" % (pattern, "\n".join(self.lines)))

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(timeout=20)


def get(url):
    try:
        with urllib.request.urlopen(url, timeout=5) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, b""


def write_conf(folder, grabs):
    conf = os.path.join(folder, "glacitype.conf")
    with open(conf, "w") as f:
        f.write("[station]\nBeaconText=E\nBeaconEvery=1\nBeaconAt=0\nBeaconFor=1\n"
                "Folder=%s\nHttp=127.0.0.1:0\n"
                "[Grabs]\nAutomatic=true\nIntervalMinutes=1\nFolder=%s\n" % (folder, grabs))
    return conf


class StationPageInBrowser(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="glacitype-page-")
        self.grabs = os.path.join(self.folder, "grabs")
        os.mkdir(self.grabs)
        with open(os.path.join(self.folder, "ORVGLAC.INI"), "w") as f:
            f.write("Q0ABC NONE")
        self.rx = os.path.join(self.folder, "rx.wav")
        subprocess.run([GLACITYPE, "send", "--text", "CQ CQ CQ DE Q0ABC K", "-o", self.rx], check=True)
        self.station = Station(self.folder, write_conf(self.folder, self.grabs),
                               "--rx-file", self.rx, "--tx-file", os.path.join(self.folder, "tx.wav"))
        port = self.station.wait_line(r"station page on port (\d+)", 20).group(1)
        self.base = "http://127.0.0.1:%s/" % port
        self.driver = None

    def tearDown(self):
        if self.driver:
            self.driver.quit()
        if self.station.proc.poll() is None:
            self.station.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def browser(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1000,900", "--user-data-dir=" + os.path.join(self.folder, "chromium")):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to start as root otherwise
        return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)

    def newest_column(self):
        return json.loads(get(self.base + "state")[2])["last_column"]

    def test_page_follows_the_station(self):
        self.driver = self.browser()
        self.driver.get(self.base)
        find = lambda id: self.driver.find_element("id", id)
        self.assertIn("Q0ABC", self.wait(lambda: find("title").text if "Q0ABC" in find("title").text else None, 5))
        self.assertEqual(find("mode").text, "receiving")

        # Each new column reaches the picture within two block periods.
        for _ in range(3):
            before = self.newest_column()
            while self.newest_column() == before:
                time.sleep(0.01)
            seen = time.monotonic()
            key = "c=" + urllib.parse.quote(self.newest_column(), safe="")
            self.wait(lambda: find("hell").get_attribute("src").endswith(key) or None, 2 * BLOCK)
            self.assertLess(time.monotonic() - seen, 2 * BLOCK)
        self.assertTrue(self.driver.execute_script(
            "const i = document.getElementById('hell'); return i.complete && i.naturalWidth === 521;"))

        # A beacon every minute: the state follows the transmitter on and off.
        self.wait(lambda: find("mode").text.startswith("transmitting") or None, 75)
        self.assertEqual(find("ptt").text, "on")
        self.wait(lambda: find("mode").text == "receiving" or None, 90)
        self.assertEqual(find("ptt").text, "off")

        # A grab at each whole minute of reception: the gallery lists it.
        self.wait(lambda: self.driver.find_elements("css selector", "#gallery figure") or None, 90)
        names = sorted(n for n in os.listdir(self.grabs) if re.fullmatch(r"Q0ABC_\d{8}T\d{4}Z\.png", n))
        self.assertTrue(names)
        captions = [f.text for f in self.driver.find_elements("css selector", "#gallery figcaption")]
        self.assertEqual(sorted(c.split(" ")[0] for c in captions), names)
        self.assertEqual(find("last_grab").text, names[-1])
        self.assertTrue(self.driver.execute_script(
            "const i = document.querySelector('#gallery img'); return i.complete && i.naturalWidth > 521;"))
        if SCREENSHOT:
            self.driver.save_screenshot(SCREENSHOT)

    def test_only_its_own_paths_are_served(self):
        # With no display, and no window-system plugin loaded at all.
        with open("/proc/%d/maps" % self.station.proc.pid) as f:
            plugins = [l.split()[-1] for l in f if "/platforms/" in l]
        self.assertEqual(plugins, [])
        status, headers, body = get(self.base + "state")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "application/json")
        self.assertEqual(headers["Cache-Control"], "no-store")
        status, headers, body = get(self.base + "hell.png")
        self.assertEqual((status, headers["Content-Type"], body[:8]), (200, "image/png", b"\x89PNG\r\n\x1a\n"))
        self.assertEqual(get(self.base)[1]["Content-Type"], "text/html; charset=utf-8")
        with open(os.path.join(self.grabs, "Q0ABC_20261222T1000Z.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
        self.assertEqual(get(self.base + "grabs/Q0ABC_20261222T1000Z.png")[0], 200)
        for path in ("grabs/..%2FORVGLAC.INI", "grabs/%2e%2e%2fORVGLAC.INI", "grabs/../ORVGLAC.INI",
                     "../ORVGLAC.INI", "%2e%2e/ORVGLAC.INI", "grabs/..%2F..%2F..%2Fetc%2Fpasswd",
                     "grabs/%2Fetc%2Fpasswd", "grabs/ORVGLAC.INI", "grabs/..png", "ORVGLAC.INI",
                     "store.dat", "state/x", "index.html"):
            self.assertEqual(get(self.base + path)[0], 404, path)
        # No control actions: other methods find nothing either.
        request = urllib.request.Request(self.base + "state", data=b"x", method="POST")
        with self.assertRaises(urllib.error.HTTPError) as e:
            urllib.request.urlopen(request, timeout=5)
        self.assertEqual(e.exception.code, 404)
        self.assertEqual(self.station.stop(), 0)
        self.assertRegex(self.station.lines[-1], r"stopped$")

    def test_hangup_rereads_the_settings(self):
        conf = os.path.join(self.folder, "glacitype.conf")
        with open(conf) as f:
            text = f.read()
        with open(conf, "w") as f:
            f.write(text.replace("BeaconEvery=1\n", "BeaconEvery=30\n").replace("BeaconAt=0", "BeaconAt=7"))
        self.station.proc.send_signal(signal.SIGHUP)
        self.station.wait_line(r"settings (re-read|will be re-read)", 10)
        self.station.wait_line(r"next beacon \S+ \d\d:(07|37) ", 90)
        self.assertIsNone(self.station.proc.poll(), "SIGHUP must not stop the station")
        self.assertEqual(self.station.stop(), 0)

    def wait(self, probe, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = probe()
            if value:
                return value
            time.sleep(0.02)
        self.fail("waited %.1f s in vain" % timeout)


class WindowPage(unittest.TestCase):
    def test_the_window_serves_the_same_page_with_http(self):
        folder = tempfile.mkdtemp(prefix="glacitype-window-")
        try:
            rx = os.path.join(folder, "rx.wav")
            subprocess.run([GLACITYPE, "send", "--text", "E", "-o", rx], check=True)
            with socket.socket() as s:
                s.bind(("127.0.0.1", 0))
                port = s.getsockname()[1]
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            window = subprocess.Popen([GLACITYPE, "--rx-file", rx, "--tx-file", os.path.join(folder, "tx.wav"),
                                       "--http", "127.0.0.1:%d" % port], cwd=folder, env=env,
                                      stderr=subprocess.DEVNULL)
            try:
                state = None
                end = time.monotonic() + 20
                while time.monotonic() < end and not (state and state["last_column"]):
                    try:
                        state = json.loads(get("http://127.0.0.1:%d/state" % port)[2])
                    except (OSError, ValueError):
                        pass
                    time.sleep(0.1)
                self.assertTrue(state and state["receiving"] and state["last_column"], state)
                self.assertEqual(get("http://127.0.0.1:%d/hell.png" % port)[0], 200)
            finally:
                window.send_signal(signal.SIGTERM)
                self.assertEqual(window.wait(timeout=20), 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class StationOnTheSoundServer(unittest.TestCase):
    """The station receiving from the private server's default source, its
    page on a free port, in a scratch folder."""

    def setUp(self):
        if not os.environ.get("PULSE_SERVER"):
            self.skipTest("no private sound server (run through scripts/test)")
        self.folder = tempfile.mkdtemp(prefix="glacitype-station-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.conf = os.path.join(self.folder, "glacitype.conf")
        with open(self.conf, "w") as f:
            f.write("[station]\nFolder=%s\nHttp=127.0.0.1:0\n" % self.folder)

    def test_receives_from_the_default_source_with_no_display(self):
        station = Station(self.folder, self.conf)
        port = station.wait_line(r"station page on port (\d+)", 20).group(1)
        # Columns arrive: the newest one's time moves on.
        state = lambda: json.loads(get("http://127.0.0.1:%s/state" % port)[2])["last_column"]
        seen, end = set(), time.monotonic() + 20
        while time.monotonic() < end and len(seen - {""}) < 3:
            seen.add(state())
            time.sleep(0.1)
        self.assertGreaterEqual(len(seen - {""}), 3, seen)
        self.assertFalse([l for l in station.lines if "Cannot open the sound" in l])
        self.assertEqual(station.stop(), 0)

    def test_every_stop_ends_with_exit_0(self):
        # The sound library's exit-time teardown races its own thread when a
        # server event comes in as the process ends, which aborted about one
        # stop in fifteen: each of many stops must end the process cleanly.
        for run in range(30):
            station = Station(self.folder, self.conf)
            port = station.wait_line(r"station page on port (\d+)", 20).group(1)
            end = time.monotonic() + 0.5 + 0.1 * (run % 10)
            while time.monotonic() < end:
                get("http://127.0.0.1:%s/state" % port)
                time.sleep(0.1)
            self.assertEqual(station.stop(), 0, "stop %d:\n%s" % (run + 1, "\n".join(station.lines)))


if __name__ == "__main__":
    GLACITYPE = sys.argv[1]
    SCREENSHOT = os.environ.get("GLACITYPE_SCREENSHOT")
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
