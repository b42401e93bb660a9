#!/usr/bin/env bash
# The VST3 plug-in (or with --format lv2 the LV2 one) in JUCE's own hosting
# code (ritmolux_vst3_check, see Vst3HostCheck.cpp), on an Xvfb display of
# its own so that the plug-in's editor can be opened while it plays.
#
#   tests/hosts/vst3-host.sh RITMOLUX_RENDER VST3_CHECK BUNDLE [--format lv2] [--seed N]
#                            [--only SECTION] [--no-editor]
#
# Exit status: 0 passed, 1 failed. Without Xvfb the editor is left out (and
# says so); everything else still runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"

render=${1:?usage: vst3-host.sh RITMOLUX_RENDER VST3_CHECK BUNDLE.vst3 [ARGS...]}
check=${2:?usage: vst3-host.sh RITMOLUX_RENDER VST3_CHECK BUNDLE.vst3 [ARGS...]}
bundle=${3:?usage: vst3-host.sh RITMOLUX_RENDER VST3_CHECK BUNDLE.vst3 [ARGS...]}
shift 3

e2e_init vst3
[ -d "$bundle" ] || e2e_fail "no bundle at $bundle"

# Track 1 at volume 0.4, to compare the host's output with sample for sample.
"$render" -q -o "$e2e_work/reference.wav" --hit 1 --volume 1=0.4 --seconds 1 --bits 24

editor=()
if [[ " $* " == *" --no-editor "* ]]; then
    :
elif command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null; then
    e2e_start_xvfb 900
else
    e2e_log "no Xvfb: the editor checks are left out"
    editor=(--no-editor)
fi

# JUCE's plug-in side runs a message thread of its own on Linux when the host
# gives it no run loop (JUCE's host gives none), so a latency change (a state
# or rate at another tempo) reaches JUCE's host from that thread, which the
# host asserts against and then copes with. That one assertion is JUCE's
# pairing, not the plug-in's; every other one still fails the test.
"$check" "$(cd "$bundle" && pwd)" "$e2e_work/reference.wav" "${editor[@]}" "$@" 2>&1 |
    grep -v 'JUCE Assertion failure in juce_VST3PluginFormat.cpp:3635$'
e2e_log "passed"
