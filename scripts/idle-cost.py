#!/usr/bin/python3
"""What the real client costs while nobody plays: CPU, threads and memory over a quiet stretch.

It runs the built client under its own Xvfb, on a copy of the forged install, with user folders
under a temporary root, against the demo world (tools/testserver/demo.py) on loopback. For each
audio set-up asked for (SDL's default driver, the dummy driver) it measures two places: the main
menu, and standing still in the demo world after logging in (account, shard and character through
the keyboard and mouse with xdotool). Each measurement lets the client settle first, then samples
it for the given number of seconds:

  cpu      the time all its threads ran, as a share of one core (from the threads' schedstat,
           nanoseconds; the process's tick counters when those are missing)
  threads  the most threads it had at any sample
  rss      the most resident memory at any sample

and prints one line per place plus the threads that used the most time. With --check it exits 1
when a figure is far over its goal (the goals are 0.5% of a core, 8 threads, 60 MB; far means
the --slack multiple of the goal), so that a busy machine does not fail a run over noise while a
client that spins or leaks still does. The settling time lets the login song end: music that
plays is not idle.

  idle-cost.py --build build/release [--seconds 10] [--settle 12] [--audio default,dummy] [--check]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GOAL_CPU_PERCENT = 0.5
GOAL_THREADS = 8
GOAL_RSS_MB = 60.0
SAMPLE_SECONDS = 0.25
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def log(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class Failure(Exception):
    pass


# ---- the process's figures ----

def task_times(pid):
    """Run time in nanoseconds of each live thread, by thread id, with its name."""
    times = {}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return times
    for tid in tids:
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "schedstat") as f:
                ns = int(f.read().split()[0])
            with open(base + "comm") as f:
                name = f.read().strip()
        except (OSError, ValueError, IndexError):
            continue
        times[tid] = (ns, name)
    return times


def process_ticks(pid):
    """User plus system time of the whole process (living and ended threads), in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_value(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def measure(pid, seconds):
    start_tasks = task_times(pid)
    start_ticks = process_ticks(pid)
    start = time.monotonic()
    threads = 0
    rss_kb = 0
    while True:
        threads = max(threads, status_value(pid, "Threads"))
        rss_kb = max(rss_kb, status_value(pid, "VmRSS"))
        if time.monotonic() - start >= seconds:
            break
        time.sleep(SAMPLE_SECONDS)
    end_tasks = task_times(pid)
    elapsed = time.monotonic() - start
    ticks = process_ticks(pid) - start_ticks
    per_thread = []
    total_ns = 0
    for tid, (ns, name) in end_tasks.items():
        delta = ns - start_tasks.get(tid, (0, name))[0]
        total_ns += delta
        per_thread.append((delta, name, tid))
    per_thread.sort(reverse=True)
    have_schedstat = bool(end_tasks)
    cpu = (total_ns / 1e9 if have_schedstat else ticks) / elapsed * 100.0
    return {"cpu": cpu, "threads": threads, "rss": rss_kb / 1024.0, "elapsed": elapsed,
            "per_thread": [(d / 1e9 / elapsed * 100.0, n) for d, n, _ in per_thread]}


# ---- the display, the demo world and the client ----

class Session:
    def __init__(self, build, root, audio):
        self.build = build
        self.root = root
        self.audio = audio
        self.xvfb = None
        self.server = None
        self.client = None
        self.display = None
        self.window = None
        self.server_lines = []
        self.server_log = os.path.join(root, "server.log")

    def start_display(self):
        number_file = os.path.join(self.root, "display.txt")
        with open(number_file, "w") as out:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp"], stdout=out, stderr=subprocess.DEVNULL)
        for _ in range(200):
            with open(number_file) as f:
                text = f.read()
            if text.endswith("\n"):
                self.display = ":" + text.strip()
                return
            if self.xvfb.poll() is not None:
                break
            time.sleep(0.05)
        raise Failure("Xvfb did not start")

    def start_server(self, install):
        self.server = subprocess.Popen(["/usr/bin/python3", os.path.join(REPO, "tools/testserver/demo.py"),
                                        "--deployment", os.path.join(install, "deployment.cfg")],
                                       stdout=open(self.server_log, "w"), stderr=subprocess.STDOUT)
        for _ in range(100):
            m = re.search(r"^READY login=(\d+)", self.read_server(), re.M)
            if m:
                return int(m.group(1))
            if self.server.poll() is not None:
                break
            time.sleep(0.1)
        raise Failure("the demo world did not start: " + self.read_server())

    def read_server(self):
        with open(self.server_log) as f:
            return f.read()

    def wait_server(self, prefix, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if any(line.startswith(prefix) for line in self.read_server().splitlines()):
                return
            time.sleep(0.1)
        raise Failure("the demo world never said %r; it said:\n%s" % (prefix, self.read_server()))

    def start_client(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "SDL_VIDEODRIVER": "x11",
                    "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
                    "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
                    "XDG_STATE_HOME": os.path.join(self.root, "state"),
                    "XDG_RUNTIME_DIR": os.path.join(self.root, "run")})
        env.pop("SDL_AUDIODRIVER", None)
        if self.audio != "default":
            env["SDL_AUDIODRIVER"] = self.audio
        self.client = subprocess.Popen([os.path.join(self.build, "shell", "korvane")], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(1200):
            found = self.xdotool(["search", "--onlyvisible", "--name", "Korvane"], check=False)
            if found.strip():
                self.window = found.split()[0]
                self.close_audio_error_box()
                return
            if self.client.poll() is not None:
                break
            time.sleep(0.05)
        raise Failure("no Korvane window appeared; the log ends:\n" + self.report_tail())

    def close_audio_error_box(self):
        # Without a sound card SDL's default driver may fail to open; a client that says so in a
        # message box waits for it to be closed (one that runs silently shows none). The box
        # comes within a few seconds of the window.
        deadline = time.monotonic() + 6
        while time.monotonic() < deadline and self.client.poll() is None:
            # The box's title is a UTF-8 name that xdotool's name search does not match: the
            # visible top-level windows are asked for theirs.
            box = [w for w in self.xdotool(["search", "--onlyvisible", "--maxdepth", "1", "--class", ""],
                                           check=False).split()
                   if self.xdotool(["getwindowname", w], check=False).strip() == "DirectSound Error"]
            if box:
                self.xdotool(["key", "--window", box[0], "Return"], check=False)
                log("idle: (the client said 'DirectSound Error' in a message box; it was closed)")
                time.sleep(0.5)
                continue
            time.sleep(0.2)

    def report_tail(self):
        try:
            with open(os.path.join(self.root, "state", "korvane", "KVReport0.log")) as f:
                return f.read()[-1500:]
        except OSError:
            return "(no log)"

    def xdotool(self, args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(["xdotool"] + args, env=env, capture_output=True, text=True)
        if check and done.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(args), done.stderr))
        return done.stdout

    def click(self, x, y):
        self.xdotool(["mousemove", "--window", self.window, str(x), str(y), "click", "1"])

    def type(self, text):
        self.xdotool(["type", "--delay", "30", "--window", self.window, text])

    def key(self, name):
        self.xdotool(["key", "--window", self.window, name])

    def enter_world(self):
        # The main menu's account and password fields, then Enter; Enter on the shard list takes
        # the preselected shard and Enter on the character list plays the first character.
        self.click(400, 355)
        self.type("idle")
        self.click(400, 395)
        self.type("secret")
        self.key("Return")
        self.wait_server("LOGIN account")
        time.sleep(1.0)
        self.key("Return")
        self.wait_server("GAME account")
        time.sleep(1.0)
        self.key("Return")
        self.wait_server("WORLD entered")
        # The pointer rests in a corner of the game area, away from the player and the mobiles.
        self.xdotool(["mousemove", "--window", self.window, "600", "40"])

    def stop(self):
        for p in (self.client, self.server, self.xvfb):
            if p and p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


def make_install(build, root):
    """A copy of the forged install whose large files are links, with its own login file."""
    fixture = os.path.join(build, "fixtures", "install")
    if not os.path.isdir(fixture):
        raise Failure("no forged install under %s (build the fixtures target)" % fixture)
    install = os.path.join(root, "install")
    for folder, dirs, files in os.walk(fixture):
        rel = os.path.relpath(folder, fixture)
        os.makedirs(os.path.join(install, rel), exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            dst = os.path.join(install, rel, name)
            if name.lower().endswith(".cfg"):
                shutil.copyfile(src, dst)
            else:
                os.symlink(src, dst)
    for sub in ("config/korvane", "run"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    with open(os.path.join(root, "config", "korvane", "registry.cfg"), "w") as f:
        f.write("ExePath=%s\n" % os.path.join(install, "client.exe"))
    return install


def verdict(figures, slack):
    over = []
    far = []
    for key, goal, unit in (("cpu", GOAL_CPU_PERCENT, "%"), ("threads", GOAL_THREADS, ""), ("rss", GOAL_RSS_MB, " MB")):
        if figures[key] > goal:
            over.append("%s over %g%s" % (key, goal, unit))
        if figures[key] > goal * slack:
            far.append("%s far over %g%s" % (key, goal, unit))
    return over, far


def run_audio(build, audio, seconds, settle, slack, places=("main-menu", "world"), hold=0.0):
    root = tempfile.mkdtemp(prefix="korvane-idle-")
    session = Session(build, root, audio)
    far_all = []
    try:
        install = make_install(build, root)
        session.start_display()
        port = session.start_server(install)
        with open(os.path.join(install, "login.cfg"), "w") as f:
            f.write("LoginServer=127.0.0.1,%d\n" % port)
        session.start_client()
        for place in ("main-menu", "world"):
            if place == "world":
                session.enter_world()
            if place not in places:
                continue
            time.sleep(settle)
            if session.client.poll() is not None:
                raise Failure("the client ended; the log ends:\n" + session.report_tail())
            f = measure(session.client.pid, seconds)
            over, far = verdict(f, slack)
            far_all += ["%s %s: %s" % (audio, place, text) for text in far]
            log("idle: %-9s audio=%-7s cpu=%.2f%% of a core  threads=%d  rss=%.1f MB  (%.1f s)  %s" %
                (place, audio, f["cpu"], f["threads"], f["rss"], f["elapsed"],
                 "meets the goals" if not over else "; ".join(over)))
            busiest = ", ".join("%s %.2f%%" % (name, cpu) for cpu, name in f["per_thread"][:4])
            log("idle:   busiest threads: " + busiest)
            names = {}
            for _, name in f["per_thread"]:
                names[name] = names.get(name, 0) + 1
            log("idle:   threads: " + ", ".join("%s x%d" % (n, c) if c > 1 else n for n, c in sorted(names.items())))
        if hold > 0:
            log("idle: holding pid %d on display %s for %.0f s" % (session.client.pid, session.display, hold))
            time.sleep(hold)
    finally:
        session.stop()
        shutil.rmtree(root, ignore_errors=True)
    return far_all


def main():
    ap = argparse.ArgumentParser(description="The client's idle cost at the main menu and in the demo world.")
    ap.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    ap.add_argument("--seconds", type=float, default=10.0)
    # Long enough for the login song and its tail to end: a song that plays is not idle.
    ap.add_argument("--settle", type=float, default=12.0)
    ap.add_argument("--audio", default="default,dummy", help="comma-separated: default, dummy, disk...")
    ap.add_argument("--check", action="store_true", help="exit 1 when a figure is far over its goal")
    ap.add_argument("--places", default="main-menu,world", help="comma-separated: main-menu, world")
    ap.add_argument("--hold", type=float, default=0.0,
                    help="keep the client running this many seconds after the last measurement (to look at it)")
    ap.add_argument("--slack", type=float, default=4.0, help="how many times a goal counts as far over it")
    a = ap.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            log("idle: %s is not installed (Debian packages xvfb, xdotool); nothing measured" % tool)
            return 0
    far = []
    try:
        for audio in a.audio.split(","):
            far += run_audio(os.path.abspath(a.build), audio.strip(), a.seconds, a.settle, a.slack,
                             a.places.split(","), a.hold)
    except Failure as e:
        log("idle: failed: %s" % e)
        return 1
    if far and a.check:
        log("idle: far over the goals: " + "; ".join(far))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
