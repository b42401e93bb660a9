#!/usr/bin/env python3
"""Renders the benchmark groove with ritmolux-render and with the percussion
players from Debian's archive that can render offline, and prints what each
one costs.

Every program gets the same one-minute, eight-instrument groove (groove.py)
in its own format, no effects and the recorded tempo. Each render runs once
to warm the caches and then --runs times; the table shows the medians. CPU
time is user + system time of the program and everything it waited for, read
with wait4(), so other developers' jobs on the machine barely move it; wall
time does move with them. A one-beat render of the same groove measures what
a program spends starting up and shutting down, so "net" is the cost of the
minute of music itself.

Each output is decoded with sox and checked: at least 59.9 s long, sound in
every second of the minute, and hits where the groove puts them (the output's
10 ms loudness envelope correlated with one built from the hit list and our
own recordings; "lag" is the shift that fits best). A program that fails is
reported as failing, never dropped from the table.

Then the loop-set renders no peer can do, the Google Benchmark suite of the
same Release build and the standalone app's peak memory at rest.

Standard library only (plus sox, Xvfb and the programs under test).
"""

import argparse
import array
import json
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
import groove  # noqa: E402

RATE = groove.SAMPLE_RATE
FRAME = RATE // 100                   # 10 ms loudness frames
SILENCE_DBFS = -50.0                  # a second quieter than this counts as silent
MIN_SECONDS = groove.SECONDS - 0.1
# The hit check: r is the correlation of the output's loudness envelope with
# the expected one. The same groove scores about 0.9 on our recordings and
# about 0.6 on a General MIDI kit's different sounds; the groove played at
# half speed scores 0.4. A constant offset up to MAX_LAG_MS passes (it is
# shown), a larger one fails.
MIN_HIT_CORRELATION = 0.5
MAX_LAG_MS = 30
SF2 = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TIME = "/usr/bin/time"
TIMIDITY_CFG = "/etc/timidity/fluidr3_gm.cfg"
# DrumGizmo 0.9.20's command line plays a MIDI file at half speed (a hit one
# second in sounds at two seconds, whatever the file's tempo or the output
# rate), so it gets twice the speed to play the groove in time. The hit check
# below would show it if a later version stopped doing that.
DRUMGIZMO_SPEED = "2"


