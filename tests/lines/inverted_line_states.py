#!/usr/bin/python3
"""The real program's lines for an interface that keys on a low line.

With --invert-rts --invert-dtr every step is the inverse of the plain case,
as the preloaded fake port sees it: the lines are up from the open on, RTS
goes low only while transmitting and DTR only for a black pixel, and after
the case's ending both are up again, raised by the program itself, DTR
first; HUPCL is never set, since the driver's drop at the last close would
key the transmitter.

  inverted_line_states.py GLACITYPE SHIM CASE   exit status 0 if it holds
"""
import os
import sys

import line_states as ls


class InvertedStation(ls.Station):
    def start_program(self, env, platform):
        self.command += ["--invert-rts", "--invert-dtr"]
        for attempt in range(3):
            self.start(env, platform)
            # Start-up has opened the port once it has put RTS off: up.
            ls.wait_for("the port to open", lambda: self.events(0, "TIOCMBIS:RTS") or self.process.poll() is not None)
            if self.events(0, "TIOCMBIS:RTS"):
                return
            if attempt == 2:
                self.fail(ls.Failed("the program ended before opening the port"))
            self.stop()

    # An inverted line is keyed when it is cleared.
    def raised(self, since, line):
        return self.events(since, "TIOCMBIC:" + line)


CASES = ["tx-off", "window-close", "sigterm", "sigsegv", "x-server-killed", "offscreen-sigsegv"]


def run(program, shim, name):
    platform, start, ending, status = ls.CASES[name]
    s = InvertedStation(program, shim, platform)
    try:
        start(s)
        mark = len(s.records())
        ends = ending(s)
        if ends:
            ls.wait_for("the program to end", lambda: s.process.poll() is not None)
        else:
            ls.wait_for("PTT to go off", lambda: s.events(mark, "TIOCMBIS:RTS"))
            ls.time.sleep(ls.SETTLE_DEFAULT)
        records = s.records()
        before, after = records[:mark], records[mark:]
        calls = [r[0] for r in after]
        keyed = [i for i, r in enumerate(before) if not r[1] or not r[2]]
        first_ptt = next((i for i, r in enumerate(before) if r[0] == "TIOCMBIC:RTS"), None)
        faults = []
        if not before or before[0][0] != "open" or not (before[0][1] and before[0][2]):
            faults.append("the open did not leave both lines up")
        if platform == "xcb" and first_ptt is None:
            faults.append("PTT never went low during the transmission")
        if keyed and (first_ptt is None or keyed[0] < first_ptt):
            faults.append("a line went low before PTT: %s" % (before[keyed[0]],))
        if not (records[-1][1] and records[-1][2]):
            faults.append("the lines end low: %s" % (records[-1],))
        if "TIOCMBIS:DTR" not in calls or "TIOCMBIS:RTS" not in calls:
            faults.append("the program did not put both lines off itself: %s" % calls)
        elif calls.index("TIOCMBIS:DTR") > len(calls) - 1 - calls[::-1].index("TIOCMBIS:RTS"):
            faults.append("RTS went off before DTR: %s" % calls)
        if any(c.startswith("TIOCMBIC") for c in calls):
            faults.append("a line was keyed after the ending: %s" % calls)
        if any(r[0] == "tcsetattr:HUPCL=1" for r in records):
            faults.append("HUPCL was set")
        if s.process.poll() != (status if ends else None):
            faults.append("exit status %s, not %s" % (s.process.poll(), status if ends else None))
        return faults, open(s.stderr, errors="replace").read()
    finally:
        s.close()


def main():
    if "GLACITYPE_LINES_SESSION" not in os.environ:
        return ls.run_in_own_session()
    program, shim, name = sys.argv[1:4]
    ls.signal.signal(ls.signal.SIGTERM, lambda *_: sys.exit(2))
    faults, stderr = run(program, shim, name)
    if not faults:
        return 0
    print("inverted %s: %s" % (name, "; ".join(faults)))
    print(stderr[-2000:])
    return 1


if __name__ == "__main__":
    sys.exit(main())
