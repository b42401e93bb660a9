#!/usr/bin/python3
"""Edits an Ardour 7 session file for the Ardour host check (ardour-host.sh).

Ardour's headless Lua interpreter cannot create MIDI regions, so the notes are
written here: a Standard MIDI File in the session's interchange folder, a
source and a region naming it in the track's playlist, and the session range
the exporter renders.

  groove DIR NAME --bpm N --beats N --hits FILE
      The benchmark samba (bench/peers/groove.py) on the plug-in's default
      keys, each note held until the next strike of its key; FILE gets the
      same strikes in ritmolux-render's --hits-file format.
  hold DIR NAME --tempo BPM:BEATS[,BPM:BEATS...] --note N
      The note held through each stretch of BEATS beats at BPM, struck
      again where the next begins (the tempo map session.lua sets).
  state DIR NAME --set ATTR=VALUE...
      Sets root attributes of the engine state inside the LV2 plug-in's
      saved state (the host can reach SYNC through the state alone).
  statefile DIR NAME
      Prints the path of the LV2 plug-in's state file the session names.

The session must hold exactly one MIDI track with one playlist (what
session.lua builds).
"""

import argparse
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "bench", "peers"))
sys.path.insert(0, here)
import checks  # noqa: E402
import groove  # noqa: E402

RATE = 44100
SUPERCLOCKS_PER_SECOND = 282240000   # Ardour 7's time unit
SUPERCLOCKS_PER_SAMPLE = SUPERCLOCKS_PER_SECOND // RATE
TICKS_PER_BEAT = groove.TICKS_PER_BEAT  # the MIDI files are written by groove.write_smf
TICKS_PER_STEP = TICKS_PER_BEAT // groove.STEPS_PER_BEAT
# The plug-in's default key for each of its eight tracks.
DEFAULT_NOTES = [36, 38, 40, 41, 43, 45, 47, 48]
MIDI_FILE = "notes.mid"
PLUGIN_URI = "urn:quendrel:ritmolux"


def samples_of_beats(beats, bpm):
    exact = beats * 60.0 * RATE / bpm
    if abs(exact - round(exact)) > 1e-9:
        sys.exit(f"{beats} beats at {bpm} BPM are not a whole number of samples")
    return int(round(exact))


def write_midi_file(path, notes, end_tick):
    """notes: (start tick, end tick, key, velocity), on channel 1; at one
    tick note-offs come before note-ons, so that a key struck again is first
    released, as a player's finger would."""
    events = []
    for start, end, key, velocity in notes:
        events.append((start, 1, bytes([0x90, key, velocity])))
        events.append((end, 0, bytes([0x80, key, 0])))
    groove.write_smf(path, events, end_tick)