# ------------------------------------------------------------------ sandbox
def sandbox_env(root):
    """An environment that keeps a program away from any running sound server.

    Own HOME, TMPDIR and XDG folders (a PulseAudio client looks for its
    socket in XDG_RUNTIME_DIR, which is empty here); no JACK, PulseAudio or
    PipeWire variables and no display; and JACK told neither to start a
    server nor to look for one by a name anybody runs, so a JACK client fails
    to connect even while a colleague's dummy server is up."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("JACK", "PULSE", "PIPEWIRE", "XDG_"))
           and k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "ALSA_CONFIG_PATH")}
    folders = {"HOME": "home", "TMPDIR": "tmp", "XDG_RUNTIME_DIR": "run",
               "XDG_CONFIG_HOME": "home/.config", "XDG_CACHE_HOME": "home/.cache",
               "XDG_DATA_HOME": "home/.local/share"}
    for variable, sub in folders.items():
        path = os.path.join(root, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[variable] = path
    env["JACK_NO_START_SERVER"] = "1"
    env["JACK_DEFAULT_SERVER"] = "ritmolux-bench-no-server"
    return env


def run_measured(argv, env, cwd, log_path, timeout):
    """Runs argv to the end; returns (exit status or "timeout", CPU s, wall s, peak RSS MiB).

    wait4() gives this one child's own CPU time (its threads and the
    processes it waited for), unlike RUSAGE_CHILDREN, which accumulates. Its
    ru_maxrss is no use here: Linux starts a child's peak from the memory of
    the process that forked it, this script with its decoded audio, so the
    peak comes from /usr/bin/time, which forks the program from a small
    process. The program runs in a session of its own so that a timeout
    kills everything it started."""
    rss_file = os.path.join(cwd, ".peak-rss")
    with open(log_path, "ab") as log:
        log.write(("\n$ " + " ".join(argv) + "\n").encode())
        log.flush()
        start = time.perf_counter()
        proc = subprocess.Popen([TIME, "-f", "%M", "-o", rss_file] + argv, env=env, cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        expired = threading.Event()

        def stop():
            expired.set()
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(timeout, stop)
        timer.start()
        _pid, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        timer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
    try:
        with open(rss_file) as f:
            peak = int(f.read().split()[-1]) / 1024.0
    except (OSError, ValueError, IndexError):
        peak = math.nan
    code = "timeout" if expired.is_set() else proc.returncode
    return code, usage.ru_utime + usage.ru_stime, wall, peak


# ---------------------------------------------------------------- analysis
def decode(path):
    """The file as 16-bit mono samples at 44.1 kHz, through sox."""
    result = subprocess.run(["sox", "-V1", path, "-t", "raw", "-e", "signed-integer", "-b", "16",
                             "-c", "1", "-r", str(RATE), "-"], capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.decode(errors="replace").strip() or "sox failed")
    samples = array.array("h")
    samples.frombytes(result.stdout)
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def frame_energies(samples):
    energies = []
    for i in range(0, len(samples) - FRAME + 1, FRAME):
        frame = samples[i:i + FRAME]
        energies.append(sum(x * x for x in frame) / FRAME)
    return energies


def dbfs(peak):
    return 20.0 * math.log10(peak / 32768.0) if peak > 0 else -math.inf


def expected_envelope(samples_dir, frames):
    """Loudness envelope the hit list should produce: each recording's own
    envelope added in at its hit times, scaled by velocity."""
    shapes = [frame_energies(decode(os.path.join(samples_dir, t[1]))) for t in groove.TRACKS]
    envelope = [0.0] * frames
    for step, track, velocity in groove.hits():
        first = int(round(step * groove.STEP_SECONDS * 100))
        gain = (velocity / 127.0) ** 2
        for k, energy in enumerate(shapes[track - 1]):
            if first + k >= frames:
                break
            envelope[first + k] += gain * energy
    return envelope


def to_db(energies):
    floor = (32768.0 * 10 ** (-60 / 20)) ** 2
    return [10.0 * math.log10(e + floor) for e in energies]


def best_correlation(a, b, max_lag):
    """(Pearson r, lag in frames) of the best alignment of b against a."""
    best = (-2.0, 0)
    n = min(len(a), len(b))
    for lag in range(-max_lag, max_lag + 1):
        xs = a[max_lag:n - max_lag]
        ys = b[max_lag + lag:n - max_lag + lag]
        mx, my = statistics.fmean(xs), statistics.fmean(ys)
        sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
        sxx = sum((x - mx) ** 2 for x in xs)
        syy = sum((y - my) ** 2 for y in ys)
        r = sxy / math.sqrt(sxx * syy) if sxx > 0 and syy > 0 else 0.0
        if r > best[0]:
            best = (r, lag)
    return best


def spans(seconds):
    """[2, 3, 4, 9] -> "2-4, 9" (second 2 is the one from 2.0 s to 3.0 s)."""
    parts, start = [], None
    for i, second in enumerate(seconds):
        if start is None:
            start = second
        if i + 1 == len(seconds) or seconds[i + 1] != second + 1:
            parts.append(str(start) if start == second else "%d-%d" % (start, second))
            start = None
    return ", ".join(parts)


def check_output(paths, reference_db):
    """Checks the rendered file(s) of one program; returns (ok, summary)."""
    missing = [p for p in paths if not os.path.isfile(p)]
    if missing:
        return False, "no output file " + os.path.basename(missing[0])
    try:
        channels = [decode(p) for p in paths]
    except RuntimeError as error:
        return False, "unreadable output: %s" % error
    length = min(len(c) for c in channels)
    seconds = length / RATE
    silent = []
    for second in range(int(groove.SECONDS)):
        lo, hi = second * RATE, min((second + 1) * RATE, length)
        peak = max((max(abs(min(c[lo:hi])), max(c[lo:hi])) if hi > lo else 0) for c in channels)
        if dbfs(peak) < SILENCE_DBFS:
            silent.append(second)
    problems = []
    if seconds < MIN_SECONDS:
        problems.append("only %.3f s long" % seconds)
    if silent:
        problems.append("silent in second%s %s" % ("s" if len(silent) > 1 else "", spans(silent)))
    summary = "%.3f s" % seconds
    if len(silent) < int(groove.SECONDS) and reference_db is not None:
        mixed = channels[0] if len(channels) == 1 else array.array(
            "h", ((a + b) // 2 for a, b in zip(channels[0], channels[1])))
        r, lag = best_correlation(reference_db, to_db(frame_energies(mixed)), 10)
        summary += ", hits r=%.2f lag %+d ms" % (r, lag * 10)
        if r < MIN_HIT_CORRELATION:
            problems.append("the hits do not follow the groove")
        elif abs(lag) * 10 > MAX_LAG_MS:
            problems.append("hits %+d ms off the groove" % (lag * 10))
    return (not problems), (summary if not problems else summary + "; FAIL: " + "; ".join(problems))


# ----------------------------------------------------------------- programs
def package_version(package):
    """The upstream part of an installed package's version: 2.3.1-2 -> 2.3.1."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    if result.returncode != 0:
        return "?"
    version = result.stdout.strip().split(":")[-1]
    return version.rsplit("-", 1)[0].split("+")[0]


