#!/usr/bin/env bash
# The plug-in in Ardour 7 (Debian's ardour package), headless: sessions built
# with ardour7-lua on Ardour's "None (Dummy)" audio backend and rendered with
# ardour7-export, offline, so no JACK server, display or real time is needed.
#
#   tests/e2e/ardour-host.sh lv2|vst3 BUNDLE RITMOLUX_RENDER
#
# 1. Groove: a MIDI track with the plug-in, track 1's volume set to 0.4
#    through the host (LV2: the HPF switch and the reverb amount too), a
#    region holding 16 beats of the benchmark samba
#    (bench/peers/groove.py) at 105 BPM on the plug-in's default loop set
#    (every strike restarts its track's loop), exported to a 24-bit WAV. The export
#    must be ritmolux-render's rendering of the same strikes sample for
#    sample: every strike in its place, at its level, nothing added (no
#    click). Then the session is opened again: Ardour must see the region's
#    notes, and Ardour's controls must show the volume (LV2: and every
#    other parameter's port the value the plug-in's own state holds, which
#    Ardour saves anew: host and plug-in agree, no control reads 0).
# 2. SYNC (LV2, whose saved state is a file we can edit; hosts reach SYNC
#    through the state alone): the session's saved state gets SYNC on, the
#    session plays 8 beats at 140 BPM, then 8 at 120, and track 1's key is
#    held through them, struck again where the tempo changes and one beat
#    later. Reopened and saved by Ardour, the state must still have SYNC on
#    and the tempo of the session's start; the export plays the loop at 140
#    BPM, not at its own 103 or another tempo, and on the beat (Ardour
#    compensates the pitch shifter's latency), and from the strike a beat
#    after the change on at 120 BPM, on the beat.
#
# Every Ardour call has a time limit and is tried again when it fails or
# hangs (an export up to twice: its exporter now and then hangs on the dummy
# backend). Exit status: 0 passed, 1 failed, 77 skipped (Ardour is not
# installed).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

format=${1:?usage: ardour-host.sh lv2|vst3 BUNDLE RITMOLUX_RENDER}
bundle=${2:?usage: ardour-host.sh lv2|vst3 BUNDLE RITMOLUX_RENDER}
render=${3:?usage: ardour-host.sh lv2|vst3 BUNDLE RITMOLUX_RENDER}

e2e_init "ardour-$format"
for tool in ardour7-lua ardour7-export ardour7-new_session; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool not found (scripts/setup.sh installs Debian's ardour)"
done
e2e_require timeout "$e2e_python"
[ -d "$bundle" ] || e2e_fail "no bundle at $bundle"
[ -x "$render" ] || e2e_fail "no ritmolux-render at $render"
w=$e2e_work
failed=0
checks() { "$e2e_python" "$here/checks.py" "$@" || failed=1; }
edit() { "$e2e_python" "$here/ardour_session.py" "$@"; }

# Only our plug-in where Ardour looks: LV2 on LV2_PATH, VST3 in the private
# HOME's ~/.vst3, indexed once by Ardour's own scanner (Ardour loads a VST3
# only from its scan cache).
case "$format" in
    lv2)
        mkdir -p "$w/lv2"
        ln -s "$(cd "$bundle" && pwd)" "$w/lv2/Ritmolux.lv2"
        export LV2_PATH=$w/lv2
        ardour_format=LV2 plugin=urn:quendrel:ritmolux volume="vol 1" ;;
    vst3)
        mkdir -p "$HOME/.vst3"
        ln -s "$(cd "$bundle" && pwd)" "$HOME/.vst3/Ritmolux.vst3"
        ardour_format=VST3 plugin=Ritmolux volume="vol 1" ;;
    *) e2e_fail "unknown plug-in format $format" ;;
esac

# ardour_call NAME SECONDS TRIES CMD...: runs CMD with a time limit, again
# when it fails or hangs, at most TRIES times; its output goes to NAME.log
# (NAME-2.log, ...).
ardour_call()
{
    local name=$1 limit=$2 tries=$3 status
    shift 3
    for ((attempt = 1; attempt <= tries; ++attempt)); do
        local log="$w/$name.log" t0
        [ "$attempt" = 1 ] || log="$w/$name-$attempt.log"
        t0=$(e2e_now)
        status=0
        timeout -k 10 "$limit" "$@" >"$log" 2>&1 || status=$?
        e2e_log "$name: status $status after $(awk -v a="$t0" -v b="$(e2e_now)" 'BEGIN { printf "%.1f", b - a }') s (attempt $attempt)"
        [ "$status" -eq 0 ] && return 0
        [ "$status" -eq 124 ] && e2e_log "$name: no answer in $limit s"
    done
    tail -n 20 "$log" >&2
    return 1
}

