#!/usr/bin/env bash
# The LV2 plug-in in a real host: Debian's jalv on a JACK dummy server.
#
#   tests/e2e/lv2-host.sh BUNDLE.lv2 RITMOLUX_RENDER
#
# 1. The bundle's Turtle files name the plug-in urn:quendrel:ritmolux (JUCE's
#    CMake helper in Debian would otherwise write the bare product name,
#    which hosts cannot open) and lilv finds exactly that plug-in in it.
# 2. jalv.gtk3 runs it with track 1's volume set from the host (-c vol1=0.4
#    on the parameter's control port; vol2 and vol7 too, for tracks the test
#    does not play) and JACK transport rolling at 140 BPM. MIDI notes from
#    jack_midiseq play the loop set's track 1 once a second,
#    sample-accurately and as loud as ritmolux-render makes it. SYNC is
#    clicked in the plug-in's own window, the LOOP PREVIEW then repeats at
#    the host's tempo, the HPF switch is clicked in the window (a change of
#    the plug-in's own, which must reach the host's port; the filter acts on
#    tracks 3 to 6 only), and the state is
#    saved through the host (File > Save, a state folder). In it, the value
#    jalv holds for every parameter's port is the plug-in's own.
# 3. A second jalv.gtk3 loads that folder (-l) and the bundle's preset into
#    the running plug-in; the notes play at the restored volume, the LOOP
#    PREVIEW repeats at the restored tempo, and saving again gives the same
#    engine state and the same port values, which agree again.
# 4. jalv.gtk3 at 8, 22.05, 96, 192 and 384 kHz: a note is heard.
#
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or JACK server).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

bundle=${1:?usage: lv2-host.sh BUNDLE.lv2 RITMOLUX_RENDER}
render=${2:?usage: lv2-host.sh BUNDLE.lv2 RITMOLUX_RENDER}
uri=urn:quendrel:ritmolux

e2e_init lv2
e2e_require jackd jack_lsp jack_rec jack_connect jack_midiseq jack_transport \
    jalv.gtk3 stdbuf lv2ls lv2info Xvfb xdpyinfo xwininfo xdotool "$e2e_python"
[ -d "$bundle" ] || e2e_fail "no bundle at $bundle"
[ -x "$render" ] || e2e_fail "no ritmolux-render at $render"
w=$e2e_work
failed=0

# ------------------------------------------------------------ 1. the bundle
e2e_log "bundle: $bundle"
for ttl in manifest.ttl dsp.ttl; do
    grep -q "<$uri>" "$bundle/$ttl" || e2e_fail "$ttl does not name <$uri>"
done
# Only our bundle on the search path, so that lilv sees nothing else.
mkdir -p "$w/lv2"
ln -s "$(cd "$bundle" && pwd)" "$w/lv2/Ritmolux.lv2"
export LV2_PATH=$w/lv2
found=$(lv2ls)
[ "$found" = "$uri" ] || e2e_fail "lv2ls lists '$found', expected $uri"
lv2info "$uri" >"$w/lv2info.txt" || e2e_fail "lv2info cannot read the plug-in"
grep -q "atom#AtomPort" "$w/lv2info.txt" || e2e_fail "no event input port"
# lv2info does not list what an event port takes; the Turtle file does.
grep -q "midi:MidiEvent" "$bundle/dsp.ttl" || e2e_fail "the event port takes no MIDI"
grep -q "time:Position" "$bundle/dsp.ttl" || e2e_fail "the event port does not take the host's time position"
e2e_log "lilv finds $uri with a MIDI and time-position input and a stereo output"

# The loop set's track 1 at volume 0.4, at the recorded tempo and at 140 BPM.
host_bpm=140
"$render" -q -o "$w/track1.wav" --hit 1 --volume 1=0.4 --seconds 1
"$render" -q -o "$w/track1-$host_bpm.wav" --hit 1 --volume 1=0.4 --bpm "$host_bpm" --seconds 1
period_native=205535
period_host=$(awk -v b="$host_bpm" 'BEGIN { printf "%d", int(205535 * 103 / b) }')