class Program:
    def __init__(self, name, package, argv, outputs, prepare=None):
        self.name = name
        self.key = "-".join("".join(c if c.isalnum() else " " for c in name.replace("{v}", "")).split())
        self.package = package
        self.argv = argv          # function (take folder, take) -> argv
        self.outputs = outputs    # function (take folder) -> output files
        self.prepare = prepare    # function (sandbox root) -> None


def hydrogen_config(root):
    """Hydrogen's CLI opens an audio and a MIDI driver before it exports.
    Configured as it ships ("Auto", ALSA sequencer) it tries JACK, may start
    a JACK server, and loses seconds of wall time; its fake audio driver and
    no MIDI driver keep the export device-free."""
    folder = os.path.join(root, "home", ".hydrogen")
    os.makedirs(folder, exist_ok=True)
    with open("/usr/share/hydrogen/data/hydrogen.default.conf") as f:
        text = f.read()
    text = text.replace("<audio_driver>Auto</audio_driver>", "<audio_driver>Fake</audio_driver>")
    text = text.replace("<driverName>ALSA</driverName>", "<driverName>None</driverName>")
    with open(os.path.join(folder, "hydrogen.conf"), "w") as f:
        f.write(text)


def make_programs(render):
    def out(folder, name):
        return os.path.join(folder, name)

    return [
        Program("ritmolux-render", None,
                lambda d, t: [render, "-q", "-o", out(d, "ritmolux.wav"), "--entry", "kit",
                              "--hits-file", t["hits"], "--seconds", "%.6f" % t["seconds"]],
                lambda d: [out(d, "ritmolux.wav")]),
        Program("h2cli {v}", "hydrogen",
                lambda d, t: ["h2cli", "-s", t["h2song"], "-o", out(d, "hydrogen.wav"), "-r", str(RATE), "-b", "16"],
                lambda d: [out(d, "hydrogen.wav")], prepare=hydrogen_config),
        Program("drumgizmo {v}", "drumgizmo",
                lambda d, t: ["drumgizmo", "-i", "midifile",
                              "-I", "file=%s,midimap=%s,speed=%s" % (t["mid"], t["midimap"], DRUMGIZMO_SPEED),
                              "-o", "wavfile", "-O", "file=%s,srate=%d" % (out(d, "drumgizmo-"), RATE),
                              "-e", str(int(round(t["seconds"] * RATE))), t["kit"]],
                lambda d: [out(d, "drumgizmo-L-0.wav"), out(d, "drumgizmo-R-1.wav")]),
        Program("fluidsynth {v} -F", "fluidsynth",
                lambda d, t: ["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", str(RATE),
                              "-O", "s16", "-T", "wav", "-F", out(d, "fluidsynth.wav"), SF2, t["mid"]],
                lambda d: [out(d, "fluidsynth.wav")]),
        # As it ships, FluidSynth reads the whole 148 MB soundfont before the
        # first note; told to load only the samples the file plays, it starts
        # far quicker. Both are shown so that the ratio is not all start-up.
        Program("fluidsynth {v} -F, dyn. load", "fluidsynth",
                lambda d, t: ["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", str(RATE),
                              "-o", "synth.dynamic-sample-loading=1",
                              "-O", "s16", "-T", "wav", "-F", out(d, "fluidsynth.wav"), SF2, t["mid"]],
                lambda d: [out(d, "fluidsynth.wav")]),
        Program("timidity {v}", "timidity",
                lambda d, t: ["timidity", "-c", TIMIDITY_CFG, "-idq", "-Ow", "-o", out(d, "timidity.wav"),
                              "-s", str(RATE), "--output-16bit", "--output-stereo",
                              "-EFreverb=d", "-EFchorus=d", "-EFdelay=d", t["mid"]],
                lambda d: [out(d, "timidity.wav")]),
    ]


