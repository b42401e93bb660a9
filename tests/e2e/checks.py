#!/usr/bin/python3
"""Checks on what the end-to-end and host scripts recorded and saved.

  hits REC --ref NAME=WAV... --hit DOWN:UP:NAME...
      Each --hit: the recording holds the reference NAME's sound starting near
      DOWN seconds (from 0.25 s before to 0.75 s after), as loud as NAME, and
      it matches NAME better than every other reference. The recording is silent before the
      first hit and from each key release UP (empty: none) until the next hit.

  loop REC --ref WAV --start SECONDS --period SAMPLES --cycles N [--slack SAMPLES] [--silent FROM:TO...]
      The reference starts near SECONDS, as loud, and the recording repeats it every
      SAMPLES samples (within one audio block, or --slack), N strikes in all;
      each --silent range (measured from when the loop was heard) is silent.

  same REC REF [--tolerance PEAK] [--max-shift SAMPLES]
      REC is REF sample for sample (a host's offline export of what
      ritmolux-render renders from the same engine): the same length, and in
      every 50 ms window the two differ by at most PEAK (default -80 dBFS:
      24-bit files differ by rounding alone). A strike moved, lost or added, a
      level off, or a click anywhere fails. The whole recording may be
      shifted by up to --max-shift samples (default none) against REF.

  tempo REC --from SECONDS --seconds SECONDS --ref NAME=WAV... --expect NAME
      The part of REC from --from, --seconds long, follows the reference
      NAME's loudness (10 ms frames, in dB; correlation at least 0.7, within
      150 ms) clearly better (by 0.2) than every other reference: a stretched
      loop against the same loop rendered at several tempos (the pitch
      shifter cuts noise up differently on every pass, so the waveforms
      themselves need not match). Its first sound
      comes within 20 ms of --from.

  onset REC --ref WAV --near SECONDS
      Prints (alone, for the caller to use) the time in seconds at which the
      recording holds the reference's start, looked for from 0.25 s before
      SECONDS to 0.75 s after; fails when nothing there correlates.

  part REC --ref WAV --ref-from SECONDS --length SECONDS --at SECONDS [--slack SAMPLES] [--minus WAV@SECONDS]
      The part of the reference from --ref-from, --length long, is in the
      recording at --at seconds, within --slack samples (default 2): a
      quantised start landing to the sample. With --minus, that other
      reference, placed at its time, is taken out of the recording first
      (a track that joins one already playing).

  levels REC [--silent FROM:TO...] [--sounding FROM:TO...]
      Each --silent range is silent; each --sounding range has sound in
      every 50 ms of it.

  sounds REC --rate HZ --min-peak LEVEL
      REC was recorded at HZ and its loudest sample reaches LEVEL without
      clipping: the program played at that rate.

  state FILE --expect NAME=VALUE... [--param ID=VALUE...]
      FILE is the standalone wrapper's settings file ("filterState") or an LV2
      state.ttl (JUCE's "StateString"); the engine state inside is decoded and
      the root attributes and parameter values are compared. With --print the
      decoded XML is printed.

  ports --ttl DSP.TTL --state STATE.TTL (--jalv STATE.TTL | --ardour LOG) [--param ID=VALUE...]
      What an LV2 host holds for each parameter's control port that DSP.TTL
      declares (--jalv: the port values in a state jalv saved; --ardour: the
      "param NAME VALUE" lines tests/e2e/ardour/session.lua printed) against
      the parameter values in the plug-in's own engine state inside the LV2
      state STATE.TTL: every port is there and holds the plug-in's value, so
      host and plug-in agree. Each --param is expected as well.

Matching is done on the waveform: the program under test and the references
(rendered by ritmolux-render from the same engine) are sample-accurate copies
of each other up to a shift, so a true hit correlates at nearly 1.
"""

import argparse
import re
import sys
import wave
import xml.etree.ElementTree as ET

import numpy as np

RATE = 44100
MATCH_SECONDS = 0.3        # length of the reference compared at each hit
MIN_CORRELATION = 0.9
SILENCE_PEAK = 0.003       # -50 dBFS; the engine's silence is exact zeros
RELEASE_SECONDS = 0.4      # a released track fades in 0.1 s; the rest is slack
LEVEL_TOLERANCE = 0.1      # loudness of a hit against its reference, as a ratio
# Off the recorded tempo the pitch shifter's output at the start of a hit
# depends on what it processed before, so a live hit and its offline
# reference differ more there: callers pass looser --min-correlation and
# --level-tolerance (still far from the other track, tempo or volume).
BLOCK = 512


