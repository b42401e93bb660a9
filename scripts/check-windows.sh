#!/usr/bin/env bash
# Checks the Windows build under Wine, headless (builds it first, see
# scripts/build-windows.sh):
#
#   scripts/check-windows.sh [--screenshot FILE.png] [--smoke-only | --host-only]
#                            [-DVAR=VALUE ...]
#
# 1. The unit tests, through CTest: the toolchain file makes Wine the
#    cross-compiling emulator, so every test runs as a Windows program.
# 2. The VST3 plug-in in a Windows host on a virtual X display: the host
#    check of tests/hosts/Vst3HostCheck.cpp, cross-built for Windows as
#    ritmolux_vst3_check.exe (JUCE's VST3 hosting), loads the Windows bundle
#    and plays MIDI notes (onset and level against a reference that
#    ritmolux-render.exe renders), saves the state of one instance and
#    restores it in another, restores states in every order, runs every
#    rate and block size, takes random automation and a MIDI controller,
#    follows the tempo of its play head with SYNC on (and not with SYNC
#    off), and opens and closes the editor while audio plays. Any failed
#    check, JUCE assertion or leak fails it.
# 3. A smoke test of Ritmolux.exe on a virtual X display, three starts in a
#    Wine prefix of its own:
#    - first start without a settings file: the window titled "Ritmolux"
#      appears, the audio device opens (Wine's WASAPI driver plays into an
#      ALSA "file" device, and the file grows), and closing the window
#      writes the wrapper's settings file with a "filterState" blob;
#    - second start: the master knob is turned and the previous-entry key
#      clicked, then the window closed: the saved blob changes;
#    - third start, closed untouched: the saved blob is byte for byte the
#      second one, so the state was restored at start.
#    --screenshot saves the window of the first start.
# Before all three, Ritmolux.exe and the plug-in are checked to import no
# MinGW runtime DLL, and Ritmolux.exe to carry its version resource and
# icons. --smoke-only runs only the smoke test, --host-only only the host
# check.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
build=$root/build-windows

screenshot=
cmake_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --screenshot) screenshot=$(realpath -m "$2"); shift 2 ;;
        --smoke-only) smoke_only=1; shift ;;
        --host-only) host_only=1; shift ;;
        *) cmake_args+=("$1"); shift ;;
    esac
done

