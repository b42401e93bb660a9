#!/usr/bin/env python3
"""Compare our one-shots with real percussion recordings.

Renders the General MIDI percussion notes of Debian's soundfonts through
fluidsynth (cached), then prints for each of our WAV files its descriptors
next to those of the nearest real instrument, and an MFCC nearest-family
score: for each sound, is the closest real recording one of its own family?
The same score is computed with a second real set in place of our files, as
the baseline a real recording reaches on this test.

Many of our sounds layer FluidR3's drum recordings, so FluidR3 (and
MuseScore General, which shares its kit) cannot judge them: the reference is
TimGM6mb, an independent set. A source set is still printed (marked '*') to
show how far a sound moved from the recording it was made from.

    python3 tools/sounds/compare/compare.py OUR_WAV_DIR [--cache DIR] [--csv FILE]

Needs python3-numpy and fluidsynth with the soundfont packages (see README).
"""

import argparse
import os
import re
import struct
import subprocess
import sys

import numpy as np

# Real sets, first one is the reference the others are measured against.
# MuseScore General takes its drum kit from FluidR3 (the same samples, other
# panning), so it is no independent baseline; use it only with --sets.
# Our sounds layer FluidR3's recordings: those sets are sources, never judges.
SOUNDFONTS = {
    "fluid": "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "timgm": "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "musescore": "/usr/share/sounds/sf2/MuseScore_General_Full.sf2",
}
SOURCES = {"fluid", "musescore"}

# General MIDI (and GS) percussion notes, grouped into families. The
# nearest-family test asks whether a sound lands in its own group.
FAMILIES = {
    "kick": [35, 36],
    "snare": [38, 40],
    "stick": [31, 37],
    "clap": [39],
    "lowdrum": [41, 43, 86, 87],  # floor toms and surdos
    "tom": [45, 47, 48, 50],
    "hihat": [42, 44, 46],
    "cymbal": [49, 51, 52, 55, 57, 59],
    "tambourine": [54],
    "cowbell": [56],
    "bongo": [60, 61],
    "conga": [62, 63, 64],
    "timbale": [65, 66],
    "agogo": [67, 68],
    "shaker": [69, 70, 82],
    "whistle": [71, 72],
    "guiro": [73, 74],
    "wood": [75, 76, 77, 85],  # claves, wood blocks, castanets
    "cuica": [78, 79],
    "triangle": [80, 81],
}
NOTE_FAMILY = {n: f for f, ns in FAMILIES.items() for n in ns}

# Each of our one-shots and the real instrument nearest to it (GM note).
# Instruments GM lacks are mapped to the closest sound it has: pandeiro to
# tambourine, timbal and atabaque to conga, stick strokes on small drums to
# timbale, cajon to kick/snare, scraped bell and reco-reco to guiro.
OURS = {
    "agocapo": 67, "agofun": 68, "agogo1": 67, "agogo2": 68, "agoixe": 67, "agomar": 68,
    "aguidavi1": 65, "aguidavi2": 66,
    "alfaia": 41,
    "apito": 71, "apito2": 72,
    "atabaq": 64, "rumpi": 64, "le": 63,
    "bacalh": 37,
    "bdixexa": 35, "bdrum": 36,
    "bongoh": 60, "bongohi": 60, "bongol": 61,
    "caixa": 38, "caloop": 38, "sdsamba": 40, "snare": 38, "brush": 38,
    "cajon2": 36, "cajon3": 40,
    "casc": 37,
    "castan": 85,
    "choc": 82, "shaker": 82, "zab1": 69, "zab2": 70, "maraca": 70,
    "clap2": 39, "claps": 39,
    "clave": 75, "madeira": 77,
    "cmar": 86, "surdo": 87, "surdob": 87, "surdo3": 87, "surdo3m": 86, "surdobm": 86,
    "congac": 62, "congao": 63, "timbal": 63,
    "cowguiro": 74, "guiro": 74, "reco": 73,
    "crash": 49, "prato": 57, "pratoc": 57,
    "cuica1": 78, "cuica2": 79,
    "hh": 42, "hhhigh": 42, "hhixexa": 44, "hhbaiao": 46, "openh": 46,
    "pancap": 54, "pandeiro1": 54, "pandeiro2": 54, "panhi": 54, "panlow": 54, "panlow2": 54,
    "repique": 65, "tamborim": 65,
    "triloop": 81, "triang": 81, "trimut": 80,
    "campana": 56,
}