def read_wav(path, rate=RATE):
    with wave.open(path, "rb") as w:
        if w.getframerate() != rate:
            sys.exit(f"{path}: {w.getframerate()} Hz, expected {rate}")
        width, channels, frames = w.getsampwidth(), w.getnchannels(), w.getnframes()
        raw = w.readframes(frames)
    if width == 2:
        data = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0
    elif width == 3:
        b = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        data = np.where(v >= 1 << 23, v - (1 << 24), v).astype(np.float64) / float(1 << 23)
    elif width == 4:
        data = np.frombuffer(raw, dtype="<i4").astype(np.float64) / float(1 << 31)
    else:
        sys.exit(f"{path}: unsupported sample width {width}")
    return data.reshape(-1, channels)[:, 0]


def best_match(signal, template, lo, hi):
    """Start position in [lo, hi] where signal looks most like template, and
    the normalised correlation there."""
    n = len(template)
    lo = max(0, lo)
    hi = min(len(signal) - n, hi)
    if hi < lo:
        return None, 0.0
    segment = signal[lo:hi + n]
    size = 1 << int(np.ceil(np.log2(len(segment) + n)))
    spectrum = np.fft.rfft(segment, size) * np.conj(np.fft.rfft(template, size))
    products = np.fft.irfft(spectrum, size)[:hi - lo + 1]
    energy = np.concatenate(([0.0], np.cumsum(segment * segment)))
    local = energy[n:n + hi - lo + 1] - energy[:hi - lo + 1]
    norm = np.sqrt(np.maximum(local, 1e-12) * float(np.dot(template, template)))
    correlation = products / norm
    correlation[local < 1e-9] = 0.0
    best = int(np.argmax(correlation))
    return lo + best, float(correlation[best])


def level_ratio(signal, pos, template):
    part = signal[pos:pos + len(template)]
    return float(np.sqrt(np.mean(part * part) / max(np.mean(template * template), 1e-12)))


def level_ok(ratio, tolerance):
    return abs(ratio - 1.0) <= tolerance


def parse_pair(text, sep):
    left, right = text.split(sep, 1)
    return left, right


def check_silent(rec, ranges, failures, shift=0.0):
    """Each range is given in the caller's clock; shift moves it onto the
    recording's (see the callers)."""
    for r in ranges or []:
        a, b = (float(x) + shift for x in parse_pair(r, ":"))
        if b <= a:
            print(f"  silent {a:6.2f}-{b:6.2f} s: empty range, nothing to check")
            continue
        part = rec[int(a * RATE):int(b * RATE)]
        peak = float(np.max(np.abs(part))) if len(part) else 0.0
        ok = peak <= SILENCE_PEAK
        print(f"  silent {a:6.2f}-{b:6.2f} s: peak {peak:.5f} {'ok' if ok else 'NOT SILENT'}")
        if not ok:
            failures.append(f"sound between {a} and {b} s")


def command_hits(args):
    rec = read_wav(args.rec)
    refs = {}
    for item in args.ref:
        name, path = parse_pair(item, "=")
        refs[name] = read_wav(path)[:int(MATCH_SECONDS * RATE)]
    failures = []
    found = []
    for item in args.hit:
        down, up, name = item.split(":")
        at = float(down)
        lo, hi = int((at - 0.25) * RATE), int((at + 0.75) * RATE)
        pos, corr = best_match(rec, refs[name], lo, hi)
        others = {other: best_match(rec, t, lo, hi)[1] for other, t in refs.items() if other != name}
        verdict = "ok"
        if pos is None or corr < MIN_CORRELATION:
            verdict = "NOT FOUND"
            failures.append(f"{name} near {at:.2f} s (best correlation {corr:.3f})")
            pos = None
        elif any(c >= corr for c in others.values()):
            verdict = "WRONG SOUND"
            failures.append(f"{name} near {at:.2f} s sounds like another track ({others})")
        level = level_ratio(rec, pos, refs[name]) if pos is not None else 0.0
        if pos is not None and not level_ok(level, args.level_tolerance):
            verdict = "WRONG LEVEL"
            failures.append(f"{name} near {at:.2f} s at {level:.2f} times the reference's level")
        where = "-" if pos is None else f"{pos / RATE:7.3f} s ({pos / RATE - at:+.3f})"
        print(f"  {name:8s} asked at {at:6.2f} s: heard at {where}, correlation {corr:.4f}, level x{level:.3f} "
              f"(others {', '.join(f'{k} {v:.2f}' for k, v in others.items())}) {verdict}")
        found.append((at, float(up) if up else None, pos))
    # Silence before the first hit, and from each key release (plus the
    # sampler's release and the delay that hit had) until the next hit is
    # heard: a released key stops its track, and keys that no track answers
    # to play nothing. Times are taken from what was heard, because the delay
    # from a key press to the sound varies by a few tenths of a second on a
    # busy machine.
    ranges = []
    if found and found[0][2] is not None:
        ranges.append((0.0, found[0][2] / RATE - 0.01))
    for (at, up, pos), (_, _, next_pos) in zip(found, found[1:]):
        if up is not None and pos is not None and next_pos is not None:
            ranges.append((up + (pos / RATE - at) + RELEASE_SECONDS, next_pos / RATE - 0.01))
    check_silent(rec, [f"{a}:{b}" for a, b in ranges], failures)
    return failures


