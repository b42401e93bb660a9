#!/usr/bin/env bash
# CPU a program uses while it waits, and while it plays, beside programs that
# do next to nothing: what the standalone program and the LV2 plug-in cost
# on top of what any window or JACK client costs.
#
#   bench/idle-cpu.sh [--seconds S] [--only CASE[,CASE...]] [--threads] [BUILD]
#
# BUILD is a build folder (build-release unless told). Every case runs under
# an Xvfb display of its own, and each JACK case on a dummy server of its own
# (44.1 kHz, 256-frame periods). After a settling time the script reads the
# process's user and system CPU time (/proc/PID/stat) and its context
# switches, summed over its threads (/proc/PID/task/*/status), at the start
# and at the end of S seconds (25 by default), and prints the CPU in percent
# of one core and the wake-ups per second (--threads: also per thread, to
# find who wakes). The cases:
#   window          an empty JUCE DocumentWindow (ritmolux_empty_window)
#   rest            the standalone program, window open, no audio device
#   metro           jack_metro, clicking at 120 BPM on the JACK server
#   jack-rest       the standalone program on JACK, nothing playing
#   jack-playing    the same, LATCH on and tracks 1 to 7 latched from the
#                   computer keyboard (the loop set's seven loops)
#   jalv-trivial    jalv.gtk3 with a small synthesiser of Debian's
#                   (reasonablesynth), nothing playing
#   jalv-rest       jalv.gtk3 with the LV2 plug-in, its window open
#   jalv-playing    the same, seven loops latched from the keyboard
# The machine's load average is printed with every figure: on a busy machine
# the same program wakes late and costs more.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

seconds=25
settle=4
only=
threads=0
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        --only) only=,$2,; shift 2 ;;
        --threads) threads=1; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
build=$(cd "${1:-$here/../build-release}" && pwd)