def write_takes(work, samples_dir):
    """The groove for every program: the minute, and its first beat."""
    takes = {}
    for take, beats in (("minute", groove.BEATS), ("beat", 1)):
        folder = os.path.join(work, "groove-" + take)
        os.makedirs(folder, exist_ok=True)
        t = {"beats": beats, "seconds": beats * 60.0 / groove.BPM,
             "hits": os.path.join(folder, "groove.hits"), "mid": os.path.join(folder, "groove.mid"),
             "h2song": os.path.join(folder, "groove.h2song")}
        groove.write_hits_file(t["hits"], beats)
        groove.write_midi_file(t["mid"], beats)
        groove.write_hydrogen_song(t["h2song"], samples_dir, beats)
        t["kit"], t["midimap"] = groove.write_drumgizmo_kit(os.path.join(work, "drumgizmo-kit"), samples_dir)
        takes[take] = t
    return takes


def measure(program, takes, work, runs, timeout):
    """Warm-up plus `runs` measured renders of each take; checks the minute."""
    root = os.path.join(work, "sandbox", program.key)
    shutil.rmtree(root, ignore_errors=True)
    env = sandbox_env(root)
    if program.prepare:
        program.prepare(root)
    result = {"name": program.name}
    for take in ("beat", "minute"):
        folder = os.path.join(root, "out-" + take)
        os.makedirs(folder, exist_ok=True)
        argv = program.argv(folder, takes[take])
        samples = []
        for i in range(runs + 1):
            for f in program.outputs(folder):
                if os.path.exists(f):
                    os.remove(f)
            code, cpu, wall, rss = run_measured(argv, env, folder, os.path.join(root, "log.txt"), timeout)
            if code != 0:
                result["error"] = "%s exited with %s on the %s take (log: %s)" % (
                    program.name, code, take, os.path.join(root, "log.txt"))
                return result
            if i > 0:
                samples.append((cpu, wall, rss))
        result[take] = {"cpu": statistics.median(s[0] for s in samples),
                        "wall": statistics.median(s[1] for s in samples),
                        "rss": max(s[2] for s in samples),
                        "outputs": program.outputs(folder)}
    return result


# ----------------------------------------------------------- the rest of it
def google_benchmarks(bench, timeout):
    if not os.path.isfile(bench):
        return ["  (no %s in this build)" % bench]
    result = subprocess.run([bench, "--benchmark_format=json"], capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        return ["  ritmolux_bench failed (exit %d): %s" % (result.returncode, result.stderr.strip()[-400:])]
    data = json.loads(result.stdout)
    standard = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "label", "family_index", "per_family_instance_index",
                "aggregate_name", "aggregate_unit", "error_occurred", "error_message"}
    rows = []
    for b in data.get("benchmarks", []):
        # A benchmark repeated by its own settings shows as its median only.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = "/".join(part for part in b.get("run_name", b["name"]).split("/")
                        if not part.startswith(("min_time:", "repeats:", "iterations:")))
        if b.get("run_type") == "aggregate":
            name += " (median of %d)" % b.get("repetitions", 0)
        extras = ["%s=%.4g" % (k, v) for k, v in b.items() if k not in standard and isinstance(v, (int, float))]
        note = "  ".join(([b["label"]] if b.get("label") else []) + extras)
        rows.append((name, b, note))
    width = max([len(r[0]) for r in rows] + [9])
    lines = ["  %-*s %12s %12s  %s" % (width, "benchmark", "time", "CPU", "label / counters")]
    for name, b, note in rows:
        lines.append("  %-*s %9.3f %-2s %9.3f %-2s  %s" % (width, name, b["real_time"], b["time_unit"],
                                                            b["cpu_time"], b["time_unit"], note))
    if not any("process" in r[0].lower() for r in rows):
        lines.append("  (this build has no processBlock benchmark yet, so no real-time fractions from it)")
    context = data.get("context", {})
    lines.append("  (%s; %s CPUs at %s MHz; time is wall time, which other jobs on the machine stretch)" % (
        context.get("date", "?"), context.get("num_cpus", "?"), context.get("mhz_per_cpu", "?")))
    return lines


