"""The benchmark groove, written once for every program that renders it.

One minute of samba at 103 BPM over the kit's eight tracks. Every hit sits on
a sixteenth-note grid, so the same list of (step, track, velocity) becomes
exact times in seconds for ritmolux-render, MIDI ticks for the General MIDI
players and DrumGizmo, and Hydrogen pattern ticks, with no rounding that could
move a hit from one program to the next.

Standard library only: the benchmark machine needs nothing but python3.
"""

import os
import struct
import wave
from xml.sax.saxutils import escape

BPM = 103
BEATS = BPM                    # one minute exactly
STEPS_PER_BEAT = 4
SECONDS = BEATS * 60.0 / BPM   # 60.0
STEP_SECONDS = 60.0 / (BPM * STEPS_PER_BEAT)
SAMPLE_RATE = 44100

# The kit's tracks in order (ritmolux-render numbers them 1-8), the one-shot
# recording each track plays, the General MIDI percussion key standing in for
# it on channel 10, and one 4/4 bar of sixteenths ('.' rests, digit d strikes
# with MIDI velocity 14*d). The bar holds two 2/4 samba bars.
TRACKS = [
    # name        sample          GM key                     pattern
    ("Surdo",     "surdo.wav",    41,  # Low Floor Tom       marks beat 2
     "5...9...5...9..."),
    ("BassDrum",  "bdrum.wav",    36,  # Bass Drum 1
     "9.....6.9.....6."),
    ("Tamborim",  "tamborim.wav", 65,  # High Timbale        teleco-teco
     "9.79.7.9.79.7.9."),
    ("PandeiroLow", "panlow.wav", 64,  # Low Conga           thumb
     "8.....5.8.....5."),
    ("PandeiroHigh", "panhi.wav", 54,  # Tambourine          slaps
     "..66..66..66..66"),
    ("Shaker",    "shaker.wav",   70,  # Maracas
     "9565956595659565"),
    ("Cuica1",    "cuica1.wav",   79,  # Open Cuica
     "7..7..7........."),
    ("Cuica2",    "cuica2.wav",   78,  # Mute Cuica
     "..........8.8..."),
]

for _name, _sample, _key, _bar in TRACKS:
    assert len(_bar) == 16, _name


def hits(beats=BEATS):
    """Every hit of the first `beats` beats as (step, track 1-8, velocity), in
    time order. The whole minute by default; a single beat measures what a
    program spends starting up and shutting down."""
    result = []
    for step in range(beats * STEPS_PER_BEAT):
        for track, (_name, _sample, _key, bar) in enumerate(TRACKS, start=1):
            symbol = bar[step % 16]
            if symbol != ".":
                result.append((step, track, 14 * int(symbol)))
    return result


def write_hits_file(path, beats=BEATS):
    """ritmolux-render --hits-file: "SECONDS TRACK VELOCITY" per line."""
    with open(path, "w") as f:
        f.write("# %d BPM samba, %d beats, %d hits\n" % (BPM, beats, len(hits(beats))))
        for step, track, velocity in hits(beats):
            f.write("%.6f %d %d\n" % (step * STEP_SECONDS, track, velocity))


# ---------------------------------------------------------------- MIDI file
TICKS_PER_BEAT = 480
TICKS_PER_STEP = TICKS_PER_BEAT // STEPS_PER_BEAT
MIDI_TEMPO = round(60_000_000 / BPM)   # 582524 us: 28 us short of exact over the minute
DRUM_CHANNEL = 9                       # channel 10


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def write_midi_file(path, beats=BEATS):
    """A format-0 Standard MIDI File on the GM percussion channel.

    A note ends where the next strike of the same key starts, or after one
    beat, whichever comes first: players that honour note-offs on channel 10
    then let each hit ring about as long as a one-shot, and a retrigger never
    has a stale note-off cutting the new note short."""
    end_tick = beats * TICKS_PER_BEAT
    strikes = {}
    for step, track, velocity in hits(beats):
        strikes.setdefault(track, []).append((step * TICKS_PER_STEP, velocity))

    events = []   # (tick, order, bytes); note-offs sort before note-ons at one tick
    for track, times in strikes.items():
        key = TRACKS[track - 1][2]
        for i, (tick, velocity) in enumerate(times):
            following = times[i + 1][0] if i + 1 < len(times) else None
            end = tick + TICKS_PER_BEAT
            if following is not None:
                end = min(end, following)
            end = min(end, end_tick)
            events.append((tick, 1, bytes([0x90 | DRUM_CHANNEL, key, velocity])))
            events.append((end, 0, bytes([0x80 | DRUM_CHANNEL, key, 0])))
    meta = _varlen(0) + b"\xFF\x03" + _varlen(len(b"samba 103")) + b"samba 103"
    meta += _varlen(0) + b"\xFF\x51\x03" + MIDI_TEMPO.to_bytes(3, "big")
    meta += _varlen(0) + b"\xFF\x58\x04\x04\x02\x18\x08"
    write_smf(path, events, end_tick, meta)


