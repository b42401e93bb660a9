#!/usr/bin/env bash
# End-to-end test of the standalone program, driven the way a user drives it.
#
#   tests/e2e/standalone.sh APP RITMOLUX_RENDER
#
# Starts Xvfb and a JACK dummy server of its own, runs the real program on
# JACK with a private HOME, plays tracks from the computer keyboard (xdotool)
# and with the LOOP PREVIEW button while jack_rec records the program's
# output, and compares the recording with references rendered by
# ritmolux-render from the same engine: the right track at the right time,
# silence after each release, the loop struck again every loop length. Then
# it steps the tempo, gives track 3 another key, quits through the window's
# close button, starts the program again and checks that the session came
# back: in the wrapper's settings file and in what the program plays.
#
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or JACK server could
# start). Set RITMOLUX_E2E_KEEP=1 to keep the recordings and logs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

app=${1:?usage: standalone.sh APP RITMOLUX_RENDER}
render=${2:?usage: standalone.sh APP RITMOLUX_RENDER}

e2e_init standalone
e2e_require jackd jack_lsp jack_rec Xvfb xdpyinfo xdotool "$e2e_python"
[ -x "$app" ] || e2e_fail "no program at $app"
[ -x "$render" ] || e2e_fail "no ritmolux-render at $render"
w=$e2e_work

# The loop set (catalogue entry 2, loaded at start) at 44.1 kHz: track 1's
# 822140 bytes / 4 frames per cycle at the recorded 103 BPM, and 103/104 of
# that one BPM faster.
period_103=205535
period_104=203558

e2e_log "rendering the references"
"$render" -q -o "$w/track1.wav" --hit 1 --seconds 1
"$render" -q -o "$w/track3.wav" --hit 3 --seconds 1
"$render" -q -o "$w/track1-104.wav" --hit 1 --bpm 104 --seconds 1
"$render" -q -o "$w/track3-104.wav" --hit 3 --bpm 104 --seconds 1

e2e_start_xvfb 600
e2e_start_jack 600

settings=$HOME/.config/Ritmolux.settings
e2e_standalone_settings 512

start_app()
{
    e2e_log "run $1"
    e2e_start_app 300 "$w/app-$1.log" "$app"
    app_pid=$e2e_app_pid
    app_window=$e2e_app_window
}

click() { e2e_click "$@"; }

# hold KEY SECONDS: presses a computer key for a while; prints the times.
hold()
{
    local down up
    down=$(e2e_rec_time)
    xdotool keydown "$1"
    sleep "$2"
    up=$(e2e_rec_time)
    xdotool keyup "$1"
    echo "$down $up"
}

at() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }

quit_app()
{
    eval "$(xdotool getwindowgeometry --shell "$app_window")"
    # The close button at the right end of the wrapper's title bar.
    xdotool mousemove --sync $(( X + WIDTH - 18 )) $(( Y + 14 )) click 1
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$app_pid" 2>/dev/null && e2e_fail "the program did not quit from its close button"
    wait "$app_pid" 2>/dev/null || e2e_fail "the program quit with an error (see $w/app-$1.log)"
    # The Debug build reports misuse of JUCE and leaked objects on stderr.
    if grep -E "JUCE Assertion failure|Leaked objects" "$w/app-$1.log"; then
        e2e_fail "run $1 of the program reported the above"
    fi
}

# ---------------------------------------------------------------- first run
start_app 1
click "${keyboard_led[@]}"     # shows the on-screen keyboard and gives it the keyboard focus

record_run1()
{
    # A page change gives the on-screen keyboard the keyboard focus again
    # (clicking PLAY or STOP in an earlier attempt took it).
    click "${display_page_button[@]}"
    e2e_record 17 "$w/run1.wav" Ritmolux:out_1 Ritmolux:out_2
    sleep 0.5
    read -r a_down a_up < <(hold a 0.6)       # A: note 36, track 1
    sleep 0.8
    read -r d_down d_up < <(hold d 0.6)       # D: note 40, track 3
    sleep 0.8
    play1=$(e2e_rec_time)
    click "${play_button[@]}"
    sleep "$(awk -v p="$period_103" 'BEGIN { print 2 * p / 44100 + 1.0 }')"
    stop1=$(e2e_rec_time)
    click "${stop_button[@]}"
    e2e_wait_record 30
}
e2e_until_clean 3 record_run1
e2e_log "run 1 recorded: A at $a_down s, D at $d_down s, PLAY at $play1 s, STOP at $stop1 s"

