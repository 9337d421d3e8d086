#!/usr/bin/python3
"""What the real program does to the transmitter's lines when it is stopped.

Runs glacitype with the fake port of line_shim preloaded, drives it over the
accessibility bus (under Xvfb; the offscreen platform has no bus, so there
the program only receives with its port open), ends or interrupts it one
way, and reads the shim's log: the lines must end down, dropped by the
program itself, DTR before RTS.

  line_states.py GLACITYPE SHIM CASE      one case; exit status 0 if it holds
  line_states.py GLACITYPE SHIM --table   every case, as a table of outcomes

It runs itself in a D-Bus session of its own, with its own runtime folder
(the accessibility bus keeps its socket there), so cases can run side by
side.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

STEP = 0.05      # seconds between looks at the log or the window
TIMEOUT = 15.0   # seconds that any one wait may take


class Failed(Exception):
    pass


def wait_for(what, predicate, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        # The accessibility library learns of new windows from bus signals,
        # which only its main loop takes in.
        while GLib.MainContext.default().iteration(False):
            pass
        value = predicate()
        if value:
            return value
        time.sleep(STEP)
    raise Failed("timed out waiting for " + what)


class Station:
    """One run of the program in its own folder, with its own display."""

    def __init__(self, program, shim, platform, device=None, ready="TIOCMBIC:RTS"):
        self.dir = tempfile.TemporaryDirectory(prefix="glacitype-lines-")
        folder = self.dir.name
        self.device = device or os.path.join(folder, "ttyFAKE0")
        self.ready = ready
        self.log = os.path.join(folder, "lines.log")
        with open(os.path.join(folder, "ORVGLAC.INI"), "w") as f:
            f.write("Q0ABC COM3")
        env = dict(os.environ)
        env.update(
            LD_PRELOAD=shim,
            GLACITYPE_SHIM_DEVICE=self.device,
            GLACITYPE_SHIM_LOG=self.log,
            QT_QPA_PLATFORM=platform,
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            # The shim comes before the sanitizer runtime; the crash handler
            # under test must be the one that runs; an interrupted run leaks.
            ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0:allow_user_segv_handler=1:"
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0",
        )
        self.stderr = os.path.join(folder, "stderr.txt")
        self.command = [program, "--com", "COM3=" + self.device, "--tx-file", os.path.join(folder, "tx.wav")]
        self.app = None
        self.widgets = {}
        self.process = None
        self.xvfb = None
        try:
            self.start_program(env, platform)
        except BaseException:
            self.close()
            raise

    def start_program(self, env, platform):
        # A program that cannot start (its display lost, say) is started
        # again on a new display.
        for attempt in range(3):
            self.start(env, platform)
            try:
                # Start-up has opened the port once it has dropped RTS.
                wait_for("the port to open", lambda: self.events(since=0, call=self.ready)
                         or self.process.poll() is not None)
            except Failed as e:
                self.fail(e)
            if self.events(since=0, call=self.ready):
                return
            if attempt == 2:
                self.fail(Failed("the program ended before opening the port"))
            self.stop()

    def start(self, env, platform):
        self.xvfb = None
        if platform == "xcb":
            env["DISPLAY"] = self.start_xvfb()
        with open(self.stderr, "w") as err:
            self.process = subprocess.Popen(self.command, cwd=self.dir.name, env=env,
                                            stdout=subprocess.DEVNULL, stderr=err)

    def start_xvfb(self):
        """A display of our own, answering; a size no other server has tells it is ours."""
        width = 1280 + 8 * (os.getpid() % 97)
        for _ in range(5):
            read_end, write_end = os.pipe()
            with open(self.stderr + ".xvfb", "a") as err:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx1024x24" % width, "-nolisten", "tcp"],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=err)
            os.close(write_end)
            display = ":" + os.read(read_end, 32).decode().strip()
            os.close(read_end)

            def answers():
                probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                                       capture_output=True, text=True)
                return probe.stdout.split() == [str(width), "1024"]
            try:
                wait_for("Xvfb on " + display, answers, timeout=5)
                return display
            except Failed:
                self.xvfb.terminate()
                self.xvfb.wait()
        raise Failed("no display of our own")

    def fail(self, e):
        status = self.process.poll()
        with open(self.stderr, errors="replace") as err:
            tail = err.read()[-1500:]
        if os.path.exists(self.stderr + ".xvfb"):
            with open(self.stderr + ".xvfb", errors="replace") as err:
                tail += "\nXvfb:\n" + err.read()[-3000:]
        raise Failed("%s (program status %s)\n%s" % (e, status, tail))

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()   # it removes its lock and socket
            self.xvfb.wait()

    def close(self):
        self.stop()
        self.dir.cleanup()

    # The shim's log: (call, rts, dtr) for this program's calls.
    def records(self):
        if not os.path.exists(self.log):
            return []
        out = []
        with open(self.log) as f:
            for line in f:
                pid, call, rts, dtr = line.split()
                if int(pid) == self.process.pid:
                    out.append((call, rts == "RTS=1", dtr == "DTR=1"))
        return out

    def events(self, since, call):
        return [r for r in self.records()[since:] if r[0].startswith(call)]

    # The window over the accessibility bus.
    def widget(self, name, role):
        if self.app is None:
            def find_app():
                for a in pyatspi.Registry.getDesktop(0):
                    if a is not None and a.get_process_id() == self.process.pid:
                        return a
                return None
            try:
                self.app = wait_for("the window on the accessibility bus", find_app)
            except Failed:
                d = pyatspi.Registry.getDesktop(0)
                raise Failed("the window on the accessibility bus; desktop has %s, pid %d" % (
                    [(a.name, a.get_process_id()) for a in d if a is not None], self.process.pid))
        key = (name, role)
        if key not in self.widgets:
            self.widgets[key] = wait_for(
                repr(name), lambda: pyatspi.findDescendant(
                    self.app, lambda a: a.name == name and a.getRoleName() == role))
        return self.widgets[key]

    def press(self, name, role="push button"):
        w = self.widget(name, role)
        wait_for(repr(name) + " to be enabled",
                 lambda: w.getState().contains(pyatspi.STATE_ENABLED))
        w.queryAction().doAction(0)

    def type_text(self, text):
        self.widget("Transmit text", "text").queryEditableText().setTextContents(text)

    def raised(self, since, line):
        return self.events(since, "TIOCMBIS:" + line)


# Starting states: what is on the air when the case's ending comes.
def transmitting(s):
    s.type_text("8")          # the first Hell column of "8" keys early
    mark = len(s.records())
    s.press("Tx ON")
    wait_for("DTR to be keyed", lambda: s.raised(mark, "DTR"))


def setup_open_then_transmitting(s):
    s.press("Set Up", "menu item")   # its OK keeps working during a transmission
    transmitting(s)


def tuning(s):
    mark = len(s.records())
    s.press("Tx ON")
    wait_for("PTT", lambda: s.raised(mark, "RTS"))
    s.press("Tune Up On")


def sending_cw_ident(s):
    mark = len(s.records())
    s.press("Tx ON")
    wait_for("PTT", lambda: s.raised(mark, "RTS"))
    s.press("CW I/D")
    wait_for("the Morse keying", lambda: s.raised(mark, "DTR"))


def receiving(s):
    pass


# Endings. Each returns True if the program is expected to end.
def press_tx_off(s):
    s.press("Tx OFF")
    return False


def exit_menu(s):
    s.press("Exit", "menu item")
    return True


def send(sig):
    def ending(s):
        s.process.send_signal(sig)
        return True
    return ending


def kill_x_server(s):
    s.xvfb.kill()
    s.xvfb.wait()
    return True


def set_up_none(s):
    s.press("NONE", "radio button")
    s.press("OK")
    return False


CASES = {
    # name: (platform, start, ending, exit status if it ends)
    "tx-off": ("xcb", transmitting, press_tx_off, None),
    "window-close": ("xcb", transmitting, exit_menu, 0),
    "sigterm": ("xcb", transmitting, send(signal.SIGTERM), 0),
    "sigint": ("xcb", transmitting, send(signal.SIGINT), 0),
    "sighup": ("xcb", transmitting, send(signal.SIGHUP), 0),
    "sigquit": ("xcb", transmitting, send(signal.SIGQUIT), 0),
    "x-server-killed": ("xcb", transmitting, kill_x_server, 1),
    "sigsegv": ("xcb", transmitting, send(signal.SIGSEGV), -signal.SIGSEGV),
    "setup-none": ("xcb", setup_open_then_transmitting, set_up_none, None),
    "tune-then-close": ("xcb", tuning, exit_menu, 0),
    "tx-off-during-cw-ident": ("xcb", sending_cw_ident, press_tx_off, None),
    "offscreen-sigterm": ("offscreen", receiving, send(signal.SIGTERM), 0),
    "offscreen-sighup": ("offscreen", receiving, send(signal.SIGHUP), 0),
    "offscreen-sigquit": ("offscreen", receiving, send(signal.SIGQUIT), 0),
    "offscreen-sigsegv": ("offscreen", receiving, send(signal.SIGSEGV), -signal.SIGSEGV),
    "offscreen-sigabrt": ("offscreen", receiving, send(signal.SIGABRT), -signal.SIGABRT),
}

# After an ending that leaves the program running, how long it is watched
# for a line raised again: a Morse identification keys for about 5 s.
SETTLE = {"tx-off-during-cw-ident": 6.0}
SETTLE_DEFAULT = 1.0   # seconds


def run(program, shim, name):
    """The outcome of one case: a dict of what was seen."""
    platform, start, ending, status = CASES[name]
    s = Station(program, shim, platform)
    try:
        start(s)
        mark = len(s.records())
        ends = ending(s)
        if ends:
            wait_for("the program to end", lambda: s.process.poll() is not None)
        else:
            wait_for("PTT to drop", lambda: s.events(mark, "TIOCMBIC:RTS") or s.events(mark, "close"))
            time.sleep(SETTLE.get(name, SETTLE_DEFAULT))
        opened = [r[0] for r in s.records()[:mark]]
        after = s.records()[mark:]
        calls = [r[0] for r in after]
        final = s.records()[-1]
        drops = [c for c in calls if c in ("TIOCMBIC:DTR", "TIOCMBIC:RTS", "TIOCMBIC:RTS+DTR")]
        last_rts_drop = max((i for i, c in enumerate(calls) if c == "TIOCMBIC:RTS"), default=None)
        return {
            # the port opened for this program alone, with HUPCL and nothing else set
            "opened": all(c in opened for c in ("flock:ok", "TIOCEXCL", "tcsetattr:HUPCL=1")),
            "rts": final[1], "dtr": final[2],
            "dropped": "TIOCMBIC:DTR" in calls and last_rts_drop is not None,
            "dtr_first": last_rts_drop is not None and "TIOCMBIC:DTR" in calls[:last_rts_drop],
            # The ending takes effect a moment after it is sent, and a line may
            # still change in between; once PTT is down nothing may rise.
            "raised_after": sum(1 for c in calls[(last_rts_drop or 0):] if c.startswith("TIOCMBIS")),
            "drops": drops,
            "ended": s.process.poll(), "expected_status": status if ends else None,
            "stderr": open(s.stderr, errors="replace").read(),
        }
    finally:
        s.close()


def second_program(program, shim):
    """A second copy on the port of a transmitting first one: refused, and
    the first one's lines untouched."""
    first = Station(program, shim, "xcb")
    try:
        transmitting(first)
        mark = len(first.records())
        second = Station(program, shim, "xcb", device=first.device, ready="flock:busy")
        try:
            warning = second.widget("Cannot open COM Port", "label")
            calls = [r[0] for r in second.records()]
            return {
                "refused": warning is not None and "flock:busy" in calls,
                "second_touched_lines": [c for c in calls if c.startswith("TIOCM")],
                "first_changed": [r for r in first.records()[mark:] if r[0] in ("open", "close")],
                "first_rts": first.records()[-1][1],
            }
        finally:
            second.close()
    finally:
        first.close()