e2e_start_xvfb 600
e2e_start_jack 600

# JACK transport rolling at the host tempo, with jack_transport as timebase
# master; jalv passes it to the plug-in as LV2 time positions.
mkfifo "$w/transport.in"
e2e_spawn 600 "$w/transport.log" sh -c 'exec jack_transport <"$1"' sh "$w/transport.in"
exec 9>"$w/transport.in"
printf 'master\ntempo %s\nplay\n' "$host_bpm" >&9

window=
panel_x=0
panel_y=0

start_host()
{
    local run=$1
    shift
    # Line-buffered, so that the log shows jalv's messages as they happen.
    e2e_spawn 300 "$w/jalv-$run.log" stdbuf -oL jalv.gtk3 --jack-name=rlx -x "$@" "$uri"
    host_pid=$e2e_last_pid
    e2e_wait_for 60 e2e_has_port rlx:in || e2e_fail "jalv did not start the plug-in (see $w/jalv-$run.log)"
    e2e_wait_for 30 xdotool search --onlyvisible --name '^Ritmolux$' || e2e_fail "no jalv window"
    window=$(xdotool search --onlyvisible --name '^Ritmolux$' | head -1)
    sleep 1
    # jalv's menu bar sits above the plug-in's 997 x 159 window.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    panel_x=$X
    panel_y=$(( Y + HEIGHT - 159 ))
    e2e_log "run $run: jalv window ${WIDTH}x${HEIGHT} at $X,$Y"
}

click()
{
    xdotool mousemove --sync $(( panel_x + $1 )) $(( panel_y + $2 )) click 1
    sleep 0.3
}

# Notes from jack_midiseq: note 36 (track 1) at the start of every second,
# held half a second.
start_notes()
{
    e2e_spawn 120 "$w/midiseq-$1.log" jack_midiseq notes 44100 0 36 22050
    notes_pid=$e2e_last_pid
    e2e_wait_for 10 e2e_has_port notes:out || e2e_fail "jack_midiseq did not start"
    jack_connect notes:out rlx:in
}

# jalv's File menu, by mouse: once the plug-in's window has had a click it
# holds the keyboard focus, and jalv's Ctrl+S never arrives.
jalv_menu()
{
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $(( X + 20 )) $(( Y + 12 )) click 1
    sleep 0.7
    xdotool mousemove --sync $(( X + 45 )) $(( Y + $1 )) click 1
}

save_state()
{
    local dir=$1 dialog
    jalv_menu 37       # File > Save
    e2e_wait_for 10 xdotool search --onlyvisible --name '^Save State$' || e2e_fail "jalv's Save State dialog did not open"
    dialog=$(xdotool search --onlyvisible --name '^Save State$' | head -1)
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 20 "$dir"
    # The first Return may only close the file name completion.
    for _ in 1 2 3; do
        xdotool key Return
        e2e_wait_for 3 test -s "$dir/state.ttl" && break
    done
    [ -s "$dir/state.ttl" ] || e2e_fail "jalv saved no state in $dir"
}

quit_host()
{
    local status=0
    jalv_menu 62       # File > Quit
    for _ in $(seq 50); do
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$host_pid" 2>/dev/null; then
        e2e_log "jalv did not quit from its menu; stopping it"
        e2e_stop "$host_pid"
        return
    fi
    wait "$host_pid" || status=$?
    # The plug-in is destroyed here, on jalv's thread, while JUCE's message
    # thread still runs: a crash at this point is a crash in a user's host.
    if [ "$status" -ne 0 ]; then
        e2e_log "jalv ended with status $status while closing the plug-in"
        failed=1
    fi
}

# Records the LOOP PREVIEW (track 1 looping) for two cycles and more.
loop_preview()
{
    e2e_record 9 "$w/$1.wav" rlx:audio_out_1 rlx:audio_out_2
    sleep 0.5
    click 661 144      # play
    e2e_wait_record 20
    click 713 144      # stop
}