log() { printf '== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

# ---- the smoke test proper, run inside xvfb-run (see the end) ---------------
if [ -n "${RITMOLUX_SMOKE_INSIDE_XVFB:-}" ]; then
    smoke=$build/smoke
    exe=$(find "$build/Ritmolux_artefacts" -name Ritmolux.exe -print -quit)
    export WINEPREFIX=$build/wine-gui WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    # ALSA reads ~/.asoundrc: a home of our own keeps the user's sound setup
    # out of it and ours out of theirs.
    export HOME=$smoke/home
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    rm -rf "$smoke"
    mkdir -p "$HOME"
    cat >"$HOME/.asoundrc" <<EOF
# The default device discards the sound but writes it to a file first, so
# the check can see that the program's audio callback runs.
pcm.!default {
    type file
    slave.pcm "null"
    file "$smoke/audio.raw"
    format "raw"
}
EOF
    if [ ! -f "$WINEPREFIX/.ritmolux-ready" ]; then
        log "Creating the Wine prefix $WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1
        "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.ritmolux-ready"
    fi
    # Whatever happens, no Wine process of this prefix outlives the check.
    trap 'wineserver -k 2>/dev/null || true' EXIT
    settings_dir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Ritmolux
    settings=$settings_dir/Ritmolux.settings
    rm -rf "$settings_dir"

    # JUCE keeps the state blob in its own Base64 dialect ("<size>.<chars>",
    # six bits per character, least significant bit first); this prints the
    # blob's XML after checking its magic number.
    blob_xml() {
        perl -e '
            my $text = do { local $/; <STDIN> };
            $text =~ /name="filterState" val="(\d+)\.([^"]*)"/ or die "no filterState in the settings file\n";
            my ($size, $chars) = ($1, $2);
            my $table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
            my @bytes = (0) x $size;
            my $bit = 0;
            for my $ch (split //, $chars) {
                my $v = index($table, $ch);
                die "bad Base64 character $ch\n" if $v < 0;
                for my $k (0 .. 5) {
                    my $byte = int($bit / 8);
                    $bytes[$byte] |= (($v >> $k) & 1) << ($bit % 8) if $byte < $size;
                    $bit++;
                }
            }
            my $blob = pack("C*", @bytes);
            my ($magic, $length) = unpack("V V", $blob);
            die sprintf("bad magic number %08x\n", $magic) unless $magic == 0x21324356;
            print substr($blob, 8, $length), "\n";' <"$settings"
    }

    find_window() {
        { xdotool search --onlyvisible --name '^Ritmolux$' 2>/dev/null || true; } | head -1
    }

    # The editor's top-left corner inside the window: JUCE draws the title
    # bar and a border around the 997 x 159 panel.
    window=
    origin() {
        local geometry w h
        geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
        read -r w h <<<"$geometry"
        width=$w
        ox=$(((w - 997) / 2))
        oy=$((h - 159 - ox))
    }

    click() {   # window coordinates
        xdotool mousemove --window "$window" "$1" "$2"
        sleep 0.3
        xdotool mousedown 1
        sleep 0.1
        xdotool mouseup 1
        sleep 0.5
    }

    # run NAME ACTION: starts the program, waits for its window, runs the
    # action, closes the window with its close button and waits for a clean
    # exit; the settings file's blob ends in $smoke/NAME.xml.
    run() {
        local name=$1 action=$2 pid i
        "$wine" "$exe" >"$smoke/$name.log" 2>&1 &
        pid=$!
        window=
        for i in $(seq 1 90); do
            window=$(find_window)
            [ -n "$window" ] && break
            kill -0 "$pid" 2>/dev/null || fail "$name: Ritmolux.exe ended before showing a window (see $smoke/$name.log)"
            sleep 1
        done
        [ -n "$window" ] || fail "$name: no window titled Ritmolux after 90 s"
        sleep 2
        window=$(find_window)
        origin
        log "$name: window \"$(xdotool getwindowname "$window")\" after ${i} s"
        "$action"
        click $((width - 18)) 14
        for i in $(seq 1 30); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid"
            fail "$name: still running 30 s after its window was closed"
        fi
        wait "$pid" || fail "$name: Ritmolux.exe exited with status $?"
        [ -s "$settings" ] || fail "$name: no settings file $settings"
        blob_xml >"$smoke/$name.xml" || fail "$name: no usable filterState in $settings"
        grep -q '<Ritmolux ' "$smoke/$name.xml" || fail "$name: the saved state is not the engine's"
        log "$name: closed; filterState saved ($(wc -c <"$smoke/$name.xml") bytes of XML)"
    }

    first_start() {
        local before after i
        for i in $(seq 1 20); do
            [ -s "$smoke/audio.raw" ] && break
            sleep 1
        done
        before=$(stat -c %s "$smoke/audio.raw" 2>/dev/null || echo 0)
        sleep 2
        after=$(stat -c %s "$smoke/audio.raw" 2>/dev/null || echo 0)
        [ "$after" -gt "$before" ] || fail "first start: the audio device did not open (no sound reached ALSA)"
        log "first start: audio device open ($((after - before)) bytes of sound in 2 s)"
        if [ -n "$screenshot" ]; then
            import -window "$window" "$screenshot"
            log "first start: screenshot $screenshot"
        fi
    }

    change_state() {
        # Master knob (centre 685, 65): 40 pixels up.
        xdotool mousemove --window "$window" $((ox + 685)) $((oy + 65))
        sleep 0.3
        xdotool mousedown 1
        for d in 10 20 30 40; do
            sleep 0.1
            xdotool mousemove --window "$window" $((ox + 685)) $((oy + 65 - d))
        done
        sleep 0.2
        xdotool mouseup 1
        sleep 0.5
        # Previous catalogue entry key (561, 90, 40 x 22).
        click $((ox + 581)) $((oy + 101))
    }

    untouched() { sleep 1; }

    run first first_start
    run second change_state
    cmp -s "$smoke/first.xml" "$smoke/second.xml" && fail "second start: the knob and key changed nothing in the saved state"
    run third untouched
    cmp -s "$smoke/second.xml" "$smoke/third.xml" ||
        fail "third start: the saved state differs from the one it started with (not restored?): diff $smoke/second.xml $smoke/third.xml"
    log "third start: state restored and saved back unchanged"
    exit 0
fi