failed=0
e2e_log "keys in run 1"
"$e2e_python" "$here/checks.py" hits "$w/run1.wav" \
    --ref "track1=$w/track1.wav" --ref "track3=$w/track3.wav" \
    --hit "$a_down:$a_up:track1" --hit "$d_down:$d_up:track3" --hit "$play1::track1" || failed=1
e2e_log "loop preview in run 1"
"$e2e_python" "$here/checks.py" loop "$w/run1.wav" --ref "$w/track1.wav" \
    --start "$play1" --period "$period_103" --cycles 3 \
    --silent "$(at "$stop1" 0.8):16.9" || failed=1

# Changes that land in the saved session: one BPM faster, and track 3 moved
# from E1 to C#1 (the key menu's third item) on the key-map page.
click "${bpm_up_button[@]}"
click "${keymap_led[@]}"
click "${track3_key_button[@]}"
sleep 0.5
# The menu opens under the mouse with whatever item lies there highlighted;
# moving away clears that, and then Down walks from the top: Default, C1, C#1.
xdotool mousemove --sync 1279 0
sleep 0.5
xdotool key Down Down Down Return
sleep 0.5
import -window root "$w/run1-before-quit.png" 2>/dev/null || true
quit_app 1
e2e_log "run 1 ended; the saved session:"
"$e2e_python" "$here/checks.py" state "$settings" \
    --expect reskit=2 --expect resrat=$(awk 'BEGIN { printf "%.6f", 103 / 104 }') \
    --expect note2=37 --expect tec2=C#1 --expect note0=36 || failed=1

# --------------------------------------------------------------- second run
start_app 2
click "${keyboard_led[@]}"

record_run2()
{
    # A page change gives the on-screen keyboard the keyboard focus again
    # (clicking PLAY or STOP in an earlier attempt took it).
    click "${display_page_button[@]}"
    e2e_record 13 "$w/run2.wav" Ritmolux:out_1 Ritmolux:out_2
    sleep 0.5
    read -r w_down w_up < <(hold w 0.6)       # W: its place, note 37, now track 3's
    sleep 0.8
    read -r d_down d_up < <(hold d 0.6)       # D: track 3's own key, which follows it to 37
    sleep 0.8
    play2=$(e2e_rec_time)
    click "${play_button[@]}"
    sleep "$(awk -v p="$period_104" 'BEGIN { print p / 44100 + 1.0 }')"
    stop2=$(e2e_rec_time)
    click "${stop_button[@]}"
    e2e_wait_record 30
}
e2e_until_clean 3 record_run2
e2e_log "run 2 recorded: W at $w_down s, D at $d_down s, PLAY at $play2 s, STOP at $stop2 s"

e2e_log "keys in run 2 (restored key map)"
"$e2e_python" "$here/checks.py" hits "$w/run2.wav" \
    --ref "track1=$w/track1-104.wav" --ref "track3=$w/track3-104.wav" \
    --hit "$w_down:$w_up:track3" --hit "$d_down:$d_up:track3" --hit "$play2::track1" --level-tolerance 0.3 || failed=1
# Off the recorded tempo the pitch shifter (WSOLA) moves each strike by up to
# its seek window, some 15 ms; 1300 samples of slack still tell 203558 from
# the recorded tempo's 205535.
e2e_log "loop preview in run 2 (restored tempo, 104 BPM)"
"$e2e_python" "$here/checks.py" loop "$w/run2.wav" --ref "$w/track1-104.wav" \
    --start "$play2" --period "$period_104" --cycles 2 --min-correlation 0.6 --level-tolerance 0.3 --slack 1300 \
    --silent "$(at "$stop2" 0.8):12.9" || failed=1
quit_app 2

leftovers=$(jack_lsp | grep -c '^Ritmolux' || true)
[ "$leftovers" -eq 0 ] || { e2e_log "the program left JACK ports behind"; failed=1; }

[ "$failed" -eq 0 ] || e2e_fail "see above"
e2e_log "passed"
