#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Ritmolux.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    juce-modules-source libsoundtouch-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    # The General MIDI bank (MIT) whose drum recordings the sample generator
    # layers into some sounds; the test that regenerates Images/ needs it.
    fluid-soundfont-gm
    # The bank (its drumline recordings are CC0) of the bateria's drums:
    # surdos, caixa, repique and pratos at three dynamics; the same test
    # needs it.
    musescore-general-soundfont-lossless
    # End-to-end and plug-in host checks (tests/e2e): a JACK server and its
    # tools (jack_rec, jack_midiseq, jack_transport), the LV2 host, window
    # automation, and numpy for the recordings.
    jackd2 jalv lilv-utils xdotool x11-utils python3-numpy
    # A third real plug-in host (tests/e2e/ardour-host.sh): Ardour 7's
    # headless session tools, its exporter and VST3 scanner. About 47 MB to
    # download, 197 MB installed.
    ardour
)

. "$(dirname "$0")/lib.sh"
install_missing "${packages[@]}"