def standalone_memory(app, work, settle):
    """Peak resident memory (VmHWM) of the standalone app after `settle`
    seconds at rest on a private Xvfb display, in its own sandbox."""
    if not os.path.isfile(app):
        return "no standalone app at %s" % app
    if not shutil.which("Xvfb"):
        return "Xvfb is not installed"
    root = os.path.join(work, "sandbox", "standalone")
    shutil.rmtree(root, ignore_errors=True)
    env = sandbox_env(root)
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    app_proc = None
    try:
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            return "Xvfb did not start"
        env["DISPLAY"] = ":" + display
        with open(os.path.join(root, "log.txt"), "wb") as log:
            app_proc = subprocess.Popen([app], env=env, cwd=root, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        time.sleep(settle)
        if app_proc.poll() is not None:
            return "the app quit by itself with status %s (log: %s/log.txt)" % (app_proc.returncode, root)
        status = {}
        with open("/proc/%d/status" % app_proc.pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                status[key] = value.strip()
        return "VmHWM %s, VmRSS %s after %g s at rest (%s threads)" % (
            status.get("VmHWM", "?"), status.get("VmRSS", "?"), settle, status.get("Threads", "?"))
    finally:
        for proc in (app_proc, xvfb):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


def source_description():
    """Which sources the build came from: the commit, and whether the work
    tree had changes on top (a shared checkout often does)."""
    repo = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    head = subprocess.run(["git", "-C", repo, "log", "-1", "--format=%h %s"], capture_output=True, text=True)
    if head.returncode != 0:
        return "sources in %s (not a git checkout)" % repo
    dirty = subprocess.run(["git", "-C", repo, "status", "--porcelain", "--untracked-files=no", "--", "Source",
                            "render", "CMakeLists.txt"], capture_output=True, text=True).stdout.strip()
    return "built from %s%s" % (head.stdout.strip()[:70],
                                 " + uncommitted changes in Source/, render/ or CMakeLists.txt" if dirty else "")


def fmt_ratio(ours, theirs):
    return "%.2f" % (ours / theirs) if ours is not None and theirs else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="Release build folder")
    parser.add_argument("--samples", required=True, help="folder holding the kit's recordings (Images/)")
    parser.add_argument("--work", required=True, help="scratch folder for grooves, sandboxes and renders")
    parser.add_argument("--runs", type=int, default=3, help="measured renders per program (median)")
    parser.add_argument("--timeout", type=float, default=300.0, help="seconds before a render is given up")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    samples_dir = os.path.abspath(args.samples)
    os.makedirs(work, exist_ok=True)
    render = os.path.join(args.build, "ritmolux-render")
    load_before = os.getloadavg()

    takes = write_takes(work, samples_dir)
    reference = expected_envelope(samples_dir, int(groove.SECONDS * 100))
    reference_db = to_db(reference)

    report = []
    say = report.append
    say("Ritmolux against Debian's offline percussion players")
    say("groove: %d BPM samba, %d hits over %.0f s on the kit's 8 tracks, 44.1 kHz, no effects; "
        "median of %d runs after a warm-up" % (groove.BPM, len(groove.hits()), groove.SECONDS, args.runs))
    say("ritmolux: %s" % source_description())
    say("")

    results = []
    for program in make_programs(render):
        label = program.name.replace("{v}", package_version(program.package) if program.package else "")
        executable = program.argv(work, takes["minute"])[0]
        if not shutil.which(executable) and not os.path.isfile(executable):
            results.append({"name": label, "error": "%s is not installed" % executable})
            continue
        print("rendering with %s ..." % label, file=sys.stderr, flush=True)
        r = measure(program, takes, work, args.runs, args.timeout)
        r["name"] = label
        if "minute" in r:
            r["ok"], r["check"] = check_output(r["minute"]["outputs"], reference_db)
        results.append(r)

    ours = results[0].get("minute", {}).get("cpu") if results else None
    ours_net = (results[0]["minute"]["cpu"] - results[0]["beat"]["cpu"]) if results and "minute" in results[0] else None
    say("%-30s %8s %8s %8s %8s %8s %7s %7s  %s" % ("program", "CPU s", "1-beat", "net", "wall s", "MiB",
                                                  "ours/", "net", "output check"))
    say("%-30s %8s %8s %8s %8s %8s %7s %7s" % ("", "(60 s)", "CPU s", "CPU s", "(60 s)", "peak", "theirs", "ratio"))
    for r in results:
        if "error" in r:
            say("%-30s FAILED: %s" % (r["name"], r["error"]))
            continue
        m, b = r["minute"], r["beat"]
        net = m["cpu"] - b["cpu"]
        say("%-30s %8.3f %8.3f %8.3f %8.3f %8.1f %7s %7s  %s" % (
            r["name"], m["cpu"], b["cpu"], net, m["wall"], m["rss"], fmt_ratio(ours, m["cpu"]),
            fmt_ratio(ours_net, net) if net > 0.005 else "-", r["check"]))
    say("(ours/theirs below 1: Ritmolux needs less CPU. net = minute minus one-beat render, the start-up"
        " excluded; no net ratio when a program's net is below 5 ms. Hits: r = envelope correlation with"
        " the groove, lag < 0 = early.)")
    say("")

    say("Loop set, which no peer can play (ritmolux-render, 60 s, tracks 1-7 latched):")
    loop_takes = [
        ("recorded tempo, no effects", ["--latch", "1,2,3,4,5,6,7"]),
        ("110 BPM, all effects", ["--latch", "1,2,3,4,5,6,7", "--fx", "3,4,5,6", "--highpass", "200",
                                  "--lowpass", "6000", "--reverb", "0.2", "--bpm", "110"]),
    ]
    loop_failures = 0
    if os.path.isfile(render):
        root = os.path.join(work, "sandbox", "loop-set")
        env = sandbox_env(root)
        for title, options in loop_takes:
            output = os.path.join(root, "loops.wav")
            argv = [render, "-q", "-o", output, "--entry", "loops", "--seconds", "%g" % groove.SECONDS] + options
            samples = []
            failure = None
            for i in range(args.runs + 1):
                code, cpu, wall, rss = run_measured(argv, env, root, os.path.join(root, "log.txt"), args.timeout)
                if code != 0:
                    failure = "exited with %s (log: %s/log.txt)" % (code, root)
                    break
                if i > 0:
                    samples.append((cpu, wall, rss))
            if failure:
                say("  %-28s FAILED: %s" % (title, failure))
                loop_failures += 1
                continue
            cpu = statistics.median(s[0] for s in samples)
            ok, check = check_output([output], None)
            loop_failures += 0 if ok else 1
            say("  %-28s CPU %.3f s (%.1f%% of real time), wall %.3f s, %.1f MiB; %s" % (
                title, cpu, 100.0 * cpu / groove.SECONDS, statistics.median(s[1] for s in samples),
                max(s[2] for s in samples), check))
        say("  options: " + " ".join(loop_takes[-1][1]))
    else:
        say("  (no ritmolux-render in %s)" % args.build)
    say("")

    say("Google Benchmark, %s:" % os.path.join(args.build, "bench", "ritmolux_bench"))
    print("running the Google Benchmark suite ...", file=sys.stderr, flush=True)
    report.extend(google_benchmarks(os.path.join(args.build, "bench", "ritmolux_bench"), 900))
    say("")

    app = os.path.join(args.build, "Ritmolux_artefacts", "Release", "Standalone", "Ritmolux")
    print("measuring the standalone app at rest ...", file=sys.stderr, flush=True)
    say("Standalone app at rest: " + standalone_memory(app, work, 5.0))
    say("")
    say("Load average (1/5/15 min) before: %.2f %.2f %.2f, after: %.2f %.2f %.2f on %d CPUs" % (
        load_before + os.getloadavg() + (os.cpu_count() or 0,)))
    say("Renders, logs and sandboxes: %s" % work)

    text = "\n".join(report)
    print(text)
    with open(os.path.join(work, "report.txt"), "w") as f:
        f.write(text + "\n")
    return 0 if all(r.get("ok") for r in results) and loop_failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