if [ "$format" = vst3 ]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
        ardour_call vst3-scan 120 2 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Ritmolux.vst3" \
        || e2e_fail "Ardour's VST3 scanner cannot index the bundle"
fi

# new_session NAME TEMPI [PARAM=VALUE...]: an empty 44.1 kHz session with the
# plug-in on a MIDI track.
new_session()
{
    local name=$1 tempi=$2 attempt build
    shift 2
    # Ardour now and then crashes while it builds a session and leaves it
    # half saved (a second build then adds a second track): each try starts
    # from a new, empty session.
    for attempt in 1 2; do
        rm -rf "${w:?}/$name"
        ardour_call "$name-new" 120 2 ardour7-new_session -s 44100 "$w/$name" "$name" \
            || e2e_fail "ardour7-new_session cannot create a session"
        build=$name-build-$attempt
        if ardour_call "$build" 180 1 ardour7-lua "$here/ardour/session.lua" build "$w/$name" "$name" \
            "$ardour_format" "$plugin" "$tempi" "$@"; then
            grep '^set ' "$w/$build.log" || true
            return 0
        fi
    done
    e2e_fail "ardour7-lua cannot build the session (see $w/$build.log)"
}

# export_session NAME: the session range to NAME.wav, 24 bits. An export
# takes 5-30 s here; about one in eight hangs for good inside Ardour (its
# main thread waits for the butler thread, which waits in its transport
# work), so a hung one is ended after two minutes and tried up to twice more.
export_session()
{
    rm -f "$w/$1.wav"
    ardour_call "$1-export" 120 3 ardour7-export -b 24 -o "$w/$1.wav" "$w/$1" "$1" \
        && [ -s "$w/$1.wav" ] || e2e_fail "ardour7-export wrote no $1.wav (see $w/$1-export.log)"
}

# inspect_session NAME: opens it again, prints what Ardour sees, saves it.
inspect_session()
{
    ardour_call "$1-inspect" 180 2 ardour7-lua "$here/ardour/session.lua" inspect "$w/$1" "$1" save \
        || e2e_fail "ardour7-lua cannot open the saved session (see $w/$1-inspect.log)"
    grep -E '^(tempo|region|param) ' "$w/$1-inspect.log" | sed 's/^/  /'
}

# The plug-in's state as the session names it now (LV2: a state folder of
# the plug-in's own).
lv2_state() { edit statefile "$w/$1" "$1"; }

# ----------------------------------------------------------- 1. the groove
bpm=105            # a sixteenth is 6300 samples exactly: no rounding anywhere
beats=16
# LV2: a switch and an amount off their defaults as well, which a reopened
# session must show; the effects they belong to are on no track here, so the
# export does not change.
extra=()
[ "$format" = lv2 ] && extra=("HPF On=1" "Reverb Amt=0.25")
new_session groove "$bpm" "$volume=0.4" "${extra[@]}"
edit groove "$w/groove" groove --bpm "$bpm" --beats "$beats" --hits "$w/groove.hits"
export_session groove
seconds=$(awk -v b="$beats" -v t="$bpm" 'BEGIN { printf "%.9f", b * 60 / t }')
"$render" -q -o "$w/groove-reference.wav" --hits-file "$w/groove.hits" --volume 1=0.4 \
    --seconds "$seconds" --bits 24
e2e_log "groove export against ritmolux-render's rendering of the same strikes:"
# Ardour's exporter now and then starts the range a few samples early (16,
# seen once in several exports of one unchanged session, on a busy machine):
# the whole file may shift by up to 64 samples (1.5 ms), every strike
# against the others not at all.
checks same "$w/groove.wav" "$w/groove-reference.wav" --max-shift 64