def add_region(folder, name, notes, beats, samples):
    """Writes the notes and makes them the MIDI track's one region, from the
    session's start for `beats` beats (`samples` samples), which is also the
    exported range."""
    session_file = os.path.join(folder, name + ".ardour")
    tree = ET.parse(session_file)
    root = tree.getroot()
    midi_folder = os.path.join(folder, "interchange", name, "midifiles")
    write_midi_file(os.path.join(midi_folder, MIDI_FILE), notes, beats * TICKS_PER_BEAT)

    playlists = [p for p in root.find("Playlists") if p.get("type") == "midi"]
    if len(playlists) != 1:
        sys.exit(f"{session_file}: {len(playlists)} MIDI playlists, expected one")
    # New objects take ids from the session's counter, as Ardour's own do.
    first_id = int(root.get("id-counter"))
    source_id, region_id, range_id = (str(first_id + i) for i in range(3))
    root.set("id-counter", str(first_id + 3))

    end = samples * SUPERCLOCKS_PER_SAMPLE
    ET.SubElement(root.find("Sources"), "Source", {
        "name": MIDI_FILE, "type": "midi", "flags": "", "id": source_id, "origin": ""})
    # Times: "a" and a count of superclocks; a length is "distance@position".
    ET.SubElement(playlists[0], "Region", {
        "name": "notes", "type": "midi", "id": region_id, "opaque": "1", "layer": "0",
        "position": "a0", "start": "b0", "length": f"a{end}@a0",
        "source-0": source_id, "master-source-0": source_id, "first-edit": "nothing"})
    ET.SubElement(root.find("Locations"), "Location", {
        "id": range_id, "name": "session", "start": "a0", "end": f"a{end}",
        "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


def command_groove(args):
    strikes = {}
    for step, track, velocity in groove.hits(args.beats):
        strikes.setdefault(track, []).append((step * TICKS_PER_STEP, velocity))
    end_tick = args.beats * TICKS_PER_BEAT
    notes = []
    for track, times in strikes.items():
        for i, (tick, velocity) in enumerate(times):
            following = times[i + 1][0] if i + 1 < len(times) else end_tick
            notes.append((tick, following, DEFAULT_NOTES[track - 1], velocity))
    add_region(args.dir, args.name, notes, args.beats, samples_of_beats(args.beats, args.bpm))
    step_seconds = 60.0 / (args.bpm * groove.STEPS_PER_BEAT)
    with open(args.hits, "w") as f:
        for step, track, velocity in groove.hits(args.beats):
            f.write("%.9f %d %d\n" % (step * step_seconds, track, velocity))
    print(f"{len(notes)} notes over {args.beats} beats at {args.bpm} BPM")


def command_hold(args):
    notes, tick, samples = [], 0, 0
    for stretch in args.tempo.split(","):
        bpm, beats = (int(x) for x in stretch.split(":"))
        notes.append((tick, tick + beats * TICKS_PER_BEAT, args.note, 100))
        tick += beats * TICKS_PER_BEAT
        samples += samples_of_beats(beats, bpm)
        print(f"note {args.note} from sample {samples - samples_of_beats(beats, bpm)} at {bpm} BPM")
    add_region(args.dir, args.name, notes, tick // TICKS_PER_BEAT, samples)


def state_file(folder, name):
    """Ardour keeps each save of an LV2 plug-in's state in a folder of its
    own; the session file names the current one."""
    root = ET.parse(os.path.join(folder, name + ".ardour")).getroot()
    found = [(p.get("id"), p.find("lv2").get("state-dir")) for p in root.iter("Processor")
             if p.get("unique-id") == PLUGIN_URI and p.find("lv2") is not None]
    if len(found) != 1:
        sys.exit(f"{folder}: {len(found)} LV2 plug-ins with a saved state, expected one")
    return os.path.join(folder, "plugins", found[0][0], found[0][1], "state.ttl")


def command_statefile(args):
    print(state_file(args.dir, args.name))


def command_state(args):
    path = state_file(args.dir, args.name)
    text = open(path, encoding="utf-8").read()
    root = checks.engine_state_xml(checks.juce_base64_decode(checks.saved_state_text(path)))
    for item in args.set:
        attribute, value = item.split("=", 1)
        root.set(attribute, value)
    xml = ET.tostring(root, encoding="unicode").encode("utf-8")
    blob = struct.pack("<II", 0x21324356, len(xml)) + xml + b"\0"
    encoded = juce_base64_encode(blob)
    text = re.sub(r'(StateString>\s+")[^"]+(")', lambda m: m.group(1) + encoded + m.group(2), text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def juce_base64_encode(data):
    """The inverse of checks.juce_base64_decode."""
    value = int.from_bytes(data, "little")
    chars = [checks.JUCE_BASE64[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6)]
    return f"{len(data)}." + "".join(chars)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    for command in ("groove", "hold", "state", "statefile"):
        p = sub.add_parser(command)
        p.add_argument("dir")
        p.add_argument("name")
    for option in ("--bpm", "--beats"):
        sub.choices["groove"].add_argument(option, type=int, required=True)
    sub.choices["groove"].add_argument("--hits", required=True)
    sub.choices["hold"].add_argument("--tempo", required=True)
    sub.choices["hold"].add_argument("--note", type=int, required=True)
    sub.choices["state"].add_argument("--set", action="append", required=True)
    args = parser.parse_args()
    {"groove": command_groove, "hold": command_hold, "state": command_state,
     "statefile": command_statefile}[args.command](args)


if __name__ == "__main__":
    main()