def run_in_own_session():
    """Runs this script again inside a session bus and runtime folder of its
    own, where the accessibility bus lives; its exit status."""
    with tempfile.TemporaryDirectory(prefix="glacitype-lines-run-") as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, GLACITYPE_LINES_SESSION="1", XDG_RUNTIME_DIR=runtime)
        return subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv, env=env)


def holds(o):
    return (o["opened"] and not o["rts"] and not o["dtr"] and o["dropped"] and o["dtr_first"]
            and o["raised_after"] == 0 and o["ended"] == o["expected_status"])


def main():
    if "GLACITYPE_LINES_SESSION" not in os.environ:
        return run_in_own_session()
    program, shim, name = sys.argv[1:4]
    # A test run that is stopped must not leave the program or Xvfb behind.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))
    if name == "--table":
        print("| case | RTS | DTR | dropped by the program (DTR, then RTS) | raised again | exit |")
        print("|---|---|---|---|---|---|")
        for case in CASES:
            try:
                o = run(program, shim, case)
                print("| %s | %d | %d | %s | %d | %s |" % (
                    case, o["rts"], o["dtr"], "yes" if o["dropped"] and o["dtr_first"] else "no",
                    o["raised_after"], o["ended"]))
            except Failed as e:
                print("| %s | ? | ? | %s | | |" % (case, str(e).replace("\n", " / ")))
        return 0
    if name == "second-program":
        o = second_program(program, shim)
        if o["refused"] and not o["second_touched_lines"] and not o["first_changed"] and o["first_rts"]:
            return 0
        print("case %s: %s" % (name, o))
        return 1
    o = run(program, shim, name)
    if holds(o):
        return 0
    print("case %s: %s" % (name, {k: v for k, v in o.items() if k != "stderr"}))
    print(o["stderr"][-2000:])
    return 1


if __name__ == "__main__":
    sys.exit(main())