first() { for f in "$@"; do [ -e "$f" ] && { echo "$f"; return 0; }; done; return 1; }
app=$(first "$build"/Ritmolux_artefacts/*/Standalone/Ritmolux) || { echo "no standalone program in $build" >&2; exit 2; }
bundle=$(first "$build"/Ritmolux_artefacts/*/LV2/Ritmolux.lv2) || { echo "no LV2 bundle in $build" >&2; exit 2; }
# The empty window may come from another build folder (RITMOLUX_EMPTY_WINDOW).
window=${RITMOLUX_EMPTY_WINDOW:-$(first "$build"/bench/ritmolux_empty_window_artefacts/*/ritmolux_empty_window \
                                        "$build"/bench/ritmolux_empty_window_artefacts/ritmolux_empty_window || true)}

e2e_init idle-cpu
e2e_require jackd jack_lsp jack_metro jack_rec jalv.gtk3 Xvfb xdpyinfo xdotool "$e2e_python"
w=$e2e_work
e2e_start_xvfb 3600

# Our bundle only, beside Debian's plug-ins for the trivial case.
mkdir -p "$w/lv2"
ln -s "$bundle" "$w/lv2/Ritmolux.lv2"
ln -s /usr/lib/lv2/reasonablesynth.lv2 "$w/lv2/" 2>/dev/null || true
export LV2_PATH=$w/lv2

wanted() { [ -z "$only" ] || [[ $only == *",$1,"* ]]; }

# The program a `timeout` wrapper runs.
child_of() { local c; c=$(pgrep -P "$1" | head -1); echo "${c:-$1}"; }

# CPU ticks (user + system) of a process, all its threads.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# Context switches of all its threads: each one a wake-up or a preemption.
switches()
{
    cat /proc/"$1"/task/*/status 2>/dev/null \
        | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

hz=$(getconf CLK_TCK)

# The level of two JACK ports over one second, to show that the loops played.
output_level()
{
    jack_rec -f "$w/level.wav" -d 1 -b 16 "$1" "$2" >/dev/null 2>&1 || true
    "$e2e_python" - "$w/level.wav" <<'EOF'
import sys, wave, numpy as np
with wave.open(sys.argv[1]) as f:
    x = np.frombuffer(f.readframes(f.getnframes()), dtype=np.int16).astype(float) / 32768
print(f", output {20 * np.log10(max(np.sqrt(np.mean(x * x)), 1e-9)):.1f} dBFS RMS")
EOF
}

# Context switches of each thread: "TID NAME COUNT" lines.
thread_switches()
{
    local task
    for task in /proc/"$1"/task/*; do
        awk -v t="${task##*/}" -v n="$(tr ' ' _ <"$task/comm" 2>/dev/null)" \
            '/^(non)?voluntary_ctxt_switches/ { c += $2 } END { print t, n, c + 0 }' "$task/status" 2>/dev/null || true
    done
}

# measure CASE PID [PORT PORT]: prints one line of the table, with the level
# of the two ports when given.
measure()
{
    local name=$1 pid=$2 t0 t1 s0 s1 w0 w1 level="" before=""
    sleep "$settle"
    kill -0 "$pid" 2>/dev/null || e2e_fail "$name: the program ended"
    [ "$threads" = 1 ] && before=$(thread_switches "$pid")
    t0=$(ticks "$pid"); s0=$(switches "$pid"); w0=$(e2e_now)
    sleep "$seconds"
    kill -0 "$pid" 2>/dev/null || e2e_fail "$name: the program ended"
    t1=$(ticks "$pid"); s1=$(switches "$pid"); w1=$(e2e_now)
    [ $# -ge 4 ] && level=$(output_level "$3" "$4")
    awk -v c="$name" -v t=$(( t1 - t0 )) -v s=$(( s1 - s0 )) -v a="$w0" -v b="$w1" -v hz="$hz" \
        -v l="$(cut -d' ' -f1-3 /proc/loadavg)" -v x="$level" \
        'BEGIN { d = b - a; printf "%-13s %6.2f %% of a core  %7.0f wake-ups/s   (%.0f s, load %s%s)\n", c, 100 * t / hz / d, s / d, d, l, x }'
    if [ "$threads" = 1 ]; then
        thread_switches "$pid" | awk -v d="$seconds" -v before="$before" '
            BEGIN { n = split(before, b, "\n"); for (i = 1; i <= n; ++i) { split(b[i], f, " "); was[f[1]] = f[3] } }
            { w = ($3 - was[$1]) / d; if (w >= 0.5) printf "    thread %-7s %-16s %7.1f wake-ups/s\n", $1, $2, w }'
    fi
}

start_server()
{
    export JACK_DEFAULT_SERVER="ritmolux-idle-$$-$1"
    export JACK_NO_START_SERVER=1
    e2e_spawn $(( seconds + 180 )) "$w/jackd-$1.log" \
        jackd --realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 256
    jack_pid=$e2e_last_pid
    e2e_wait_for 15 e2e_has_port system:playback_1 || { cat "$w/jackd-$1.log" >&2; e2e_fail "no JACK server"; }
}

# Latches the loop set's seven loops from the computer keyboard: A S D F G H J
# are tracks 1 to 7. Needs panel_x and panel_y.
click() { xdotool mousemove --sync $(( panel_x + $1 )) $(( panel_y + $2 )) click 1; sleep 0.3; }
latch_seven()
{
    click "${latch_led[@]}"
    click "${keyboard_led[@]}"
    for key in a s d f g h j; do
        xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.1
    done
}

# run_standalone CASE PLAYING [JACK]: JACK 0 when no audio device opens.
run_standalone()
{
    local name=$1 playing=$2 jack=${3:-1}
    if [ "$jack" = 1 ]; then
        e2e_start_app $(( seconds + 120 )) "$w/$name.log" "$app"
        panel_x=$e2e_panel_x
        panel_y=$e2e_panel_y
    else
        e2e_spawn $(( seconds + 120 )) "$w/$name.log" "$app"
        e2e_app_pid=$e2e_last_pid
        e2e_wait_for 60 xdotool search --onlyvisible --name '^Ritmolux$' || e2e_fail "no window appeared (see $w/$name.log)"
        sleep 1
    fi
    [ "$playing" = 1 ] && latch_seven
    # Away from the panel: a pointer over a control keeps its hover look.
    xdotool mousemove 1270 790
    if [ "$playing" = 1 ]; then
        measure "$name" "$(child_of "$e2e_app_pid")" Ritmolux:out_1 Ritmolux:out_2
    else
        measure "$name" "$(child_of "$e2e_app_pid")"
    fi
    e2e_stop "$e2e_app_pid"
}

has_client() { jack_lsp 2>/dev/null | grep -q "^$1:"; }

run_jalv()
{
    local name=$1 uri=$2 playing=$3 pid win X Y WIDTH HEIGHT SCREEN WINDOW
    e2e_spawn $(( seconds + 120 )) "$w/$name.log" jalv.gtk3 --jack-name=rlx "$uri"
    pid=$e2e_last_pid
    e2e_wait_for 60 has_client rlx || e2e_fail "jalv did not start $uri (see $w/$name.log)"
    if [ "$uri" = urn:quendrel:ritmolux ]; then
        e2e_wait_for 30 xdotool search --onlyvisible --name '^Ritmolux$' || e2e_fail "no jalv window"
        win=$(xdotool search --onlyvisible --name '^Ritmolux$' | head -1)
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$win")"
        panel_x=$X
        panel_y=$(( Y + HEIGHT - e2e_panel_height ))
        [ "$playing" = 1 ] && latch_seven
    fi
    xdotool mousemove 1270 790
    if [ "$playing" = 1 ]; then
        measure "$name" "$(child_of "$pid")" rlx:audio_out_1 rlx:audio_out_2
    else
        measure "$name" "$(child_of "$pid")"
    fi
    e2e_stop "$pid"
}

e2e_log "$seconds s per case after $settle s settling; CPU in percent of one core"

if wanted window && [ ! -x "$window" ]; then
    e2e_log "window: no ritmolux_empty_window in $build (build its target); left out"
elif wanted window; then
    e2e_spawn $(( seconds + 60 )) "$w/window.log" "$window"
    pid=$e2e_last_pid
    e2e_wait_for 30 xdotool search --onlyvisible --name '^Empty window$' || e2e_fail "no empty window"
    xdotool mousemove 1270 790
    measure window "$(child_of "$pid")"
    e2e_stop "$pid"
fi

if wanted rest; then
    # JACK chosen, and no server to find: the program runs without audio,
    # as on a machine whose sound card is missing or taken.
    e2e_standalone_settings 256
    JACK_DEFAULT_SERVER="ritmolux-idle-none-$$" JACK_NO_START_SERVER=1 run_standalone rest 0 0
fi

if wanted metro; then
    start_server metro
    e2e_spawn $(( seconds + 60 )) "$w/metro.log" jack_metro --bpm 120
    pid=$e2e_last_pid
    e2e_wait_for 10 e2e_has_port metro:120_bpm || sleep 1
    measure metro "$(child_of "$pid")"
    e2e_stop "$pid"
    e2e_stop "$jack_pid"
fi

for case in jack-rest jack-playing; do
    wanted "$case" || continue
    start_server "$case"
    e2e_standalone_settings 256
    run_standalone "$case" "$([ "$case" = jack-playing ] && echo 1 || echo 0)"
    e2e_stop "$jack_pid"
done

for case in jalv-trivial jalv-rest jalv-playing; do
    wanted "$case" || continue
    start_server "$case"
    case $case in
        jalv-trivial) run_jalv "$case" https://community.ardour.org/node/7596 0 ;;
        jalv-rest) run_jalv "$case" urn:quendrel:ritmolux 0 ;;
        jalv-playing) run_jalv "$case" urn:quendrel:ritmolux 1 ;;
    esac
    e2e_stop "$jack_pid"
done