# A one-shot's further dynamics and takes (<name>_p1, <name>_m2, <name>_f2 ...)
# are measured against the same real instrument as the one-shot itself.
LAYER = re.compile(r"^(?P<base>.+)_[pmf][1-9]$")


def counterpart(name):
    """GM note of one of our files, or None if it has no counterpart."""
    m = LAYER.match(name)
    return OURS.get(m.group("base") if m else name)


SR = 44100
SLOT = 4.0  # seconds between notes in the rendered MIDI file


# ---- WAV I/O ----------------------------------------------------------------
def read_wav(path):
    """Returns (rate, float array frames x channels). PCM 16/24/32 and float."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a RIFF WAVE file")
    pos, fmt, pcm = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            pcm = body
        pos += 8 + size + (size & 1)
    if fmt is None or pcm is None:
        raise ValueError(path + ": no fmt or data chunk")
    tag, ch, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        x = np.frombuffer(pcm, dtype="<f4").astype(np.float64)
    elif bits == 16:
        x = np.frombuffer(pcm[: len(pcm) // 2 * 2], dtype="<i2") / 32768.0
    elif bits == 24:
        b = np.frombuffer(pcm[: len(pcm) // 3 * 3], dtype=np.uint8).reshape(-1, 3)
        v = (b[:, 0].astype(np.int32) | (b[:, 1].astype(np.int32) << 8) | (b[:, 2].astype(np.int32) << 16))
        x = np.where(v >= 1 << 23, v - (1 << 24), v) / 8388608.0
    elif bits == 32:
        x = np.frombuffer(pcm[: len(pcm) // 4 * 4], dtype="<i4") / 2147483648.0
    else:
        raise ValueError(path + ": unsupported sample format")
    n = len(x) // ch
    return rate, x[: n * ch].reshape(n, ch)


def write_wav(path, rate, x):
    x = np.atleast_2d(x.T).T
    pcm = (np.clip(x, -1, 1 - 1 / 32768) * 32768).round().astype("<i2").tobytes()
    ch = x.shape[1]
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, ch, rate, rate * ch * 2, ch * 2, 16))
        f.write(b"data" + struct.pack("<I", len(pcm)) + pcm)


# ---- rendering the real sets --------------------------------------------------
def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def percussion_midi(notes, velocity=100):
    """One note on MIDI channel 10 every SLOT seconds (120 BPM, 480 ticks)."""
    tpq = 480
    slot_ticks = int(SLOT * 2 * tpq)
    ev = b""
    for i, n in enumerate(notes):
        ev += vlq(0 if i == 0 else slot_ticks // 2) + bytes([0x99, n, velocity])
        ev += vlq(slot_ticks // 2) + bytes([0x89, n, 0])
    ev += vlq(slot_ticks) + b"\xff\x2f\x00"
    track = b"MTrk" + struct.pack(">I", len(ev)) + ev
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq) + track


def render_set(sf2, notes, cache):
    """Renders every note of one soundfont once; returns {note: stereo array}."""
    tag = os.path.splitext(os.path.basename(sf2))[0]
    out = {}
    missing = [n for n in notes if not os.path.exists(os.path.join(cache, "%s_%d.wav" % (tag, n)))]
    if missing:
        mid = os.path.join(cache, tag + ".mid")
        wav = os.path.join(cache, tag + "_all.wav")
        with open(mid, "wb") as f:
            f.write(percussion_midi(notes))
        # Reverb and chorus off: the recordings' own ambience only.
        subprocess.run(["fluidsynth", "-ni", "-q", "-r", str(SR), "-g", "0.5",
                        "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0",
                        "-o", "audio.file.format=s16", "-F", wav, sf2, mid],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, allx = read_wav(wav)
        step = int(SLOT * SR)
        for i, n in enumerate(notes):
            seg = allx[i * step:(i + 1) * step]
            write_wav(os.path.join(cache, "%s_%d.wav" % (tag, n)), SR, trim(seg))
        os.remove(wav)
    for n in notes:
        rate, x = read_wav(os.path.join(cache, "%s_%d.wav" % (tag, n)))
        if len(x) > 64 and np.max(np.abs(x)) > 1e-3:  # a kit without this note renders silence
            out[n] = x
    return out


def trim(x):
    """Cuts leading silence and the tail below -70 dB of the peak."""
    m = np.max(np.abs(x), axis=1) if x.ndim == 2 else np.abs(x)
    peak = m.max() if len(m) else 0
    if peak <= 0:
        return x[:0]
    loud = np.nonzero(m > peak * 10 ** (-70 / 20))[0]
    first = np.nonzero(m > peak * 10 ** (-50 / 20))[0][0]
    return x[max(0, first - 16): loud[-1] + 1]


# ---- descriptors --------------------------------------------------------------
def envelope_db(mono, rate, win_s):
    w = max(1, int(win_s * rate))
    n = len(mono) // w
    if n == 0:
        return np.array([-120.0])
    e = (mono[: n * w].reshape(n, w) ** 2).mean(axis=1)
    return 10 * np.log10(e + 1e-20)


def stft_power(mono, rate, nfft=2048, hop=512):
    if len(mono) < nfft:
        mono = np.pad(mono, (0, nfft - len(mono)))
    n = 1 + (len(mono) - nfft) // hop
    idx = np.arange(nfft)[None, :] + hop * np.arange(n)[:, None]
    frames = mono[idx] * np.hanning(nfft)[None, :]
    p = np.abs(np.fft.rfft(frames, axis=1)) ** 2
    f = np.fft.rfftfreq(nfft, 1.0 / rate)
    return f, p


def describe(x, rate):
    """Pitch (strongest partial), centroid, flatness, attack, 40 dB decay, L/R correlation."""
    x = np.atleast_2d(x.T).T
    mono = x.mean(axis=1)
    power = np.abs(np.fft.rfft(mono * np.hanning(len(mono)))) ** 2
    freqs = np.fft.rfftfreq(len(mono), 1.0 / rate)
    band = freqs > 20
    peak_hz = freqs[band][np.argmax(power[band])]
    # Lowest prominent partial: the lowest local maximum of the (lightly
    # smoothed) spectrum within 15 dB of the strongest, above 30 Hz; for a
    # pitched sound its fundamental.
    sm = np.convolve(power, np.ones(5) / 5, mode="same")
    top = sm[freqs > 30].max()
    cand = np.nonzero((freqs[1:-1] > 30) & (sm[1:-1] >= sm[:-2]) & (sm[1:-1] >= sm[2:]) &
                      (sm[1:-1] >= top * 10 ** (-15 / 10)))[0]
    low_hz = freqs[1:-1][cand[0]] if len(cand) else peak_hz
    # Centroid and flatness per frame, averaged with the frames' energies as
    # weights, so that the quiet end of a file (and its dither) counts little.
    f, p = stft_power(mono, rate)
    we = p.sum(axis=1)
    mag = np.sqrt(p)
    frame_centroid = (mag * f[None, :]).sum(axis=1) / (mag.sum(axis=1) + 1e-30)
    centroid = float((frame_centroid * we).sum() / (we.sum() + 1e-30))

    sel = (f > 50) & (f < 16000)
    pb = p[:, sel] + 1e-20
    flat = np.exp(np.log(pb).mean(axis=1)) / pb.mean(axis=1)  # 50 Hz - 16 kHz
    flatness = float((flat * we).sum() / (we.sum() + 1e-30))

    # Attack: 10 % to 90 % of the peak of a 1 ms RMS envelope.
    env = 10 ** (envelope_db(mono, rate, 0.001) / 20)
    pk = int(np.argmax(env))
    t10 = np.nonzero(env[: pk + 1] >= 0.1 * env[pk])[0][0]
    t90 = np.nonzero(env[: pk + 1] >= 0.9 * env[pk])[0][0]
    attack_ms = (t90 - t10) * 1.0

    # 40 dB decay: from the envelope's peak (5 ms windows) to 40 dB below it.
    e5 = envelope_db(mono, rate, 0.005)
    p5 = int(np.argmax(e5))
    below = np.nonzero(e5[p5:] < e5[p5] - 40)[0]
    decay_s = (below[0] if len(below) else len(e5) - p5) * 0.005
    decay_reached = bool(len(below))

    corr = float("nan")
    if x.shape[1] == 2:
        l, r = x[:, 0], x[:, 1]
        corr = float((l * r).sum() / np.sqrt((l * l).sum() * (r * r).sum() + 1e-30))
    return {"pitch": float(peak_hz), "low": float(low_hz), "centroid": centroid, "flatness": flatness, "attack": attack_ms,
            "decay": decay_s, "decay_reached": decay_reached, "corr": corr}


def mel_filters(rate, nfft, nmel=40, fmin=30.0, fmax=16000.0):
    fmax = min(fmax, rate / 2)
    mel = lambda hz: 2595 * np.log10(1 + hz / 700.0)
    hz = lambda m: 700 * (10 ** (m / 2595.0) - 1)
    pts = hz(np.linspace(mel(fmin), mel(fmax), nmel + 2))
    f = np.fft.rfftfreq(nfft, 1.0 / rate)
    fb = np.zeros((nmel, len(f)))
    for i in range(nmel):
        lo, c, hi = pts[i], pts[i + 1], pts[i + 2]
        fb[i] = np.clip(np.minimum((f - lo) / (c - lo), (hi - f) / (hi - c)), 0, None)
    return fb


def mfcc_vector(x, rate, ncoef=13):
    """Mean and spread of MFCC 1..12 over the frames within 40 dB of the loudest."""
    mono = np.atleast_2d(x.T).T.mean(axis=1)
    mono = mono[: int(1.0 * rate)]  # the first second characterises a hit
    f, p = stft_power(mono, rate, 1024, 256)
    mels = np.log(p @ mel_filters(rate, 1024).T + 1e-10)
    nmel = mels.shape[1]
    k = np.arange(nmel)
    dct = np.cos(np.pi / nmel * (k[None, :] + 0.5) * np.arange(ncoef)[:, None])
    c = mels @ dct.T
    energy = p.sum(axis=1)
    keep = energy > energy.max() * 1e-4
    c = c[keep][:, 1:]
    return np.concatenate([c.mean(axis=0), c.std(axis=0)])


def nearest_family(cands, refs):
    """cands: {name: (family, vec)}; refs: {note: vec}. Returns {name: (nearest note, hit)}."""
    notes = sorted(refs)
    r = np.array([refs[n] for n in notes])
    scale = r.std(axis=0) + 1e-9
    out = {}
    for name, (fam, v) in cands.items():
        d = np.sqrt((((r - v) / scale) ** 2).sum(axis=1))
        best = notes[int(np.argmin(d))]
        out[name] = (best, NOTE_FAMILY[best] == fam)
    return out


def gm_name(n):
    names = {31: "sticks", 35: "ac.bass drum", 36: "bass drum 1", 37: "side stick", 38: "ac.snare",
             39: "hand clap", 40: "el.snare", 41: "low floor tom", 42: "closed hat", 43: "hi floor tom",
             44: "pedal hat", 45: "low tom", 46: "open hat", 47: "low-mid tom", 48: "hi-mid tom",
             49: "crash 1", 50: "high tom", 51: "ride 1", 52: "chinese cym", 54: "tambourine",
             55: "splash", 56: "cowbell", 57: "crash 2", 59: "ride 2", 60: "hi bongo", 61: "low bongo",
             62: "mute hi conga", 63: "open hi conga", 64: "low conga", 65: "high timbale",
             66: "low timbale", 67: "high agogo", 68: "low agogo", 69: "cabasa", 70: "maracas",
             71: "short whistle", 72: "long whistle", 73: "short guiro", 74: "long guiro", 75: "claves",
             76: "hi woodblock", 77: "low woodblock", 78: "mute cuica", 79: "open cuica",
             80: "mute triangle", 81: "open triangle", 82: "shaker", 85: "castanets", 86: "mute surdo",
             87: "open surdo"}
    return names.get(n, str(n))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("ours", help="folder of our WAV files")
    ap.add_argument("--cache", default=os.path.join("/tmp", "ritmolux-gm-cache"),
                    help="where rendered reference notes are kept")
    ap.add_argument("--csv", help="also write the table as CSV here")
    ap.add_argument("--sets", default="timgm,fluid",
                    help="comma-separated real sets, the first is the reference (timgm; fluid and musescore "
                         "are our sources and only printed)")
    args = ap.parse_args()
    os.makedirs(args.cache, exist_ok=True)

    sets = []
    for label in args.sets.split(","):
        if label not in SOUNDFONTS:
            sys.exit("unknown set " + label)
        if not os.path.exists(SOUNDFONTS[label]):
            sys.exit(SOUNDFONTS[label] + " is missing; see tools/sounds/compare/README.md")
        sets.append((label, SOUNDFONTS[label]))
    if len(sets) < 2:
        sys.exit("need at least two real sets")
    if sets[0][0] in SOURCES:
        sys.exit(sets[0][0] + " is a source of our sounds' recorded layers and cannot judge them")
    judges = [label for label, _ in sets if label not in SOURCES]
    all_notes = sorted(NOTE_FAMILY)
    real = {label: render_set(path, all_notes, args.cache) for label, path in sets}
    ref_label = sets[0][0]
    ref = real[ref_label]

    # Our sounds.
    ours = {}
    # A one-shot's further dynamics and takes (<base>_<p|m|f><n>.wav) are
    # the same instrument as <base>.wav.
    for f in sorted(os.listdir(args.ours)):
        name = f[:-4]
        if f.endswith(".wav") and counterpart(name) is not None:
            OURS.setdefault(name, counterpart(name))
            ours[name] = read_wav(os.path.join(args.ours, f))
    if not ours:
        sys.exit("no known WAV files in " + args.ours)

    desc = {label: {n: describe(x, SR) for n, x in s.items()} for label, s in real.items()}
    feats = {label: {n: mfcc_vector(x, SR) for n, x in s.items()} for label, s in real.items()}

    cols = ["low", "pitch", "centroid", "flatness", "attack", "decay", "corr"]
    fmtc = {"low": "%6.0f", "pitch": "%6.0f", "centroid": "%6.0f", "flatness": "%5.2f", "attack": "%5.1f",
            "decay": "%5.2f", "corr": "%5.2f"}
    hdr = "%-9s %-18s %-6s %6s %6s %6s %5s %5s %5s %5s" % ("file", "real (GM note)", "set", "lo_Hz", "pk_Hz", "cen_Hz",
                                                         "flat", "att", "dec40", "corrLR")
    print("Descriptors: lo_Hz lowest partial within 15 dB of the strongest (f0 of a pitched sound),")
    print("pk_Hz strongest partial, cen_Hz spectral centroid, flat spectral flatness,")
    print("att 10-90 % attack (ms), dec40 time to fall 40 dB from the peak (s, '>' = not reached), corrLR")
    print("stereo correlation (- for mono). Real sets rendered dry (reverb and chorus off).")
    print("A set marked * is a source of our recorded layers, shown for reference, not a judge.\n")
    print(hdr)
    rows = []
    score_cands = {}
    for name, (rate, x) in ours.items():
        note = counterpart(name)
        d = describe(x, rate)
        line = [("ours", d)]
        for label, _ in sets:
            if note in desc[label]:
                line.append((label, desc[label][note]))
        for i, (label, dd) in enumerate(line):
            cells = []
            for c in cols:
                v = dd[c]
                if c == "corr" and v != v:
                    cells.append("    -")
                elif c == "decay" and not dd["decay_reached"]:
                    cells.append(">%4.2f" % v)
                else:
                    cells.append(fmtc[c] % v)
            shown = label + ("*" if label in SOURCES else "")
            print("%-9s %-18s %-6s %s" % (name if i == 0 else "", ("%s (%d)" % (gm_name(note), note)) if i == 0 else "",
                                          shown, " ".join(cells)))
            rows.append([name, note, label] + [dd[c] for c in cols])
        # The mel filters follow the file's own rate (the crash is 48 kHz).
        score_cands[name] = (NOTE_FAMILY[note], mfcc_vector(x, rate))

    if args.csv:
        with open(args.csv, "w") as f:
            f.write("file,gm_note,set," + ",".join(cols) + "\n")
            for r in rows:
                f.write(",".join(str(v) for v in r) + "\n")

    # Nearest-family scores. Candidates are our sounds, and for the baseline
    # each other real set's recording of the same GM notes (one per our sound,
    # so the families weigh the same).
    print("\nMFCC nearest-family test (reference set: each candidate's nearest recording; hit = same family)")
    for ref_name in judges:
        refs = feats[ref_name]
        res = nearest_family(score_cands, refs)
        hits = sum(1 for _, h in res.values() if h)
        print("  ours            vs %-9s: %2d/%d = %3.0f %%" % (ref_name, hits, len(res), 100.0 * hits / len(res)))
        for other in [s[0] for s in sets if s[0] != ref_name]:
            # One real recording per instrument: the layers have no
            # counterparts of their own.
            cands = {name: (fam, feats[other][OURS[name]]) for name, (fam, _) in score_cands.items()
                     if name in OURS and OURS[name] in feats[other]}
            r2 = nearest_family(cands, refs)
            h2 = sum(1 for _, h in r2.values() if h)
            print("  %-15s vs %-9s: %2d/%d = %3.0f %%  (baseline)" % (other, ref_name, h2, len(r2),
                                                                      100.0 * h2 / max(1, len(r2))))
    # Distance of each of our sounds to its own real counterpart, in units
    # of the reference set's spread per MFCC dimension, averaged over the
    # real sets that have the note; the largest are furthest from real.
    res = nearest_family(score_cands, feats[ref_label])
    dist = {}
    for name, (fam, v) in score_cands.items():
        ds = []
        for label in judges:
            refs = feats[label]
            if counterpart(name) not in refs:
                continue
            spread = np.array(list(refs.values())).std(axis=0) + 1e-9
            ds.append(float(np.sqrt((((refs[counterpart(name)] - v) / spread) ** 2).mean())))
        dist[name] = sum(ds) / len(ds) if ds else float("nan")
    print("\nEach of our sounds: its nearest %s recording (MISS = other family) and its MFCC distance" % ref_label)
    print("to its own counterpart (RMS over dimensions, in reference spreads; furthest first):")
    for name in sorted(dist, key=lambda n: -dist[n]):
        best, hit = res[name]
        print("  %-9s %-10s %5.2f  -> %-15s %s" % (name, score_cands[name][0], dist[name], gm_name(best),
                                                  "" if hit else "MISS"))


if __name__ == "__main__":
    main()