def write_smf(path, events, end_tick, meta=b""):
    """Writes a format-0 Standard MIDI File, TICKS_PER_BEAT to the beat:
    `meta` (delta-timed meta events at tick 0), then `events`, (tick, order,
    bytes) triples played in (tick, order) order, so that at one tick the
    lower order (note-offs) comes first; the track ends at end_tick."""
    body = bytearray(meta)
    now = 0
    for tick, _order, data in sorted(events, key=lambda e: (e[0], e[1])):
        body += _varlen(tick - now) + data
        now = tick
    body += _varlen(end_tick - now) + b"\xFF\x2F\x00"

    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT))
        f.write(b"MTrk" + struct.pack(">I", len(body)) + bytes(body))


# ------------------------------------------------------------ Hydrogen song
H2_TICKS_PER_STEP = 12            # Hydrogen counts 48 ticks to the beat


def _h2_instrument(index, name, sample_path):
    return """  <instrument>
   <id>%d</id>
   <name>%s</name>
   <volume>1</volume>
   <isMuted>false</isMuted>
   <isSoloed>false</isSoloed>
   <pan>0</pan>
   <gain>1</gain>
   <applyVelocity>true</applyVelocity>
   <filterActive>false</filterActive>
   <filterCutoff>1</filterCutoff>
   <filterResonance>0</filterResonance>
   <FX1Level>0</FX1Level>
   <FX2Level>0</FX2Level>
   <FX3Level>0</FX3Level>
   <FX4Level>0</FX4Level>
   <Attack>0</Attack>
   <Decay>0</Decay>
   <Sustain>1</Sustain>
   <Release>1000</Release>
   <pitchOffset>0</pitchOffset>
   <randomPitchFactor>0</randomPitchFactor>
   <muteGroup>-1</muteGroup>
   <isStopNote>false</isStopNote>
   <sampleSelectionAlgo>VELOCITY</sampleSelectionAlgo>
   <midiOutChannel>-1</midiOutChannel>
   <midiOutNote>%d</midiOutNote>
   <isHihat>-1</isHihat>
   <lower_cc>0</lower_cc>
   <higher_cc>127</higher_cc>
   <instrumentComponent>
    <component_id>0</component_id>
    <gain>1</gain>
    <layer>
     <filename>%s</filename>
     <ismodified>false</ismodified>
     <smode>forward</smode>
     <startframe>0</startframe>
     <loopframe>0</loopframe>
     <loops>0</loops>
     <endframe>0</endframe>
     <userubber>0</userubber>
     <rubberdivider>1</rubberdivider>
     <rubberCsettings>4</rubberCsettings>
     <rubberPitch>1</rubberPitch>
     <min>0</min>
     <max>1</max>
     <gain>1</gain>
     <pitch>0</pitch>
    </layer>
   </instrumentComponent>
  </instrument>
""" % (index, escape(name), TRACKS[index][2], escape(sample_path))