def command_loop(args):
    rec = read_wav(args.rec)
    template = read_wav(args.ref)[:int(MATCH_SECONDS * RATE)]
    failures = []
    pos, corr = best_match(rec, template, int((args.start - 0.25) * RATE), int((args.start + 0.75) * RATE))
    if pos is None or corr < args.min_correlation:
        return [f"the loop does not start near {args.start} s (best correlation {corr:.3f})"]
    level = level_ratio(rec, pos, template)
    print(f"  strike 1 at {pos / RATE:.3f} s (sample {pos}), correlation {corr:.4f}, level x{level:.3f}")
    if not level_ok(level, args.level_tolerance):
        failures.append(f"the loop plays at {level:.2f} times the reference's level")
    # Later strikes are compared with the first one as recorded: with a
    # stretched tempo the pitch shifter's output differs a little from strike
    # to strike, but far less than from any other part of the loop.
    first = rec[pos:pos + len(template)]
    previous = pos
    for k in range(1, args.cycles):
        expected = pos + k * args.period
        p, c = best_match(rec, first, expected - 2 * args.slack, expected + 2 * args.slack)
        if p is None:
            failures.append(f"the recording ends before strike {k + 1}")
            break
        interval = p - previous
        ok = c >= args.min_correlation and abs(p - expected) <= args.slack
        print(f"  strike {k + 1} at {p / RATE:.3f} s, {interval} samples after the previous "
              f"(expected {args.period}), correlation {c:.4f} {'ok' if ok else 'WRONG'}")
        if not ok:
            failures.append(f"strike {k + 1}: {interval} samples after strike {k}, expected {args.period} (correlation {c:.3f})")
        previous = p
    check_silent(rec, args.silent, failures, pos / RATE - args.start)
    return failures


def command_same(args):
    rec, ref = read_wav(args.rec), read_wav(args.ref)
    failures = []
    if len(rec) != len(ref):
        failures.append(f"{len(rec)} samples, the reference has {len(ref)}")
    n = min(len(rec), len(ref))
    sounding = np.nonzero(np.abs(ref[:n]) > SILENCE_PEAK)[0]
    if len(sounding) == 0:
        return failures + ["the reference is silent"]
    rms = lambda x: float(np.sqrt(np.mean(x * x))) if len(x) else 0.0
    level = rms(rec[:n]) / max(rms(ref[:n]), 1e-12)
    first = int(sounding[0])
    template = ref[first:first + int(MATCH_SECONDS * RATE)]
    pos, corr = best_match(rec, template, first - RATE, first + RATE)
    shift = 0 if pos is None else pos - first
    print(f"  {n / RATE:.3f} s, level x{level:.6f} of the reference, first sound at sample {first}; "
          f"best alignment {shift:+d} samples (correlation {corr:.6f})")
    if abs(shift) > args.max_shift:
        failures.append(f"the recording is shifted by {shift:+d} samples")
        shift = 0
    elif shift != 0:
        print(f"  compared with the recording shifted by {-shift:+d} samples")
    # Compared where both have samples: rec[i + shift] against ref[i].
    rec = rec[max(0, shift):n + min(0, shift)]
    ref = ref[max(0, -shift):n - max(0, shift)]
    n = min(len(rec), len(ref))
    window = RATE // 20
    worst, worst_at = 0.0, 0
    bad = []
    for start in range(0, n, window):
        diff = float(np.max(np.abs(rec[start:start + window] - ref[start:start + window])))
        if diff > worst:
            worst, worst_at = diff, start
        if diff > args.tolerance:
            bad.append((start, diff))
    print(f"  largest difference {worst:.2e} at {worst_at / RATE:.2f} s; "
          f"{len(bad)} of {(n + window - 1) // window} windows differ by more than {args.tolerance:.0e}")
    for start, diff in bad[:10]:
        print(f"    {start / RATE:7.2f} s: {diff:.2e} (reference peak {float(np.max(np.abs(ref[start:start + window]))):.3f})")
    if bad:
        failures.append(f"the recording differs from the reference in {len(bad)} windows, first at {bad[0][0] / RATE:.2f} s")
    return failures