# ---- the host check proper, run inside xvfb-run (see the end) --------------------
if [ -n "${RITMOLUX_HOST_CHECK_INSIDE_XVFB:-}" ]; then
    work=$build/host-check
    export WINEPREFIX=$build/wine-host WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    render=$(find "$build" -maxdepth 1 -name ritmolux-render.exe -print -quit)
    check=$(find "$build/tests" -name ritmolux_vst3_check.exe -print -quit)
    bundle=$(find "$build/Ritmolux_artefacts" -type d -name Ritmolux.vst3 -path '*/VST3/*' -print -quit)
    [ -n "$render" ] && [ -n "$check" ] && [ -n "$bundle" ] ||
        fail "ritmolux-render.exe, ritmolux_vst3_check.exe or the VST3 bundle was not built"
    rm -rf "$work"
    mkdir -p "$work"
    if [ ! -f "$WINEPREFIX/.ritmolux-ready" ]; then
        log "Creating the Wine prefix $WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.ritmolux-ready"
    fi
    trap 'wineserver -k 2>/dev/null || true' EXIT
    # Windows programs take Windows paths: Wine shows / as drive Z:.
    "$wine" "$render" -q -o "Z:$work/reference.wav" --hit 1 --volume 1=0.4 --seconds 1 --bits 24 ||
        fail "ritmolux-render.exe could not render the reference"
    [ -s "$work/reference.wav" ] || fail "ritmolux-render.exe wrote no reference"
    # JUCE's VST3 host on Windows loads the module inside the bundle, the
    # file its plug-in scan finds there (elsewhere it takes the bundle).
    module=$bundle/Contents/x86_64-win/Ritmolux.vst3
    status=0
    "$wine" "$check" "Z:$module" "Z:$work/reference.wav" 2>&1 | tr -d '\r' | tee "$work/output.txt" || status=$?
    [ "$status" -eq 0 ] || fail "the host check failed (exit status $status): $(grep -c "^  FAILED" "$work/output.txt") checks failed"
    # The host and the plug-in are debug builds: their assertions and leak
    # detector speak on the output without changing the exit status.
    if grep -Eq 'Leaked objects detected|JUCE Assertion failure' "$work/output.txt"; then
        fail "a JUCE assertion or leak in the host check (see $work/output.txt)"
    fi
    grep -qx passed "$work/output.txt" || fail "the host check did not finish"
    exit 0
fi

# ---- build, unit tests, then the smoke test on a virtual display --------------
scripts/build-windows.sh "${cmake_args[@]}"

packages=(xvfb xauth xdotool icoutils)
[ -n "$screenshot" ] && packages+=(imagemagick)
install_missing "${packages[@]}"

# ---- the .exe itself: self-contained, with its version resource -------------
exe=$(find "$build/Ritmolux_artefacts" -name Ritmolux.exe -print -quit)
imports=$(windows_imports_ok "$exe") || fail "Ritmolux.exe is not self-contained"
resources=$(wrestool -l "$exe")
for type in version group_icon; do
    grep -q "type=$type " <<<"$resources" || fail "Ritmolux.exe has no $type resource"
done
texts=$(strings -n 3 -el "$exe")   # UTF-16 strings, the version resource's among them
for text in Quendrel Ritmolux 2.1; do
    grep -qx "$text" <<<"$texts" || fail "the version resource lacks \"$text\""
done
log "Ritmolux.exe: $(stat -c %s "$exe") bytes, imports only $imports"
plugin=$(find "$build/Ritmolux_artefacts" -path '*/Ritmolux.vst3/Contents/x86_64-win/Ritmolux.vst3' -print -quit)
[ -n "$plugin" ] || fail "no VST3 bundle built"
imports=$(windows_imports_ok "$plugin") || fail "the VST3 plug-in is not self-contained"
x86_64-w64-mingw32-objdump -p "$plugin" | grep -q '\bGetPluginFactory$' || fail "the VST3 plug-in exports no GetPluginFactory"
log "${plugin#"$build/"}: $(stat -c %s "$plugin") bytes, imports only $imports"

start=$SECONDS
if [ -z "${smoke_only:-}${host_only:-}" ]; then
    log "Unit tests under Wine"
    # One Wine server for the whole run instead of one per test program,
    # warmed up so that CTest's test discovery starts quickly.
    export WINEPREFIX=$build/wine
    scripts/wine-run.sh "$WINEPREFIX" cmd /c exit 0
    wineserver -k 2>/dev/null || true    # one left over by an interrupted run
    wineserver -p
    trap 'wineserver -k 2>/dev/null || true' EXIT
    scripts/wine-run.sh "$WINEPREFIX" cmd /c exit 0
    status=0
    # The generators' checks run the build machine's tools; they are Linux
    # tests, not Windows ones.
    ctest --test-dir "$build" -j"$(nproc)" --output-on-failure \
        -E '^Resources\.(GeneratorsReproduceTheCommittedFiles|CommittedSoundsPassTheSoundCheck)$' || status=$?
    wineserver -k 2>/dev/null || true
    trap - EXIT
    unset WINEPREFIX
    [ "$status" -eq 0 ] || fail "unit tests under Wine"
    log "Unit tests passed under Wine in $((SECONDS - start)) s"
fi

if [ -z "${smoke_only:-}" ]; then
    start=$SECONDS
    log "The VST3 plug-in in a Windows host (ritmolux_vst3_check.exe) under Wine"
    RITMOLUX_HOST_CHECK_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" ||
        fail "host check (output in $build/host-check/output.txt)"
    log "Host check passed in $((SECONDS - start)) s"
fi
[ -n "${host_only:-}" ] && exit 0

start=$SECONDS
log "Smoke test of Ritmolux.exe under Wine"
RITMOLUX_SMOKE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" \
    "$0" ${screenshot:+--screenshot "$screenshot"} || fail "smoke test (logs in $build/smoke)"
log "Smoke test passed in $((SECONDS - start)) s"