def _h2_pattern(name, steps):
    notes = []
    for step, track, velocity in hits(steps // STEPS_PER_BEAT):
        notes.append("""    <note>
     <position>%d</position>
     <leadlag>0</leadlag>
     <velocity>%.4f</velocity>
     <pan>0</pan>
     <pitch>0</pitch>
     <probability>1</probability>
     <key>C0</key>
     <length>-1</length>
     <instrument>%d</instrument>
     <note_off>false</note_off>
    </note>
""" % (step * H2_TICKS_PER_STEP, velocity / 127.0, track - 1))
    return """  <pattern>
   <name>%s</name>
   <category></category>
   <size>%d</size>
   <denominator>4</denominator>
   <info></info>
   <noteList>
%s   </noteList>
  </pattern>
""" % (name, steps * H2_TICKS_PER_STEP, "".join(notes))


def write_hydrogen_song(path, samples_dir, beats=BEATS):
    """A Hydrogen song playing our own one-shots (absolute sample paths).

    103 beats are 25 bars of 4/4 and three beats, so the song is 25 times the
    bar pattern and once a three-beat pattern holding the bar's first three
    beats. Humanising, swing and the effect sends are all off."""
    full_bars, rest_beats = divmod(beats, 4)
    instruments = "".join(_h2_instrument(i, t[0], os.path.join(samples_dir, t[1]))
                          for i, t in enumerate(TRACKS))
    patterns = _h2_pattern("bar", 16) + (_h2_pattern("tail", rest_beats * STEPS_PER_BEAT) if rest_beats else "")
    sequence = "".join("  <group>\n   <patternID>%s</patternID>\n  </group>\n" % p
                       for p in ["bar"] * full_bars + ["tail"] * (1 if rest_beats else 0))
    fx = "".join("""  <fx>
   <name>no plugin</name>
   <filename>-</filename>
   <enabled>false</enabled>
   <volume>0.0</volume>
  </fx>
""" for _ in range(4))

    with open(path, "w") as f:
        f.write("""<?xml version="1.0" encoding="UTF-8"?>
<song>
 <version>1.2.0</version>
 <bpm>%d</bpm>
 <volume>0.5</volume>
 <metronomeVolume>0.5</metronomeVolume>
 <name>samba %d</name>
 <author>ritmolux bench</author>
 <notes></notes>
 <license>same as the Ritmolux sources</license>
 <loopEnabled>false</loopEnabled>
 <patternModeMode>true</patternModeMode>
 <playbackTrackFilename></playbackTrackFilename>
 <playbackTrackEnabled>false</playbackTrackEnabled>
 <playbackTrackVolume>0</playbackTrackVolume>
 <action_mode>0</action_mode>
 <mode>song</mode>
 <pan_law_type>RATIO_STRAIGHT_POLYGONAL</pan_law_type>
 <pan_law_k_norm>1.33333</pan_law_k_norm>
 <humanize_time>0</humanize_time>
 <humanize_velocity>0</humanize_velocity>
 <swing_factor>0</swing_factor>
 <componentList>
  <drumkitComponent>
   <id>0</id>
   <name>Main</name>
   <volume>1</volume>
  </drumkitComponent>
 </componentList>
 <instrumentList>
%s </instrumentList>
 <patternList>
%s </patternList>
 <virtualPatternList/>
 <patternSequence>
%s </patternSequence>
 <ladspa>
%s </ladspa>
 <BPMTimeLine/>
 <timeLineTag/>
</song>
""" % (BPM, BPM, instruments, patterns, sequence, fx))


# ----------------------------------------------------------- DrumGizmo kit
def write_drumgizmo_kit(folder, samples_dir):
    """A two-channel DrumGizmo kit over our one-shots, and its MIDI map.

    Each instrument has a single sample; mono recordings feed both channels,
    stereo ones their left and right. Returns (kit file, MIDI map file)."""
    os.makedirs(folder, exist_ok=True)
    entries = []
    for name, sample, _key, _bar in TRACKS:
        # DrumGizmo reads sample paths relative to the instrument file (an
        # absolute path gets the kit folder put in front and silently plays
        # nothing), so the kit links our recordings into its own folder.
        link = os.path.join(folder, sample)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.join(samples_dir, sample), link)
        source = sample
        with wave.open(link, "rb") as w:
            channels = w.getnchannels()
        left, right = (1, 2) if channels >= 2 else (1, 1)
        with open(os.path.join(folder, name + ".xml"), "w") as f:
            f.write("""<?xml version="1.0" encoding="UTF-8"?>
<instrument version="2.0" name="%s">
 <samples>
  <sample name="%s-1" power="1">
   <audiofile channel="L" file="%s" filechannel="%d"/>
   <audiofile channel="R" file="%s" filechannel="%d"/>
  </sample>
 </samples>
</instrument>
""" % (name, name, escape(source), left, escape(source), right))
        entries.append("""  <instrument name="%s" file="%s.xml">
   <channelmap in="L" out="L" main="true"/>
   <channelmap in="R" out="R" main="true"/>
  </instrument>
""" % (name, name))

    kit = os.path.join(folder, "drumkit.xml")
    with open(kit, "w") as f:
        f.write("""<?xml version="1.0" encoding="UTF-8"?>
<drumkit version="2.0" name="RitmoluxKit" samplerate="%d">
 <metadata>
  <title>Ritmolux kit</title>
  <description>The eight one-shots of the Ritmolux kit, for benchmarking</description>
 </metadata>
 <channels>
  <channel name="L"/>
  <channel name="R"/>
 </channels>
 <instruments>
%s </instruments>
</drumkit>
""" % (SAMPLE_RATE, "".join(entries)))

    midimap = os.path.join(folder, "midimap.xml")
    with open(midimap, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<midimap>\n')
        for name, _sample, key, _bar in TRACKS:
            f.write(' <map note="%d" instr="%s"/>\n' % (key, name))
        f.write("</midimap>\n")
    return kit, midimap


if __name__ == "__main__":
    import sys
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    samples = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "Images")
    samples = os.path.abspath(samples)
    os.makedirs(out, exist_ok=True)
    write_hits_file(os.path.join(out, "groove.hits"))
    write_midi_file(os.path.join(out, "groove.mid"))
    write_hydrogen_song(os.path.join(out, "groove.h2song"), samples)
    write_drumgizmo_kit(os.path.join(out, "drumgizmo-kit"), samples)
    print("%d hits written to %s" % (len(hits()), out))
