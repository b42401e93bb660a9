#!/usr/bin/env bash
# Missed JACK cycles per minute, for the standalone program against an idle
# server and a trivial client. Not part of CI: it takes minutes and its
# figures depend on how busy the machine is.
#
#   bench/jack-xruns.sh [--seconds S] [--runs N] [--period FRAMES] [--no-realtime] APP
#
# For each run and each of three cases it starts a JACK dummy server of its
# own (44.1 kHz, 256-frame periods unless told otherwise), counts the periods
# the server reports as missed during S seconds (60 by default), and prints
# them per minute. The dummy driver reports every wake-up of its own that
# comes late ("JackTimedDriver::Process XRun", the system's scheduling); a
# client that has not finished its cycle in time is reported by the engine
# ("JackEngine::XRun: client = ..."). Both are counted, the second also on its
# own. The cases:
#   idle        the server alone
#   trivial     jack_metro clicking at 120 BPM
#   rest        APP under Xvfb on JACK, nothing playing
#   playing     the same, LATCH on, tracks 1 to 7 latched from the computer
#               keyboard (the loop set's seven loops)
#   bpm110      the same, seven + clicks taking the set from 103 to 110 BPM,
#               so that the pitch corrector runs
# The machine's load average is printed with every figure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

seconds=60
runs=1
period=256
rt_mode=--realtime
while [ $# -gt 1 ]; do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --period) period=$2; shift 2 ;;
        --no-realtime) rt_mode=--no-realtime; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
app=${1:?usage: jack-xruns.sh [--seconds S] [--runs N] [--period FRAMES] [--no-realtime] APP}
[ -x "$app" ] || { echo "no program at $app" >&2; exit 2; }

e2e_init jack-xruns
e2e_require jackd jack_lsp jack_metro jack_rec Xvfb xdpyinfo xdotool "$e2e_python"
w=$e2e_work
e2e_start_xvfb $(( runs * (5 * seconds + 200) + 300 ))

start_server()
{
    export JACK_DEFAULT_SERVER="ritmolux-xruns-$$-$1"
    export JACK_NO_START_SERVER=1
    jack_log=$w/jackd-$1.log
    e2e_spawn $(( seconds + 120 )) "$jack_log" \
        jackd "$rt_mode" --name "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p "$period"
    jack_pid=$e2e_last_pid
    e2e_wait_for 15 jack_lsp system:playback_1 || { cat "$jack_log" >&2; e2e_fail "no JACK server"; }
}

xruns() { grep -c "XRun" "$jack_log" 2>/dev/null || true; }
late_clients() { grep -c "JackEngine::XRun" "$jack_log" 2>/dev/null || true; }

e2e_standalone_settings "$period"

# start_standalone RUN CASE
start_standalone()
{
    e2e_start_app $(( seconds + 120 )) "$w/app-$2-$1.log" "$app"
    client_pid=$e2e_app_pid
    if [ "$2" != rest ]; then
        e2e_click "${latch_led[@]}"
        e2e_click "${keyboard_led[@]}"
        # A S D F G H J: notes 36 to 47, tracks 1 to 7.
        for key in a s d f g h j; do
            xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.1
        done
    fi
    if [ "$2" = bpm110 ]; then
        for _ in 1 2 3 4 5 6 7; do e2e_click "${bpm_up_button[@]}"; done
    fi
    # Away from the panel: a pointer over a control keeps its hover look.
    xdotool mousemove 1270 790
    sleep 1
}

# The standalone's output over one second, to show that the loops played.
output_level()
{
    jack_rec -f "$w/level.wav" -d 1 -b 16 Ritmolux:out_1 Ritmolux:out_2 >/dev/null 2>&1 || true
    "$e2e_python" - "$w/level.wav" <<'EOF'
import sys, wave, numpy as np
with wave.open(sys.argv[1]) as f:
    x = np.frombuffer(f.readframes(f.getnframes()), dtype=np.int16).astype(float) / 32768
print(f"{20 * np.log10(max(np.sqrt(np.mean(x * x)), 1e-9)):.1f} dBFS RMS")
EOF
}

measure()
{
    local case=$1 run=$2 level=""
    start_server "$case-$run"
    client_pid=
    case $case in
        trivial)
            e2e_spawn $(( seconds + 60 )) "$w/metro-$run.log" jack_metro --bpm 120
            client_pid=$e2e_last_pid
            sleep 2 ;;
        rest|playing|bpm110)
            start_standalone "$run" "$case" ;;
    esac
    local before after late_before late_after load rt=""
    before=$(xruns)
    late_before=$(late_clients)
    sleep "$seconds"
    after=$(xruns)
    late_after=$(late_clients)
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    if [ -n "$client_pid" ] && [ "$case" != trivial ]; then
        rt=", $(ps -L -o cls= -p "$(pgrep -P "$client_pid" | head -1)" | grep -cE 'FF|RR') real-time thread(s)"
    fi
    if [ "$case" = playing ] || [ "$case" = bpm110 ]; then level=", output $(output_level)"; fi
    [ -n "$client_pid" ] && e2e_stop "$client_pid"
    e2e_stop "$jack_pid"
    awk -v c="$case" -v r="$run" -v n=$(( after - before )) -v k=$(( late_after - late_before )) -v s="$seconds" \
        -v l="$load" -v x="$level$rt" \
        'BEGIN { printf "%-8s run %d: %3d missed in %ds = %5.1f per minute, clients late %5.1f per minute (load %s%s)\n", c, r, n, s, 60 * n / s, 60 * k / s, l, x }'
}

e2e_log "JACK $rt_mode, 44.1 kHz, $period-frame periods, $seconds s per case"
for ((run = 1; run <= runs; ++run)); do
    for case in idle trivial rest playing bpm110; do
        measure "$case" "$run"
    done
done