# A stretched loop preview, recorded and checked; one more recording when the
# check fails, since how the pitch shifter cuts up the loop's noise (and so
# the best match's correlation, place and level) varies from pass to pass.
stretched_preview()
{
    local name=$1
    shift
    e2e_until_clean 3 loop_preview "$name"
    "$e2e_python" "$here/checks.py" loop "$w/$name.wav" "$@" && return 0
    e2e_log "$name: recording once more"
    e2e_until_clean 3 loop_preview "$name"
    "$e2e_python" "$here/checks.py" loop "$w/$name.wav" "$@"
}

# The value jalv holds for every parameter's control port, in the state it
# saved in folder $1, against the plug-in's own value in the same state.
check_ports()
{
    local dir=$1
    shift
    e2e_log "$(basename "$dir"): the values jalv holds for the ports, and the plug-in's"
    "$e2e_python" "$here/checks.py" ports --ttl "$bundle/dsp.ttl" --state "$dir/state.ttl" \
        --jalv "$dir/state.ttl" "$@"
}

# --------------------------------------------------------- 2. first session
# jalv knows each control port by its symbol, the parameter's ID.
host_params=(vol1=0.4 vol2=0.3 vol7=0.65)
start_host 1 $(printf -- '-c %s ' "${host_params[@]}")
record_notes()
{
    e2e_record 4 "$w/notes-$1.wav" rlx:audio_out_1 rlx:audio_out_2
    e2e_wait_record 20
}
start_notes 1
e2e_until_clean 3 record_notes 1
e2e_stop "$notes_pid"
e2e_log "MIDI notes, recorded tempo, volume 0.4 from the host"
"$e2e_python" "$here/checks.py" loop "$w/notes-1.wav" --ref "$w/track1.wav" \
    --start 0.5 --period 44100 --cycles 3 --slack 0 || failed=1

click 916 142      # SYNC: takes the tempo the host reports
sleep 0.5
e2e_log "LOOP PREVIEW after SYNC with the host at $host_bpm BPM"
# Off the recorded tempo the pitch shifter (WSOLA) makes each strike differ a
# little from the last and moves it by up to its seek window; the period
# still tells $period_host from 120 BPM's 176417 and the recorded 205535.
# The loop's hats, shakers and jingles are wide-band noise, which WSOLA cuts
# up differently at every pass, so a true strike correlates at only 0.5-0.7
# with the offline reference: 0.4 still tells it from silence or another track,
# and a level within 45 % still tells the host's volume 0.4 from the default 0.8.
# At such a correlation the best match can sit a WSOLA seek window or two off,
# hence the 2500-sample slack (57 ms; other tempos are 25,000 samples away).
stretched_preview sync-1 --ref "$w/track1-$host_bpm.wav" \
    --start 0.5 --period "$period_host" --cycles 2 --min-correlation 0.4 --level-tolerance 0.45 --slack 2500 || failed=1

# The HPF switch, in the plug-in's window: the editor writes the new value
# to its port through jalv.
click 812 102
sleep 0.5
save_state "$w/state-1"
quit_host
check_ports "$w/state-1" $(printf -- '--param %s ' "${host_params[@]}") --param hpf=1 || failed=1
e2e_log "state saved by jalv:"
"$e2e_python" "$here/checks.py" state "$w/state-1/state.ttl" \
    --expect reskit=2 --expect resrat=$(awk -v b="$host_bpm" 'BEGIN { printf "%.6f", 103 / b }') \
    $(printf -- '--param %s ' "${host_params[@]}") --param hpf=1 || failed=1

# -------------------------------------------------------- 3. second session
start_host 2 -l "$w/state-1"
# Presets > Default, by keyboard while jalv's window has the focus: the
# bundle's one preset, which holds no port values and changes no parameter.
xdotool windowfocus --sync "$window"
for key in F10 Right Up Return; do
    xdotool key "$key"
    sleep 0.4