def loudness_db(signal):
    frame = RATE // 100
    n = len(signal) // frame
    energy = np.sqrt(np.mean(signal[:n * frame].reshape(n, frame) ** 2, axis=1))
    return 20.0 * np.log10(np.maximum(energy, 1e-5))


def envelope_correlation(a, b, max_lag):
    """Best correlation of two loudness envelopes, and the lag (in frames, b
    later than a when positive) where it is reached."""
    n = min(len(a), len(b))
    best = (-1.0, 0)
    for lag in range(-max_lag, max_lag + 1):
        x = a[max(0, lag):n + min(0, lag)]
        y = b[max(0, -lag):n - max(0, lag)]
        if len(x) > 10 and np.std(x) > 0 and np.std(y) > 0:
            best = max(best, (float(np.corrcoef(x, y)[0, 1]), lag))
    return best


def command_tempo(args):
    rec = read_wav(args.rec)
    start, length = int(args.start * RATE), int(args.seconds * RATE)
    part = rec[start:start + length]
    failures = []
    if len(part) < length:
        return [f"the recording ends before {args.start + args.seconds:.2f} s"]
    sounding = np.nonzero(np.abs(part) > SILENCE_PEAK)[0]
    onset = sounding[0] / RATE if len(sounding) else None
    print(f"  from {args.start:.3f} s: first sound after {'-' if onset is None else f'{onset * 1000:.1f} ms'}")
    if onset is None or onset > 0.02:
        failures.append(f"no sound within 20 ms of {args.start:.3f} s")
    envelope = loudness_db(part)
    scores = {}
    for item in args.ref:
        name, path = parse_pair(item, "=")
        scores[name] = envelope_correlation(envelope, loudness_db(read_wav(path)[:length]), 15)
        print(f"  loudness like {name}: correlation {scores[name][0]:.3f} at {scores[name][1] * 10:+d} ms")
    best, _ = scores[args.expect]
    if best < 0.7:
        failures.append(f"the part does not follow {args.expect} (correlation {best:.3f})")
    for name, (score, _) in scores.items():
        if name != args.expect and score > best - 0.2:
            failures.append(f"the part is as much like {name} ({score:.3f}) as like {args.expect} ({best:.3f})")
    return failures


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64_decode(text):
    """JUCE's MemoryBlock::toBase64Encoding: "<size>.<chars>", six bits per
    character, least significant bits first."""
    size, _, chars = text.strip().partition(".")
    value = 0
    for i, ch in enumerate(chars):
        value |= JUCE_BASE64.index(ch) << (6 * i)
    return value.to_bytes((len(chars) * 6 + 7) // 8, "little")[:int(size)]


def engine_state_xml(blob):
    """The engine's blob: JUCE's copyXmlToBinary (magic, length, XML, zero)."""
    if len(blob) < 9 or int.from_bytes(blob[:4], "little") != 0x21324356:
        sys.exit("the saved state is not an engine state blob")
    length = int.from_bytes(blob[4:8], "little")
    return ET.fromstring(blob[8:8 + length].decode("utf-8"))


def saved_state_text(path):
    text = open(path, encoding="utf-8").read()
    if path.endswith(".ttl"):
        m = re.search(r'StateString>\s+"([^"]+)"', text)
        if not m:
            sys.exit(f"{path}: no StateString property")
        return m.group(1)
    for value in ET.fromstring(text).iter("VALUE"):
        if value.get("name") == "filterState":
            return value.get("val")
    sys.exit(f"{path}: no filterState")


def expect(failures, what, have, want):
    """Prints one value against the one expected, and records a mismatch."""
    ok = have is not None and (have == want or _close(have, want))
    print(f"  {what} = {have} (expected {want}) {'ok' if ok else 'WRONG'}")
    if not ok:
        failures.append(f"{what} is {have}, expected {want}")


def command_state(args):
    root = engine_state_xml(juce_base64_decode(saved_state_text(args.file)))
    if args.print:
        print(ET.tostring(root, encoding="unicode"))
    failures = []
    if root.tag != "Ritmolux":
        failures.append(f"root element {root.tag}")
    for item in args.expect or []:
        name, want = parse_pair(item, "=")
        expect(failures, name, root.get(name), want)
    params = {p.get("id"): p.get("value") for p in root.iter("PARAM")}
    for item in args.param or []:
        name, want = parse_pair(item, "=")
        expect(failures, f"parameter {name}", params.get(name), want)
    return failures


def declared_parameter_ports(path):
    """(symbol, name) of each control input port of a plug-in's Turtle file
    that is a parameter's (JUCE's free-wheeling and enabled ports carry an
    lv2:designation)."""
    ports = []
    text = open(path, encoding="utf-8").read()
    for block in re.findall(r"a lv2:InputPort , lv2:ControlPort ;([^\]]*)", text):
        symbol = re.search(r'lv2:symbol "(\w+)"', block)
        name = re.search(r'lv2:name "([^"]*)"', block)
        if symbol and name and "lv2:designation" not in block:
            ports.append((symbol.group(1), name.group(1)))
    return ports


def host_port_values(args, ports):
    """symbol -> the value the host holds for that port, as text."""
    if args.jalv:
        text = open(args.jalv, encoding="utf-8").read()
        return dict(re.findall(r'lv2:symbol "(\w+)"\s*;\s*pset:value\s+([-+0-9.eE]+)', text))
    by_name = {name: symbol for symbol, name in ports}
    values = {}
    for line in open(args.ardour, encoding="utf-8", errors="replace"):
        m = re.match(r"param (.+) ([-+0-9.eE]+)$", line.rstrip("\n"))
        if m and m.group(1) in by_name:
            values[by_name[m.group(1)]] = m.group(2)
    return values


def command_ports(args):
    ports = declared_parameter_ports(args.ttl)
    if not ports:
        return [f"{args.ttl} declares no parameter ports"]
    root = engine_state_xml(juce_base64_decode(saved_state_text(args.state)))
    plugin = {p.get("id"): p.get("value") for p in root.iter("PARAM")}
    host = host_port_values(args, ports)
    failures = []
    if sorted(plugin) != sorted(symbol for symbol, _ in ports):
        failures.append(f"the engine state's parameters {sorted(plugin)} are not the declared ports")
    for symbol, name in ports:
        if symbol not in host:
            print(f"  {symbol} ({name}): the host holds no value WRONG")
            failures.append(f"the host holds no value for {symbol}")
        else:
            expect(failures, f"{symbol} ({name}) in the plug-in, against the host's", plugin.get(symbol), host[symbol])
    for item in args.param or []:
        name, want = parse_pair(item, "=")
        expect(failures, f"{name} as the host holds it", host.get(name), want)
    return failures


def command_sounds(args):
    data = read_wav(args.rec, args.rate)
    peak = float(np.max(np.abs(data))) if len(data) else 0.0
    print(f"  {args.rec}: {len(data) / args.rate:.2f} s at {args.rate} Hz, peak {peak:.3f}")
    if peak < args.min_peak:
        return [f"peak {peak:.4f} below {args.min_peak}: nothing heard"]
    if peak >= 0.999:
        return [f"peak {peak:.4f}: clipped"]
    return []


def _close(a, b):
    try:
        return abs(float(a) - float(b)) < 1e-4
    except ValueError:
        return False


def command_onset(args):
    rec = read_wav(args.rec)
    template = read_wav(args.ref)[:int(MATCH_SECONDS * RATE)]
    pos, corr = best_match(rec, template, int((args.near - 0.25) * RATE), int((args.near + 0.75) * RATE))
    if pos is None or corr < MIN_CORRELATION:
        return [f"nothing like {args.ref} near {args.near} s (best correlation {corr:.3f})"]
    print(f"{pos / RATE:.6f}")
    return []


def command_part(args):
    rec = read_wav(args.rec)
    ref = read_wav(args.ref)
    if args.minus:
        path, when = args.minus.rsplit("@", 1)
        other = read_wav(path)
        start_other = int(round(float(when) * RATE))
        end = min(len(rec), start_other + len(other))
        rec = rec.copy()
        rec[start_other:end] -= other[:end - start_other]
    start = int(round(args.ref_from * RATE))
    part = ref[start:start + int(args.length * RATE)]
    at = int(round(args.at * RATE))
    pos, corr = best_match(rec, part, at - args.search, at + args.search)
    failures = []
    if pos is None:
        return [f"the recording has no {args.length} s at {args.at} s"]
    ok = corr >= MIN_CORRELATION and abs(pos - at) <= args.slack
    print(f"  {args.ref} from {args.ref_from:.3f} s: heard at {pos / RATE:.4f} s ({pos - at:+d} samples), correlation {corr:.4f} "
          f"{'ok' if ok else 'WRONG'}")
    if not ok:
        failures.append(f"{args.ref} from {args.ref_from} s is not at {args.at} s (off {pos - at} samples, correlation {corr:.3f})")
    return failures


def command_levels(args):
    rec = read_wav(args.rec)
    failures = []
    check_silent(rec, args.silent, failures)
    window = int(0.05 * RATE)
    for r in args.sounding or []:
        a, b = (float(x) for x in parse_pair(r, ":"))
        quiet = [k / RATE for k in range(int(a * RATE), int(b * RATE) - window, window)
                 if float(np.max(np.abs(rec[k:k + window]))) <= SILENCE_PEAK]
        print(f"  sounding {a:6.2f}-{b:6.2f} s: {'ok' if not quiet else f'silent from {quiet[0]:.2f} s'}")
        if quiet:
            failures.append(f"silence at {quiet[0]:.2f} s, between {a} and {b} s")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("hits")
    p.add_argument("rec")
    p.add_argument("--ref", action="append", required=True)
    p.add_argument("--hit", action="append", required=True)
    p.add_argument("--level-tolerance", type=float, default=LEVEL_TOLERANCE)

    p = sub.add_parser("loop")
    p.add_argument("rec")
    p.add_argument("--ref", required=True)
    p.add_argument("--start", type=float, required=True)
    p.add_argument("--period", type=int, required=True)
    p.add_argument("--cycles", type=int, required=True)
    p.add_argument("--min-correlation", type=float, default=MIN_CORRELATION)
    p.add_argument("--level-tolerance", type=float, default=LEVEL_TOLERANCE)
    p.add_argument("--slack", type=int, default=BLOCK + 64,
                   help="samples a strike may lie off its place (loops are struck again at block starts)")
    p.add_argument("--silent", action="append")

    p = sub.add_parser("same")
    p.add_argument("rec")
    p.add_argument("ref")
    p.add_argument("--tolerance", type=float, default=1e-4)
    p.add_argument("--max-shift", type=int, default=0)

    p = sub.add_parser("tempo")
    p.add_argument("rec")
    p.add_argument("--from", dest="start", type=float, required=True)
    p.add_argument("--seconds", type=float, required=True)
    p.add_argument("--ref", action="append", required=True)
    p.add_argument("--expect", required=True)

    p = sub.add_parser("onset")
    p.add_argument("rec")
    p.add_argument("--ref", required=True)
    p.add_argument("--near", type=float, required=True)

    p = sub.add_parser("part")
    p.add_argument("rec")
    p.add_argument("--ref", required=True)
    p.add_argument("--ref-from", type=float, required=True)
    p.add_argument("--length", type=float, required=True)
    p.add_argument("--at", type=float, required=True)
    p.add_argument("--slack", type=int, default=2)
    p.add_argument("--search", type=int, default=BLOCK * 4)
    p.add_argument("--minus")

    p = sub.add_parser("levels")
    p.add_argument("rec")
    p.add_argument("--silent", action="append")
    p.add_argument("--sounding", action="append")

    p = sub.add_parser("sounds")
    p.add_argument("rec")
    p.add_argument("--rate", type=int, required=True)
    p.add_argument("--min-peak", type=float, required=True)

    p = sub.add_parser("state")
    p.add_argument("file")
    p.add_argument("--expect", action="append")
    p.add_argument("--param", action="append")
    p.add_argument("--print", action="store_true")

    p = sub.add_parser("ports")
    p.add_argument("--ttl", required=True)
    p.add_argument("--state", required=True)
    source = p.add_mutually_exclusive_group(required=True)
    source.add_argument("--jalv")
    source.add_argument("--ardour")
    p.add_argument("--param", action="append")

    args = parser.parse_args()
    failures = {"ports": command_ports, "hits": command_hits, "loop": command_loop, "same": command_same, "tempo": command_tempo,
                "sounds": command_sounds, "state": command_state, "onset": command_onset, "part": command_part,
                "levels": command_levels}[args.command](args)
    for f in failures:
        print(f"  FAILED: {f}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