e2e_log "the groove session opened again:"
inspect_session groove
notes=$(wc -l <"$w/groove.hits")
grep -q "^region notes 0 $(awk -v s="$seconds" 'BEGIN { printf "%d", s * 44100 + 0.5 }') notes $notes\$" "$w/groove-inspect.log" \
    || { e2e_log "Ardour does not see the $notes notes of the region"; failed=1; }
# Both formats: the reopened session shows the volume.
grep -q "^param $volume 0.400000\$" "$w/groove-inspect.log" \
    || { e2e_log "reopened, Ardour does not show $volume = 0.4"; failed=1; }
if [ "$format" = lv2 ]; then
    checks state "$(lv2_state groove)" --expect sync=0 --param vol1=0.4 --param hpf=1 --param reverb=0.25
    # Every parameter is a control port, whose value Ardour saves and
    # restores: reopened, each of its controls shows what the plug-in holds.
    e2e_log "the reopened session's controls against the plug-in's own values:"
    checks ports --ttl "$bundle/dsp.ttl" --state "$(lv2_state groove)" --ardour "$w/groove-inspect.log" \
        --param vol1=0.4 --param hpf=1 --param reverb=0.25
fi

# -------------------------------------------------------------- 2. SYNC
if [ "$format" = lv2 ]; then
    tempi=140:8,120:1,120:7
    new_session sync "$tempi"
    edit hold "$w/sync" sync --tempo "$tempi" --note 36
    edit state "$w/sync" sync --set sync=1
    e2e_log "the SYNC session opened again:"
    inspect_session sync
    # Saved with the tempo at the session's start.
    checks state "$(lv2_state sync)" --expect sync=1 --expect resrat="$(awk 'BEGIN { printf "%.6f", 103 / 140 }')"
    checks ports --ttl "$bundle/dsp.ttl" --state "$(lv2_state sync)" --ardour "$w/sync-inspect.log"
    export_session sync
    for t in 140 120 103; do
        "$render" -q -o "$w/track1-$t.wav" --hit 1 --bpm "$t" --seconds 4.5 --bits 24
    done
    refs=(--ref 140="$w/track1-140.wav" --ref 120="$w/track1-120.wav" --ref 103="$w/track1-103.wav")
    e2e_log "SYNC: the held key plays the loop at the session's 140 BPM"
    checks tempo "$w/sync.wav" --from 0 --seconds 3.4 "${refs[@]}" --expect 140
    # The export is not real-time: the plug-in takes the new tempo at the
    # first block that reports it. Ardour reports the tempo of a block's
    # start, and its export blocks are long (8192 samples), so the strike on
    # the change itself may fall in a block still at 140 and be cut when the
    # next one brings 120 (as a tempo step cuts the loops); the strike a beat
    # later must play at 120. Taken from the message thread, the tempo came
    # 0.5 s of audio late and more.
    e2e_log "SYNC: a beat after the tempo change, the loop plays at 120 BPM"
    checks tempo "$w/sync.wav" --from "$(awk 'BEGIN { printf "%.6f", 8 * 60 / 140 + 60 / 120 }')" --seconds 3.4 "${refs[@]}" --expect 120
fi

# The plug-in's own debug checks in every Ardour run. Ardour deactivates a
# VST3's event bus while the plug-in is still active when it unloads it,
# which JUCE's VST3 wrapper asserts against (activateBus: "The host is
# misbehaving!", line 3142 of Debian's JUCE 7.0.5): a host fault, tolerated
# there and only there.
host_fault="JUCE Assertion failure in juce_VST3_Wrapper.cpp:3142"
for log in "$w"/*.log; do
    n=$(grep -c -F "$host_fault" "$log" || true)
    [ "$n" -eq 0 ] || e2e_log "$(basename "$log"): Ardour's VST3 bus deactivation tripped JUCE's assertion $n time(s) (tolerated)"
    other=$(grep "JUCE Assertion failure" "$log" | grep -v -F "$host_fault" || true)
    if [ -n "$other" ]; then
        echo "$other" | head -5
        e2e_log "$(basename "$log") has JUCE assertions"
        failed=1
    fi
    if grep -q "Leaked objects detected" "$log"; then
        grep -A3 "Leaked objects detected" "$log" | head -8
        e2e_log "$(basename "$log") reports leaked objects"
        failed=1
    fi
done

[ "$failed" -eq 0 ] || e2e_fail "see above"
e2e_log "passed"