done
e2e_wait_for 10 xdotool search --onlyvisible --name '^Ritmolux - Default$' || e2e_fail "jalv did not load the preset"
sleep 1
start_notes 2
e2e_until_clean 3 record_notes 2
e2e_stop "$notes_pid"
e2e_log "MIDI notes after loading the state: volume 0.4 restored"
"$e2e_python" "$here/checks.py" loop "$w/notes-2.wav" --ref "$w/track1-$host_bpm.wav" \
    --start 0.5 --period 44100 --cycles 3 --min-correlation 0.4 --level-tolerance 0.45 --slack 2500 || failed=1
e2e_log "LOOP PREVIEW after loading the state: $host_bpm BPM restored"
stretched_preview preview-2 --ref "$w/track1-$host_bpm.wav" \
    --start 0.5 --period "$period_host" --cycles 2 --min-correlation 0.4 --level-tolerance 0.45 --slack 2500 || failed=1
save_state "$w/state-2"
quit_host
check_ports "$w/state-2" $(printf -- '--param %s ' "${host_params[@]}") --param hpf=1 || failed=1
"$e2e_python" "$here/checks.py" state "$w/state-1/state.ttl" --print >"$w/state-1.xml"
"$e2e_python" "$here/checks.py" state "$w/state-2/state.ttl" --print >"$w/state-2.xml"
if cmp -s "$w/state-1.xml" "$w/state-2.xml"; then
    e2e_log "saving the restored plug-in gives the same state"
else
    diff "$w/state-1.xml" "$w/state-2.xml" || true
    e2e_log "the restored plug-in saves a different state"
    failed=1
fi
grep -A1 'lv2:symbol' "$w/state-1/state.ttl" | grep -v '^--' >"$w/ports-1.txt"
grep -A1 'lv2:symbol' "$w/state-2/state.ttl" | grep -v '^--' >"$w/ports-2.txt"
if cmp -s "$w/ports-1.txt" "$w/ports-2.txt"; then
    e2e_log "and jalv saves the same port values again"
else
    diff "$w/ports-1.txt" "$w/ports-2.txt" || true
    e2e_log "jalv saves other port values for the restored plug-in"
    failed=1
fi

exec 9>&-

# ------------------------------------------------------- 4. other rates
# jalv at the device rates furthest from 44.1 kHz and the common high ones,
# each on a JACK dummy server of its own: a held note is heard, unclipped.
e2e_stop "$e2e_jack_pid"
for rate in 8000 22050 96000 192000 384000; do
    period=$(( rate > 96000 ? 2048 : 512 ))
    e2e_start_jack 120 "$rate" "$period"
    start_host "rate-$rate"
    e2e_spawn 60 "$w/midiseq-rate-$rate.log" jack_midiseq notes "$rate" 0 36 "$(( rate / 2 ))"
    notes_pid=$e2e_last_pid
    e2e_wait_for 10 e2e_has_port notes:out || e2e_fail "jack_midiseq did not start"
    jack_connect notes:out rlx:in
    e2e_rec_frames=$(( rate * 4 )) e2e_record 2 "$w/rate-$rate.wav" rlx:audio_out_1 rlx:audio_out_2
    e2e_wait_record 30
    e2e_stop "$notes_pid"
    quit_host
    e2e_log "$rate Hz (JACK periods of $period frames)"
    "$e2e_python" "$here/checks.py" sounds "$w/rate-$rate.wav" --rate "$rate" --min-peak 0.05 || failed=1
    e2e_stop "$e2e_jack_pid"
done

for log in "$w"/jalv-*.log; do
    n=$(grep -c "JUCE Assertion failure" "$log" || true)
    if [ "$n" -ne 0 ]; then
        grep -m 5 "JUCE Assertion failure" "$log"
        e2e_log "$(basename "$log") has $n JUCE assertion(s)"
        failed=1
    fi
done

[ "$failed" -eq 0 ] || e2e_fail "see above"
e2e_log "passed"
